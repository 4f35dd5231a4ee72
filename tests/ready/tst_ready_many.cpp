// A hundred thousand folders: the window is built, fits the screen, paints,
// makes only the rows in view, reaches every missing row by the keyboard,
// and while nothing changes its ticks touch no row.
#include "KeloReady/UseReadyWindow.h"
#include "tests/support/FakeDesktop.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <limits>
#include <memory>

using namespace std::chrono_literals;

namespace {

// The desktop the windows are handed: it records the places and pages
// their buttons open instead of opening them.
FakeDesktop &desktop()
{
    static FakeDesktop fake;
    return fake;
}

constexpr qsizetype Folders = 100'000;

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
    return std::make_unique<UseReadyWindow>(desktop(), u"Brindol"_qs, u"画像のあるフォルダを開く"_qs, items,
                                            u"安心の一行"_qs, 20ms);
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
    void aHundredThousandFolders()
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
        // Only the rows in view are made.
        auto *scroll = window.findChild<QAbstractScrollArea *>();
        const auto rowsInView = [&] {
            const QList<QWidget *> rows = window.findChildren<QWidget *>(u"row"_qs);
            int lowest = std::numeric_limits<int>::max();
            for (const QWidget *row : rows)
                lowest = std::min(lowest, row->height());
            // Partly shown rows at both ends.
            return rows.size() >= 1 && rows.size() <= scroll->viewport()->height() / lowest + 2;
        };
        QVERIFY(rowsInView());
        QCOMPARE(window.findChildren<QPushButton *>(u"openSettings"_qs).size(),
                 window.findChildren<QWidget *>(u"row"_qs).size());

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
        QTRY_COMPARE_WITH_TIMEOUT(progress->text(), u"1 / 100000"_qs, 10000);
        QVERIFY(area.contains(window.frameGeometry()));

        // The end of the list can be scrolled to and painted; the last row
        // is made there, granted.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QVERIFY(!window.grab().isNull());
        QVERIFY(rowsInView());
        QCOMPARE(window.findChildren<QLabel *>(u"done"_qs).size(), 1);
        const QWidget *lastRow = window.findChildren<QLabel *>(u"done"_qs).first()->parentWidget();
        QCOMPARE(lastRow->accessibleName(), u"フォルダ%1"_qs.arg(Folders - 1));
        QVERIFY(scroll->viewport()->rect().contains(lastRow->geometry()));

        // From the first button, Shift+Tab goes round to the last missing
        // row, far out of view and not made, and Tab back to the first.
        scroll->verticalScrollBar()->setValue(0);
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const auto focusedRow = [] {
            const QWidget *focused = QApplication::focusWidget();
            return focused ? focused->parentWidget()->accessibleName() : QString();
        };
        QTRY_COMPARE(focusedRow(), u"フォルダ0"_qs);
        QTest::keyClick(window.windowHandle(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focusedRow(), u"フォルダ%1"_qs.arg(Folders - 2));
        const QWidget *focused = QApplication::focusWidget();
        QVERIFY(scroll->viewport()->rect().contains(
            QRect(focused->parentWidget()->mapTo(scroll->viewport(), QPoint(0, 0)), focused->parentWidget()->size())));
        QVERIFY(rowsInView());
        QTest::keyClick(window.windowHandle(), Qt::Key_Tab);
        QCOMPARE(focusedRow(), u"フォルダ0"_qs);
        QCOMPARE(scroll->verticalScrollBar()->value(), 0);
        QVERIFY(rowsInView());
    }
};

QTEST_MAIN(TestReadyMany)
#include "tst_ready_many.moc"
