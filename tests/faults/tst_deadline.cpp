// endAfter: the limit is kept by a thread of its own, so it holds while the
// main thread is stuck.
#include "platform/process/Ending.h"

#include <QElapsedTimer>
#include <QTest>

#include <future>

using namespace std::chrono_literals;

class TestDeadline : public QObject {
    Q_OBJECT

private slots:
    void endsWhileTheMainThreadIsStuck()
    {
        // The main thread blocks as on a folder that never answers; only the
        // end itself can release it.
        std::promise<qint64> ended;
        std::future<qint64> when = ended.get_future();
        QElapsedTimer clock;
        clock.start();
        platform::endAfter(150ms, [&ended, &clock] { ended.set_value(clock.elapsed()); });
        QCOMPARE(when.wait_for(20s), std::future_status::ready);
        QVERIFY2(when.get() >= 150, "ended before the limit");
    }
};

QTEST_GUILESS_MAIN(TestDeadline)
#include "tst_deadline.moc"
