// Twenty thousand folders: the window is built, fits the screen, paints,
// and while nothing changes its ticks touch no row.
#include "KeloReady/UseReadyWindow.h"
#include "platform/desktop/SettingsOpener.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QUrl>

#include <memory>

using namespace std::chrono_literals;

namespace {

constexpr qsizetype Folders = 20'000;

struct Grants {
    QList<bool> granted = QList<bool>(Folders, false);
    int asked = 0;
};

std::unique_ptr<UseReadyWindow> makeWindow(const std::shared_ptr<Grants> &grants)
{
    QList<ReadyItem> items;
    items.reserve(Folders);
    for (qsizetype i = 0; i < Folders; ++i) {
        items.append(ReadyItem(u"フォルダ%1"_qs.arg(i), u"中の画像を開いて、記録を消すため"_qs, u"https://example.invalid/"_qs,
                               [grants, i] {
                                   ++grants->asked;
                                   return grants->granted.at(i);
                               }));
    }
    return std::make_unique<UseReadyWindow>(u"Brindol"_qs, u"画像のあるフォルダを開く"_qs, items, u"安心の一行"_qs, 20ms);
}

// Counts the events that reach the widgets below `root`.
class EventCounter : public QObject {
public:
    explicit EventCounter(QWidget &root) : m_root(root) { qApp->installEventFilter(this); }
    ~EventCounter() override { qApp->removeEventFilter(this); }
    EventCounter(const EventCounter &) = delete;
    EventCounter &operator=(const EventCounter &) = delete;

    QMap<int, int> events;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (auto *widget = qobject_cast<QWidget *>(watched); widget && m_root.isAncestorOf(widget))
            ++events[int(event->type())];
        return false;
    }

private:
    QWidget &m_root;
};

} // namespace

class TestReadyMany : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        platform::setSettingsPageOpener([](const QUrl &) {});
    }

    void twentyThousandFolders()
    {
        auto grants = std::make_shared<Grants>();
        auto ready = makeWindow(grants);
        ready->keepFront = true;
        ready->show();
        QWidget &window = *ready->window();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(area.contains(window.frameGeometry()));
        QVERIFY(!window.grab().isNull());
        QCOMPARE(window.findChildren<QPushButton *>(u"openSettings"_qs).size(), Folders);

        // Ticks with nothing changing ask every item and touch no widget of
        // the list.
        auto *list = window.findChild<QWidget *>(u"itemList"_qs);
        const int firstTick = grants->asked + int(Folders);
        QVERIFY(QTest::qWaitFor([&] { return grants->asked >= firstTick; }, 20000));
        {
            EventCounter counter(*list);
            const int until = grants->asked + 3 * int(Folders);
            QVERIFY(QTest::qWaitFor([&] { return grants->asked >= until; }, 20000));
            QString seen;
            for (auto event = counter.events.begin(); event != counter.events.end(); ++event)
                seen += u"event %1 x%2, "_qs.arg(event.key()).arg(event.value());
            QVERIFY2(counter.events.isEmpty(), qPrintable(seen));
        }

        // The last folder granted: shown at the next tick, in its row.
        auto *progress = window.findChild<QLabel *>(u"progress"_qs);
        grants->granted[Folders - 1] = true;
        QTRY_COMPARE_WITH_TIMEOUT(progress->text(), u"1 / 20000"_qs, 10000);
        QCOMPARE(window.findChildren<QPushButton *>(u"openSettings"_qs).size(), Folders - 1);
        QCOMPARE(window.findChildren<QLabel *>(u"done"_qs).size(), 1);
        QVERIFY(area.contains(window.frameGeometry()));

        // The end of the list can be scrolled to and painted.
        auto *scroll = window.findChild<QScrollArea *>();
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QVERIFY(!window.grab().isNull());
    }
};

QTEST_MAIN(TestReadyMany)
#include "tst_ready_many.moc"
