/*
 * Checks the readiness window through its public calls and the widget tree it makes, found by
 * object name. Each test puts grant flags in a shared Grants, makeItems turns them into items
 * whose answers follow those flags, and makeWindow wraps the items with a tick interval. The test
 * then flips flags, presses buttons or reports activations, and looks at the tree again. A tick of
 * an hour keeps the timer out of tests that drive the window by hand, while the short default
 * serves those that wait for it. The fake desktop lives for the whole run, so init clears its
 * record before each test.
 */
#include "KeloReady/Timing.h"
#include "KeloReady/UseReadyWindow.h"
#include "platform/desktop/SettingsOpener.h"
#include "platform/drawing/Colors.h"
#include "platform/drawing/Fonts.h"
#include "platform/linux/LinuxDesktop.h"
#include "tests/support/FakeDesktop.h"
#include "tests/ready/RowIndex.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <memory>

using namespace std::chrono_literals;

namespace {

// The desktop the windows are handed: it records the places and pages
// their buttons open instead of opening them.
FakeDesktop &desktop()
{
    // One instance lives until the process ends, so pages recorded in one test would still be
    // counted in the next if init didn't clear them.
    static FakeDesktop fake;
    return fake;
}

// Grant states the test flips; items read them like the controller's table.
struct Grants {
    // One flag per item, by row index. makeItems fixes the number of items from its length, and
    // the items read it with at(), so a test may flip or replace the flags later but must keep the
    // length.
    QList<bool> granted;
    // Counts the questions put to all items together, which lets a test tell that a pass stopped
    // early.
    int asked = 0;
};

// The items hold the shared table and their own index, not a copy of the flag: a flag flipped
// after the window is made is seen the next time the window asks. The shared pointer keeps the
// table alive as long as an item can still read it.
QList<ReadyItem> makeItems(const std::shared_ptr<Grants> &grants, const QList<bool> &recommended = {})
{
    QList<ReadyItem> items;
    for (qsizetype i = 0; i < grants->granted.size(); ++i) {
        // The number in the name, the reason and the address is the row index, so an opened page
        // tells which item it came from.
        ReadyItem item(u"項目%1"_qs.arg(i), u"理由%1"_qs.arg(i), u"https://example.invalid/%1"_qs.arg(i), [grants, i] {
            ++grants->asked;
            return grants->granted.at(i);
        });
        // A list shorter than the items, such as the empty default, leaves the remaining items
        // required.
        item.setRecommended(recommended.value(i, false));
        items.append(item);
    }
    return items;
}

// Name, purpose and closing line are fixed, so tests can compare whole texts built from them, such
// as the heading. With the default tick of 10 ms a QTRY wait sees the timer fire many times; tests
// that must not be disturbed by it pass an hour.
std::unique_ptr<UseReadyWindow> makeWindow(QList<ReadyItem> items, std::chrono::milliseconds tick = 10ms)
{
    return std::make_unique<UseReadyWindow>(desktop(), u"Brindol"_qs, u"画像のあるフォルダを開く"_qs,
                                            std::move(items), u"安心の一行"_qs, tick);
}

// Gives the first match in the tree, or null when there is none. Names such as "name" and "why"
// occur once per row, so for those it is just one of several; callers that use the result at once
// rely on the label being there.
QLabel *labelNamed(const QObject &root, const QString &name)
{
    return root.findChild<QLabel *>(name);
}

// The object names of the item list's views, from top to bottom.
QStringList listSequence(const QWidget &window)
{
    QList<const QWidget *> views;
    for (const QObject *child : window.findChild<QWidget *>(u"itemList"_qs)->children()) {
        // children() also holds objects that aren't widgets, such as a layout, which have no place
        // on screen.
        if (child->isWidgetType())
            views.append(static_cast<const QWidget *>(child));
    }
    // children() follows the order in which the views were given their parent, so the order on
    // screen has to be taken from their top edges.
    std::stable_sort(views.begin(), views.end(), [](const QWidget *a, const QWidget *b) { return a->y() < b->y(); });
    QStringList names;
    for (const QWidget *view : views)
        names.append(view->objectName());
    return names;
}

// The rows that offer a settings button, which are the missing ones. Sorting makes the result
// independent of where the buttons sit in the object tree; with everything granted the list is
// empty.
QList<qlonglong> buttonRows(const QWidget &window)
{
    QList<qlonglong> rows;
    for (const QPushButton *button : window.findChildren<QPushButton *>(u"openSettings"_qs))
        rows.append(rowIndexOf(button));
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Stands for an activation without an identifier. The data tables hold plain strings, so the tests
// turn this marker into an empty optional before activating, or an empty optional into the marker
// before comparing.
const QString None = u"<none>"_qs;

} // namespace

// Qt Test runs the private slots in the order declared here, with init and cleanup around every
// data row. A data slot is found by its name alone: it must be spelled as its test with "_data"
// added, or the test runs without its rows.
class TestReadyWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void buildShowsTheGrantState_data();
    void buildShowsTheGrantState();
    void labelsHaveTheirFontsAndColours_data();
    void labelsHaveTheirFontsAndColours();
    void contentSpansTheWidthAndLinesDoNotBreakNeedlessly();
    void statusMarksShowTheState();
    void listBoxFollowsThePalette_data();
    void listBoxFollowsThePalette();
    void eachBuildMakesANewTreeInTheSameWindow();
    void ticksShowWhatABuildShows_data();
    void ticksShowWhatABuildShows();
    void aTallListScrollsInsideTheWorkArea();
    void theKeyboardReachesEveryMissingRow_data();
    void theKeyboardReachesEveryMissingRow();
    void allGrantedStopsAtTheFirstMissingItem();
    void showWhenAllGrantedOnlyReportsDone();
    void showFloatsAtTheTopRight();
    void tickRefreshesAndFinishesOnTheFirstAllGrantedTick();
    void ticksAskAgainOnlyWhenTheAnswersMoved();
    void theProgramsOwnTiming_data();
    void theProgramsOwnTiming();
    void activationsArriveUnderTheSettingsId_data();
    void activationsArriveUnderTheSettingsId();
    void activationsBringTheWindowBack_data();
    void activationsBringTheWindowBack();
    void activationAfterCloseOnlyChangesTheFlag();
    void thePlaceOpenedIsNeverCovered_data();
    void thePlaceOpenedIsNeverCovered();
    void activationWithoutKeepFrontNeverShows();
    void buttonOpensTheItemsPage();
    void hookDecidesWhenThePageOpens();
    void askOnceRunsOncePerNameAcrossRuns();

private:
    // Holds the settings files for the whole run and is deleted with the test object, so the flags
    // written by the ask-once test never reach the user's own configuration.
    QTemporaryDir m_settings;
};

void TestReadyWindow::initTestCase()
{
    QVERIFY(m_settings.isValid());
    // setPath acts on QSettings objects made after it, so it has to come before a window first
    // reads or writes an asked flag.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
    // A GNOME desktop: its settings program is gnome-control-center, and
    // activations reach the window as the desktop's watchers report them,
    // under the applications' own names.
    qputenv("XDG_CURRENT_DESKTOP", "GNOME");
}

// A new palette shows in the list box's fill and in the window background
// around its corners.
void TestReadyWindow::listBoxFollowsThePalette_data()
{
    // Each data row changes one role, while the test looks at both points: the other point must
    // keep the colour of the role left alone.
    QTest::addColumn<int>("role");
    QTest::addColumn<QColor>("color");
    QTest::newRow("list background") << int(QPalette::Base) << QColor(250, 240, 200);
    QTest::newRow("window background") << int(QPalette::Window) << QColor(200, 220, 250);
}

void TestReadyWindow::listBoxFollowsThePalette()
{
    QFETCH(int, role);
    QFETCH(QColor, color);
    const QPalette original = QApplication::palette();
    auto grants = std::make_shared<Grants>(Grants{{false}});
    auto ready = makeWindow(makeItems(grants), 1h);
    ready->show();
    const QWidget *list = ready->window()->findChild<QWidget *>(u"itemList"_qs);
    // The list's own top left pixel lies outside its rounded corner, so it shows the window's
    // background and not the list's fill.
    const QPoint corner = list->mapTo(ready->window(), QPoint(0, 0));
    // Four pixels in from the left edge at half height, clear of the corners, where nothing but
    // the fill is expected.
    const QPoint inside = list->mapTo(ready->window(), QPoint(4, list->height() / 2));
    // Paints everything once with the old palette, so a colour kept from a first drawing would
    // show up in the second picture.
    ready->window()->grab();

    QPalette palette = original;
    palette.setColor(QPalette::ColorRole(role), color);
    QApplication::setPalette(palette);
    // Events posted by the palette change are handled before the rebuild, so the new tree is made
    // with the new palette in force.
    QCoreApplication::sendPostedEvents();
    ready->build();
    const QImage picture = ready->window()->grab().toImage();
    // Both expected colours are read while the new palette is still set; after the restore below
    // they would be the old ones.
    const QColor fill = platform::systemColor(platform::SystemColor::ControlBackground);
    const QColor window = ready->window()->palette().color(QPalette::Window);
    // Restored before the comparisons because a failing QCOMPARE returns from the function at
    // once, which would leave the changed palette to every later test.
    QApplication::setPalette(original);
    QCOMPARE(window, palette.color(QPalette::Window));
    QCOMPARE(picture.pixelColor(inside), fill);
    QCOMPARE(picture.pixelColor(corner), window);
}

void TestReadyWindow::init()
{
    // Runs before each data row too, so a test can compare the number of opened pages with its own
    // presses.
    desktop().settingsOpened.clear();
}

void TestReadyWindow::cleanup()
{
    // Ends the activation state of windows that outlive a failed test.
    desktop().activate(u"org.example.reset"_qs);
}

// The columns follow four counts. The purpose names the required items, granted or not, and adds
// the recommended ones in brackets; the progress is granted items over all items; there is a badge
// per recommended item and a done text per granted one. Between n rows stand n - 1 separators.
void TestReadyWindow::buildShowsTheGrantState_data()
{
    QTest::addColumn<QList<bool>>("granted");
    QTest::addColumn<QList<bool>>("recommended");
    QTest::addColumn<QString>("purpose");
    QTest::addColumn<QString>("progress");
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QList<qlonglong>>("buttonRows");
    QTest::addColumn<int>("badges");
    QTest::addColumn<int>("dones");

    const QString required2 = u"画像のあるフォルダを開くために、PC の許可が2つ要ります"_qs;
    // An empty list still gets a window from build(), with zeros in its texts and neither rows nor
    // separators.
    QTest::newRow("no items") << QList<bool>{} << QList<bool>{} << u"画像のあるフォルダを開くために、PC の許可が0つ要ります"_qs
                              << u"0 / 0"_qs << QStringList{} << QList<qlonglong>{} << 0 << 0;
    QTest::newRow("one missing") << QList<bool>{false} << QList<bool>{}
                                 << u"画像のあるフォルダを開くために、PC の許可が1つ要ります"_qs << u"0 / 1"_qs
                                 << QStringList{u"row"_qs} << QList<qlonglong>{0} << 0 << 0;
    QTest::newRow("one of three granted") << QList<bool>{false, true, false} << QList<bool>{}
                                          << u"画像のあるフォルダを開くために、PC の許可が3つ要ります"_qs << u"1 / 3"_qs
                                          << QStringList{u"row"_qs, u"separator"_qs, u"row"_qs, u"separator"_qs, u"row"_qs}
                                          << QList<qlonglong>{0, 2} << 0 << 1;
    QTest::newRow("first granted, second missing") << QList<bool>{true, false} << QList<bool>{} << required2 << u"1 / 2"_qs
                                                   << QStringList{u"row"_qs, u"separator"_qs, u"row"_qs}
                                                   << QList<qlonglong>{1} << 0 << 1;
    // Three missing items of which the middle one is recommended: the purpose says 2 plus 1, while
    // the progress counts all of them as 0 / 3, and the recommended row has its settings button
    // like the others.
    QTest::newRow("two required, one recommended")
        << QList<bool>{false, false, false} << QList<bool>{false, true, false}
        << required2 + u"（ほかに、おすすめが1つ）"_qs << u"0 / 3"_qs
        << QStringList{u"row"_qs, u"separator"_qs, u"row"_qs, u"separator"_qs, u"row"_qs} << QList<qlonglong>{0, 1, 2}
        << 1 << 0;
    // Row 0 is granted and recommended, row 1 is missing and required. The purpose counts 1
    // required and 1 recommended, the progress is 1 / 2, and row 0 shows the badge and the done
    // text together.
    QTest::newRow("granted recommended counts and keeps its badge")
        << QList<bool>{true, false} << QList<bool>{true, false}
        << u"画像のあるフォルダを開くために、PC の許可が1つ要ります（ほかに、おすすめが1つ）"_qs << u"1 / 2"_qs
        << QStringList{u"row"_qs, u"separator"_qs, u"row"_qs} << QList<qlonglong>{1} << 1 << 1;
}

// Calls build() alone, so everything checked here has to be in the tree without the window ever
// being shown.
void TestReadyWindow::buildShowsTheGrantState()
{
    QFETCH(QList<bool>, granted);
    QFETCH(QList<bool>, recommended);
    auto grants = std::make_shared<Grants>(Grants{granted});
    auto ready = makeWindow(makeItems(grants, recommended));
    ready->build();
    const QWidget &window = *ready->window();

    QCOMPARE(window.windowTitle(), u"Brindol"_qs);
    QCOMPARE(labelNamed(window, u"heading"_qs)->text(), u"Brindolを使う準備"_qs);
    QTEST(labelNamed(window, u"purpose"_qs)->text(), "purpose");
    QTEST(labelNamed(window, u"progress"_qs)->text(), "progress");
    QTEST(listSequence(window), "list");
    QTEST(buttonRows(window), "buttonRows");
    QTEST(int(window.findChildren<QLabel *>(u"badge"_qs).size()), "badges");
    QTEST(int(window.findChildren<QLabel *>(u"done"_qs).size()), "dones");
    // The desktop's own words for its settings page (pinned per program and
    // page in the platform's tests).
    QCOMPARE(labelNamed(window, u"instruction"_qs)->text(), platform::settingsPageInstruction(u"Brindol"_qs));
    QCOMPARE(labelNamed(window, u"safeLine"_qs)->text(), u"🔒 安心の一行"_qs);
    for (const QPushButton *button : window.findChildren<QPushButton *>(u"openSettings"_qs))
        QCOMPARE(button->text(), u"設定を開く"_qs);
    for (const QLabel *done : window.findChildren<QLabel *>(u"done"_qs))
        QCOMPARE(done->text(), u"済み"_qs);

    // Item names show only in the rows, in item order, each set apart from
    // the words around it.
    QStringList names;
    for (const QLabel *name : window.findChildren<QLabel *>(u"name"_qs))
        names.append(name->text());
    QCOMPARE(names.size(), granted.size());
    // The counts are equal and the expected names all differ, so finding each one also rules out a
    // missing or doubled row. U+2068 and U+2069 are Unicode's direction isolates; they are part of
    // the label's text and have to be expected with it.
    for (qsizetype i = 0; i < granted.size(); ++i)
        QVERIFY(names.contains(u"\u2068項目%1\u2069"_qs.arg(i)));
}

void TestReadyWindow::labelsHaveTheirFontsAndColours_data()
{
    using platform::SystemColor;
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("weight");
    QTest::addColumn<SystemColor>("colour");

    QTest::newRow("heading") << u"heading"_qs << 14 << 600 << SystemColor::Label;
    QTest::newRow("purpose") << u"purpose"_qs << 12 << 400 << SystemColor::SecondaryLabel;
    QTest::newRow("progress") << u"progress"_qs << 12 << 400 << SystemColor::SecondaryLabel;
    QTest::newRow("name") << u"name"_qs << 13 << 500 << SystemColor::Label;
    QTest::newRow("badge") << u"badge"_qs << 11 << 700 << SystemColor::Accent;
    QTest::newRow("why") << u"why"_qs << 12 << 400 << SystemColor::SecondaryLabel;
    QTest::newRow("done") << u"done"_qs << 12 << 400 << SystemColor::SecondaryLabel;
    QTest::newRow("check") << u"check"_qs << 11 << 700 << SystemColor::White;
    QTest::newRow("instruction") << u"instruction"_qs << 12 << 400 << SystemColor::SecondaryLabel;
    QTest::newRow("safe line") << u"safeLine"_qs << 12 << 400 << SystemColor::SecondaryLabel;
}

void TestReadyWindow::labelsHaveTheirFontsAndColours()
{
    QFETCH(QString, name);
    QFETCH(int, size);
    QFETCH(int, weight);
    QFETCH(platform::SystemColor, colour);
    // Row 0 is granted and recommended, which brings up the badge, the done text and the check
    // mark; without it those data rows would find no label.
    auto grants = std::make_shared<Grants>(Grants{{true, false}});
    auto ready = makeWindow(makeItems(grants, {true, false}));
    ready->build();
    const QLabel *label = labelNamed(*ready->window(), name);
    QVERIFY(label);
    // The size is compared with the table's number on its own, since the comparison after it would
    // still hold if systemFont turned the size into another one.
    QCOMPARE(label->font().pixelSize(), size);
    QCOMPARE(label->font(), platform::systemFont(size, platform::FontWeight(weight)));
    QCOMPARE(label->palette().color(QPalette::WindowText), platform::systemColor(colour));
}

void TestReadyWindow::contentSpansTheWidthAndLinesDoNotBreakNeedlessly()
{
    auto grants = std::make_shared<Grants>(Grants{{false, true, false}});
    auto ready = makeWindow(makeItems(grants));
    ready->show();
    QWidget &window = *ready->window();
    // Positions and widths are read only once the window is on screen, when its layouts have been
    // applied.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The width is the 420 of the content plus a margin of 20 on either side; the loop below
    // checks both numbers on each part, so the three have to change together.
    QCOMPARE(window.width(), 460);

    for (const QString &child : {u"header"_qs, u"itemList"_qs, u"instruction"_qs, u"safeLine"_qs}) {
        const QWidget *widget = window.findChild<QWidget *>(child);
        QCOMPARE(widget->width(), 420);
        QCOMPARE(widget->mapTo(&window, QPoint(0, 0)).x(), 20);
    }
    // A list that fits does not scroll.
    QVERIFY(!window.findChild<QAbstractScrollArea *>()->verticalScrollBar()->isVisible());
    const QWidget *list = window.findChild<QWidget *>(u"itemList"_qs);
    for (const QWidget *row : list->findChildren<QWidget *>(u"row"_qs))
        QCOMPARE(row->width(), list->width());
    for (const QWidget *line : list->findChildren<QWidget *>(u"separator"_qs))
        QCOMPARE(line->width(), list->width());
    // Short texts that fit stay on one line, and everything fits the window.
    for (const QString &name : {u"why"_qs, u"name"_qs, u"heading"_qs}) {
        // A label lower than two line spacings can hold just one line of text, whatever small
        // margin it adds.
        for (const QLabel *label : window.findChildren<QLabel *>(name))
            QVERIFY2(label->height() < 2 * label->fontMetrics().lineSpacing(), qPrintable(label->text()));
    }
    const QWidget *safeLine = window.findChild<QWidget *>(u"safeLine"_qs);
    // The bottom edge of the closing line, in window coordinates, has to leave at least 18 pixels
    // below it.
    QVERIFY(safeLine->mapTo(&window, QPoint(0, safeLine->height())).y() <= window.height() - 18);
    // Buttons sit at the right edge of their rows, inside the 12-point inset.
    for (const QPushButton *button : window.findChildren<QPushButton *>(u"openSettings"_qs))
        QCOMPARE(button->x() + button->width(), button->parentWidget()->width() - 12);
}

void TestReadyWindow::statusMarksShowTheState()
{
    auto grants = std::make_shared<Grants>(Grants{{true, false}});
    auto ready = makeWindow(makeItems(grants));
    ready->build();
    const QList<QWidget *> rows = ready->window()->findChildren<QWidget *>(u"row"_qs);
    QCOMPARE(rows.size(), 2);
    for (const QWidget *row : rows) {
        // The mark is reached by its place as the first entry of the row's layout, so putting
        // something before it in the row breaks this test.
        const QWidget *mark = row->layout()->itemAt(0)->widget();
        QCOMPARE(mark->size(), QSize(18, 18));
        // The rows come in no promised order, so the test takes the state from the mark's own
        // property and checks that the rest of the row agrees: a granted row has the check and no
        // button, a missing row the button and no check.
        const bool granted = mark->property("granted").toBool();
        QCOMPARE(bool(row->findChild<QPushButton *>()), !granted);
        const QLabel *check = mark->findChild<QLabel *>(u"check"_qs);
        QCOMPARE(bool(check), granted);
        if (check)
            QCOMPARE(check->text(), u"✓"_qs);
    }
}

void TestReadyWindow::eachBuildMakesANewTreeInTheSameWindow()
{
    auto grants = std::make_shared<Grants>(Grants{{false}});
    auto ready = makeWindow(makeItems(grants));
    ready->build();
    // A QPointer turns null when its widget is destroyed, which is how the test tells a deleted
    // tree from a hidden one.
    QPointer<QWidget> firstWindow = ready->window();
    QPointer<QWidget> firstContent = firstWindow->findChild<QWidget *>(u"readyContent"_qs);

    grants->granted[0] = true;
    ready->build();
    QCOMPARE(ready->window(), firstWindow.data());
    // No event loop runs between build() and this line, so the old content has to be deleted
    // within build() itself; a deferred deletion would fail here.
    QVERIFY(!firstContent); // the old tree is gone, not updated in place
    QCOMPARE(ready->window()->findChildren<QWidget *>(u"readyContent"_qs).size(), 1);
    QCOMPARE(labelNamed(*ready->window(), u"progress"_qs)->text(), u"1 / 1"_qs);

    // Closing through UseReadyWindow destroys the widget and leaves window() null, unlike closing
    // the widget itself, which just hides it. A later build() starts again with a new window.
    ready->close();
    QVERIFY(!firstWindow);
    QVERIFY(!ready->window());
    ready->build();
    QVERIFY(ready->window());
}

// Each data row gives the flags when the window is shown and the flags it has to catch up with, in
// both directions: grants arriving and grants taken back.
void TestReadyWindow::ticksShowWhatABuildShows_data()
{
    QTest::addColumn<QList<bool>>("before");
    QTest::addColumn<QList<bool>>("after");
    QTest::addColumn<QList<bool>>("recommended");

    QTest::newRow("the middle row granted") << QList<bool>{false, false, false} << QList<bool>{false, true, false}
                                            << QList<bool>{};
    QTest::newRow("the first and last granted") << QList<bool>{false, false, false} << QList<bool>{true, false, true}
                                                << QList<bool>{};
    QTest::newRow("a grant taken back") << QList<bool>{true, false} << QList<bool>{false, false} << QList<bool>{};
    QTest::newRow("one granted, one taken back") << QList<bool>{true, false, false} << QList<bool>{false, false, true}
                                                 << QList<bool>{};
    QTest::newRow("a recommended row granted") << QList<bool>{false, false} << QList<bool>{false, true}
                                               << QList<bool>{false, true};
}

// A row changed in place looks exactly as the row a whole build makes for
// the same state: the same texts, marks, order, sizes and pixels.
void TestReadyWindow::ticksShowWhatABuildShows()
{
    QFETCH(QList<bool>, before);
    QFETCH(QList<bool>, after);
    QFETCH(QList<bool>, recommended);
    auto grants = std::make_shared<Grants>(Grants{before});
    auto ready = makeWindow(makeItems(grants, recommended));
    ready->show();
    QWidget &window = *ready->window();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QPointer<QWidget> content = window.findChild<QWidget *>(u"readyContent"_qs);
    grants->granted = after;
    // Waits for a tick to show the new count, for example 2 / 3 after the first and last are
    // granted. Where one is granted and one taken back the text is 1 / 3 before and after, so this
    // wait can end at once and the picture comparison below does the waiting.
    QTRY_COMPARE(labelNamed(window, u"progress"_qs)->text(),
                 u"%1 / %2"_qs.arg(after.count(true)).arg(after.size()));
    QVERIFY(content); // changed in place

    // The reference window gets a table of its own that holds the final flags from the start, and
    // an hour's tick, so what it shows comes from a whole build and not from a row changed in
    // place.
    auto fresh = makeWindow(makeItems(std::make_shared<Grants>(Grants{after}), recommended), 1h);
    fresh->show();
    QVERIFY(QTest::qWaitForWindowExposed(fresh->window()));
    // The changed rows place their new controls on the layouts' next turn.
    QTRY_COMPARE(window.grab().toImage(), fresh->window()->grab().toImage());
    // Looked at again because the ticks went on during the picture comparison: a rebuild in that
    // time would have made the pictures equal too.
    QVERIFY(content);
    QCOMPARE(window.size(), fresh->window()->size());
    QCOMPARE(listSequence(window), listSequence(*fresh->window()));
    QCOMPARE(buttonRows(window), buttonRows(*fresh->window()));
}

// More folders than the screen is tall: the window stays inside the
// screen's available area, the header and the closing lines stay in view,
// the list scrolls, and Tab reaches the last row's button, scrolled into
// view.
void TestReadyWindow::aTallListScrollsInsideTheWorkArea()
{
    // Sixty missing rows give sixty buttons, more than fit on the screen at once.
    auto grants = std::make_shared<Grants>(Grants{QList<bool>(60, false)});
    auto ready = makeWindow(makeItems(grants), 1h);
    ready->keepFront = true;
    ready->show();
    QWidget &window = *ready->window();
    // The window is shown without being activated, so the test has to ask for it: Tab and
    // focusWidget() work on the active window.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2(area.contains(window.frameGeometry()), qPrintable(u"%1 in %2"_qs.arg(window.frameGeometry().height()).arg(area.height())));
    // The window keeps a gap of 16 to the top of the available area, the same as for a short list.
    QCOMPARE(window.frameGeometry().top(), area.top() + 16);

    // isVisible() stays true for a widget that lies beyond the window's edge, so its rectangle is
    // checked against the window's as well.
    const auto shown = [&window](const QString &name) {
        const QWidget *widget = window.findChild<QWidget *>(name);
        const QRect rect(widget->mapTo(&window, QPoint(0, 0)), widget->size());
        return widget->isVisible() && window.rect().contains(rect);
    };
    for (const QString &name : {u"header"_qs, u"instruction"_qs, u"safeLine"_qs})
        QVERIFY2(shown(name), qPrintable(name));
    const auto *scroll = window.findChild<QAbstractScrollArea *>();
    QVERIFY(scroll->verticalScrollBar()->isVisible());
    QCOMPARE(scroll->verticalScrollBar()->value(), 0);

    // The first button has the focus; Tab walks the rows in order.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(ready->window()->findChild<QPushButton *>(u"openSettings"_qs)));
    // The focus starts on row 0, so 59 presses lead to row 59. The keys are sent to the native
    // window, which passes them on to whichever widget has the focus at that moment.
    for (int i = 1; i < 60; ++i)
        QTest::keyClick(window.windowHandle(), Qt::Key_Tab);
    const auto *last = qobject_cast<QPushButton *>(QApplication::focusWidget());
    QVERIFY(last);
    QCOMPARE(rowIndexOf(last), 59);
    // The button's rectangle in the viewport's coordinates; it has to lie wholly inside for the
    // button to be in view.
    const QRect inViewport(last->mapTo(scroll->viewport(), QPoint(0, 0)), last->size());
    QVERIFY(scroll->viewport()->rect().contains(inViewport));
    QCOMPARE(scroll->verticalScrollBar()->value(), scroll->verticalScrollBar()->maximum());
}

void TestReadyWindow::theKeyboardReachesEveryMissingRow_data()
{
    QTest::addColumn<QList<bool>>("granted");
    QTest::addColumn<bool>("forward");

    // Rows 0, 3, 6 and so on up to 297 are granted. That leaves 200 missing rows, with row 1 as
    // the first.
    QList<bool> everyThird(300, false);
    for (qsizetype i = 0; i < everyThird.size(); i += 3)
        everyThird[i] = true;
    // Rows 1, 250 and 499 are missing. The gaps are far larger than a screenful, so the next
    // button doesn't exist yet when the key is pressed.
    QList<bool> farApart(500, true);
    farApart[1] = farApart[250] = farApart[499] = false;
    // With a single missing row the focus has to start on row 399, far below the top, and one
    // press has to come back to the same row.
    QList<bool> lastOnly(400, true);
    lastOnly[399] = false;
    QTest::newRow("every third granted, Tab") << everyThird << true;
    QTest::newRow("every third granted, Shift+Tab") << everyThird << false;
    QTest::newRow("three far apart, Tab") << farApart << true;
    QTest::newRow("three far apart, Shift+Tab") << farApart << false;
    QTest::newRow("only the last missing") << lastOnly << true;
}

// A list far taller than the window: Tab (or Shift+Tab) goes from missing
// row to missing row in order and round, each row scrolled into view and
// made when the focus arrives, while no more rows are made than are in view.
void TestReadyWindow::theKeyboardReachesEveryMissingRow()
{
    QFETCH(QList<bool>, granted);
    QFETCH(bool, forward);
    auto grants = std::make_shared<Grants>(Grants{granted});
    auto ready = makeWindow(makeItems(grants), 1h);
    ready->keepFront = true;
    ready->show();
    QWidget &window = *ready->window();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const auto *scroll = window.findChild<QAbstractScrollArea *>();
    // The whole rows that fit, plus one cut off at the top and one at the bottom. A viewport of
    // 400 with rows of 60 would give 6 + 2 = 8. It takes the first row's height for all, which
    // holds because the items' texts are equally short.
    const int rowsInView = scroll->viewport()->height() / window.findChild<QWidget *>(u"row"_qs)->height() + 2;

    QList<qsizetype> missing;
    for (qsizetype i = 0; i < granted.size(); ++i) {
        if (!granted.at(i))
            missing.append(i);
    }
    const auto focusedRow = [] { return rowIndexOf(QApplication::focusWidget()); };
    // The first focus may arrive a little after the window becomes active, so this one is waited
    // for; the steps below are not.
    QTRY_COMPARE(focusedRow(), qlonglong(missing.first()));
    QList<qsizetype> expected;
    QList<qsizetype> reached;
    for (qsizetype step = 1; step <= missing.size(); ++step) {
        // Walks the missing rows once round and ends where it began. With three of them, steps 1,
        // 2, 3 give positions 1, 2, 0 forwards and 2, 1, 0 backwards; without the outer remainder
        // the last backward step would give 3, past the end.
        const qsizetype at = forward ? step % missing.size() : (missing.size() - step % missing.size()) % missing.size();
        expected.append(missing.at(at));
        // Qt reports Shift+Tab as a key of its own, Key_Backtab, with the Shift modifier still
        // set.
        QTest::keyClick(window.windowHandle(), forward ? Qt::Key_Tab : Qt::Key_Backtab,
                        forward ? Qt::NoModifier : Qt::ShiftModifier);
        // Read straight after the key without waiting, so the row has to be made, scrolled to and
        // focused while the key is handled.
        reached.append(focusedRow());
        // Relies on the button being a direct child of its row. The whole row has to be in view,
        // not just the button.
        const QWidget *row = QApplication::focusWidget()->parentWidget();
        QVERIFY(scroll->viewport()->rect().contains(QRect(row->mapTo(scroll->viewport(), QPoint(0, 0)), row->size())));
        // Checked at every step, so rows that scroll out of view have to go as new ones are made;
        // otherwise the number would grow along the way.
        QVERIFY(window.findChildren<QWidget *>(u"row"_qs).size() <= rowsInView);
    }
    QCOMPARE(reached, expected);
}

void TestReadyWindow::allGrantedStopsAtTheFirstMissingItem()
{
    auto grants = std::make_shared<Grants>(Grants{{true, false, true}});
    auto ready = makeWindow(makeItems(grants));
    QVERIFY(!ready->allGranted());
    // Item 0 is granted and item 1 is missing, so item 2 is never asked. The exact number also
    // shows that making the window asks nothing.
    QCOMPARE(grants->asked, 2);

    // Replaces the flags with as many as before, which the items' indexes need, and starts the
    // count again for a pass that has to ask all three.
    grants->granted = {true, true, true};
    grants->asked = 0;
    QVERIFY(ready->allGranted());
    QCOMPARE(grants->asked, 3);

    // With no items nothing is missing, so an empty list counts as granted.
    QVERIFY(makeWindow({})->allGranted());
}

void TestReadyWindow::showWhenAllGrantedOnlyReportsDone()
{
    auto grants = std::make_shared<Grants>(Grants{{true, true}});
    auto ready = makeWindow(makeItems(grants));
    int done = 0;
    ready->onAllDone = [&done] { ++done; };
    ready->keepFront = true;
    ready->show();
    // The report comes from within show() itself: no event loop runs before this check, and
    // neither a window nor a timer is left behind.
    QCOMPARE(done, 1);
    QVERIFY(!ready->window());
    QVERIFY(!ready->ticking());

    auto empty = makeWindow({});
    empty->show(); // no onAllDone set: nothing to do, nothing breaks
    QVERIFY(!empty->window());
}

void TestReadyWindow::showFloatsAtTheTopRight()
{
    auto grants = std::make_shared<Grants>(Grants{{false}});
    auto ready = makeWindow(makeItems(grants));
    ready->keepFront = true;
    ready->show();
    QWidget *window = ready->window();
    QVERIFY(window->isVisible());
    QVERIFY(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(window->testAttribute(Qt::WA_ShowWithoutActivating));
    QVERIFY(ready->ticking());
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect frame = window->frameGeometry();
    // Adds x and width because QRect's right() is one less than their sum. The frame ends 16
    // before the right edge of the available area.
    QCOMPARE(frame.x() + frame.width(), area.x() + area.width() - 16);
    QCOMPARE(frame.y(), area.y() + 16);
}

void TestReadyWindow::tickRefreshesAndFinishesOnTheFirstAllGrantedTick()
{
    auto grants = std::make_shared<Grants>(Grants{{false, false}});
    auto ready = makeWindow(makeItems(grants));
    int done = 0;
    ready->onAllDone = [&done] { ++done; };
    ready->keepFront = true;
    ready->show();
    QPointer<QWidget> window = ready->window();

    // Granting one of two items refreshes the window but must not report completion, so done stays
    // 0 until the other is granted as well.
    grants->granted[1] = true;
    QTRY_COMPARE(labelNamed(*window, u"progress"_qs)->text(), u"1 / 2"_qs);
    QCOMPARE(buttonRows(*window), QList<qlonglong>{0});
    QCOMPARE(done, 0);

    // The tick timer is found as the one QTimer directly below the UseReadyWindow object; timers
    // deeper in the tree don't count. The pointer is kept to see that this very timer goes at the
    // end.
    const QList<QTimer *> timers = ready->findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(timers.size(), 1);
    const QPointer<QTimer> timer = timers.first();
    grants->granted[0] = true;
    QTRY_COMPARE(done, 1);
    QVERIFY(!ready->ticking());
    QVERIFY(!ready->window());
    // window() is already null here, but the widget itself may be destroyed later from the event
    // loop, so its end is waited for.
    QTRY_VERIFY(!window); // hidden and dropped
    // No further tick reports completion a second time: the timer that
    // ticked goes, and no other ticks.
    QTRY_VERIFY(!timer);
    QVERIFY(ready->findChildren<QTimer *>().isEmpty());
    // Gives a timer event still in the queue its chance to run before the count is compared again.
    QCoreApplication::processEvents();
    QCOMPARE(done, 1);
}

// Where the answers tell their version, a tick that finds it unchanged
// asks no item again: a grant shows once the version moves.
void TestReadyWindow::ticksAskAgainOnlyWhenTheAnswersMoved()
{
    auto grants = std::make_shared<Grants>(Grants{{false, false}});
    auto ready = makeWindow(makeItems(grants));
    quint64 version = 1;
    int ticks = 0;
    // Counting the queries tells the test that ticks are passing even while nothing changes on
    // screen.
    ready->answersVersion = [&version, &ticks] {
        ++ticks;
        return version;
    };
    ready->show();
    QPointer<QWidget> window = ready->window();
    // The window has to see version 1 before the grant. Were its first query to come after the
    // flag is flipped, it could rightly ask the items and show the grant.
    QTRY_VERIFY(ticks >= 1);

    grants->granted[1] = true;
    const int before = ticks;
    // Three more queries show that ticks ran after the grant. Without them an unchanged 0 / 2
    // could just mean that no tick had come yet.
    QTRY_VERIFY(ticks >= before + 3);
    QCOMPARE(labelNamed(*window, u"progress"_qs)->text(), u"0 / 2"_qs);

    // Nothing but the version moves here; the grant made earlier shows up with the next tick.
    ++version;
    QTRY_COMPARE(labelNamed(*window, u"progress"_qs)->text(), u"1 / 2"_qs);
    QCOMPARE(buttonRows(*window), QList<qlonglong>{0});
}

// The timing the program runs with (main hands in Timing{}): the re-check
// rests a second between passes, the window ticks once a second, and the
// program ends ten minutes after launch. The other tests hand in their own.
void TestReadyWindow::theProgramsOwnTiming_data()
{
    using namespace std::chrono_literals;
    QTest::addColumn<qint64>("actual"); // ms
    QTest::addColumn<qint64>("expected");
    const Timing own;
    // After a pass that took 20 ms the rest is still the full 1000 ms.
    QTest::newRow("the re-check's rest after a quick pass") << qint64(recheckRest(own, 20ms).count()) << qint64(1000);
    QTest::newRow("the refresh tick") << qint64(own.tick.count()) << qint64(1000);
    // Ten minutes of 60 seconds of 1000 ms make 600'000 ms.
    QTest::newRow("the time limit") << qint64(own.limit.count()) << qint64(600'000);
    // The endings name their limit from this constant and not from Timing, so it is checked
    // separately against the same number; changing one alone fails a row here.
    QTest::newRow("the time limit the endings name") << qint64(TIME_LIMIT.count()) << qint64(600'000);
}

// The program runs with Timing{} (main.cpp), every other test with
// intervals of its own; a window given none ticks as the program's does.
void TestReadyWindow::theProgramsOwnTiming()
{
    QFETCH(qint64, actual);
    QFETCH(qint64, expected);
    QCOMPARE(actual, expected);

    auto grants = std::make_shared<Grants>(Grants{{false}});
    // Made directly because makeWindow would pass its own 10 ms; leaving the argument out is what
    // brings in the constructor's default tick.
    UseReadyWindow ready(desktop(), u"Brindol"_qs, u"画像のあるフォルダを開く"_qs, makeItems(grants), u"安心の一行"_qs);
    ready.show();
    QVERIFY(ready.ticking());
    const QList<QTimer *> timers = ready.findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(timers.size(), 1);
    QCOMPARE(timers.first()->interval(), 1000);
}

void TestReadyWindow::activationsArriveUnderTheSettingsId_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("identifier");
    // Several names have to come out as the one settings id: both names of GNOME's settings
    // program and the file managers. Other names pass through unchanged, and KDE's settings
    // program is among those, since initTestCase declares a GNOME desktop.
    QTest::newRow("GNOME's settings by WM_CLASS") << u"gnome-control-center"_qs << UseReadyWindow::SETTINGS_ID;
    QTest::newRow("GNOME's settings by application id") << u"org.gnome.Settings"_qs << UseReadyWindow::SETTINGS_ID;
    QTest::newRow("KDE's settings on GNOME") << u"systemsettings"_qs << u"systemsettings"_qs;
    QTest::newRow("GNOME Files") << u"org.gnome.Nautilus"_qs << UseReadyWindow::SETTINGS_ID;
    QTest::newRow("Dolphin by application id") << u"org.kde.dolphin"_qs << UseReadyWindow::SETTINGS_ID;
    QTest::newRow("another application") << u"XTerm"_qs << u"XTerm"_qs;
    // A window whose own name equals the settings id is reported without an identifier, so the id
    // stays reserved for the programs mapped to it.
    QTest::newRow("a window that calls itself by the settings id") << UseReadyWindow::SETTINGS_ID << None;
}

// What the handler compares with SETTINGS_ID is what the desktop's settings
// program is reported as.
void TestReadyWindow::activationsArriveUnderTheSettingsId()
{
    QFETCH(QString, name);
    QObject context;
    QList<platform::Activation> seen;
    // Uses the platform's own desktop instead of the fake, because the translation of names under
    // test happens there.
    platform::systemDesktop().onApplicationActivated(
        context, [&seen](const platform::Activation &activation) { seen.append(activation); });
    platform::postApplicationActivation(name);
    // value(0) gives a default activation when nothing has arrived; the size check after it tells
    // that apart from one that came without an identifier.
    QTEST(seen.value(0).value_or(None), "identifier");
    QCOMPARE(seen.size(), 1);
}

void TestReadyWindow::activationsBringTheWindowBack_data()
{
    QTest::addColumn<QStringList>("activations");
    QTest::addColumn<bool>("shown");

    // The settings program's WM_CLASS class (and accessible name), and its
    // Wayland application id.
    const QString settings = u"gnome-control-center"_qs;
    const QString settingsById = u"org.gnome.Settings"_qs;
    // The window comes back when the settings are left: an activation of the settings program,
    // then one of anything else. One of the two alone, or the two the other way round, doesn't do
    // it.
    QTest::newRow("settings, then another app") << QStringList{settings, u"Emacs"_qs} << true;
    QTest::newRow("settings by id, then another app") << QStringList{settingsById, u"Emacs"_qs} << true;
    QTest::newRow("settings, then this app") << QStringList{settings, u"KeloReady"_qs} << true;
    // An activation without an identifier counts as another application once the settings have
    // been active; with no settings before it, as two rows further down, it does nothing.
    QTest::newRow("settings, then an app without identifier") << QStringList{settings, None} << true;
    QTest::newRow("two other apps") << QStringList{u"XTerm"_qs, u"Emacs"_qs} << false;
    QTest::newRow("no identifier, then another app") << QStringList{None, u"Emacs"_qs} << false;
    // The settings after the settings are not a departure, whichever of the two names they come
    // under.
    QTest::newRow("settings twice") << QStringList{settings, settings} << false;
    QTest::newRow("settings under both its names") << QStringList{settings, settingsById} << false;
    QTest::newRow("another app, then settings") << QStringList{u"XTerm"_qs, settings} << false;
    // Names are matched exactly: the capital G makes this an unknown application, so the switch
    // after it isn't seen as leaving the settings.
    QTest::newRow("name compared case-sensitively")
        << QStringList{u"Gnome-control-center"_qs, u"XTerm"_qs} << false;
    QTest::newRow("another desktop's settings program")
        << QStringList{u"systemsettings"_qs, u"XTerm"_qs} << false;
    // The first switch, to XTerm, brings the window back; going on to Emacs has to leave it shown.
    QTest::newRow("other app between settings and the switch")
        << QStringList{settings, u"XTerm"_qs, u"Emacs"_qs} << true;
    // The file managers' properties windows are where a folder's own access
    // is changed: leaving them brings the window back as well.
    QTest::newRow("GNOME Files, then another app") << QStringList{u"org.gnome.Nautilus"_qs, u"XTerm"_qs} << true;
    QTest::newRow("Dolphin, then this app") << QStringList{u"dolphin"_qs, u"KeloReady"_qs} << true;
    // Both names are reported under the settings id, so going from one to the other still counts
    // as being in the settings.
    QTest::newRow("GNOME Files, then the settings") << QStringList{u"org.gnome.Nautilus"_qs, settings} << false;
}

void TestReadyWindow::activationsBringTheWindowBack()
{
    QFETCH(QStringList, activations);
    auto grants = std::make_shared<Grants>(Grants{{false}});
    auto ready = makeWindow(makeItems(grants), 1h);
    ready->keepFront = true;
    ready->show();
    // The user closes the window: it goes off screen but stays the window.
    QWidget *window = ready->window();
    // Moved off its place first, so the position check at the end can pass only if coming back
    // places the window again.
    window->move(0, 0);
    window->close();
    QVERIFY(!window->isVisible());

    for (const QString &name : activations)
        desktop().activate(name == None ? std::optional<QString>() : name);
    QTEST(window->isVisible(), "shown");
    // Coming back shows the same widget again and doesn't build a new window.
    QCOMPARE(ready->window(), window);
    if (window->isVisible()) {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // QRect's topRight() is the last pixel inside, one short of x + width, hence the added 1.
        // On an area from 0 to 800 a window 460 wide starts at 324, its last pixel column is 783,
        // and 783 + 1 equals 800 - 16.
        QCOMPARE(window->frameGeometry().topRight() + QPoint(1, 0), QPoint(area.x() + area.width() - 16, area.y() + 16));
    }
}

void TestReadyWindow::thePlaceOpenedIsNeverCovered_data()
{
    QTest::addColumn<bool>("keepFront");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("aside");

    // "press" presses the row's button; any other step is an activation.
    const QString press = u"press"_qs;
    QTest::newRow("the press makes way") << true << QStringList{press} << true;
    QTest::newRow("the place comes up active: Thunar") << true << QStringList{press, u"Thunar"_qs} << true;
    QTest::newRow("the place comes up active: Nemo") << true << QStringList{press, u"Nemo"_qs} << true;
    QTest::newRow("left for another window: back in front")
        << true << QStringList{press, u"Thunar"_qs, u"XTerm"_qs} << false;
    // Caja's window may come up without the focus: the user goes on to
    // another application without it ever being active.
    QTest::newRow("the place never active, then another window") << true << QStringList{press, u"XTerm"_qs} << false;
    // Without a name there is no telling that the user has left the place, so the window stays
    // aside. Bringing back a closed window is looser: there such an activation after the settings
    // counts as leaving them.
    QTest::newRow("the place never active, an activation without name") << true << QStringList{press, None} << true;
    QTest::newRow("back in the place after coming back")
        << true << QStringList{press, u"Caja"_qs, u"XTerm"_qs, u"Caja"_qs} << true;
    // A file manager counts as a place by its name, so the window makes way for it even if none of
    // its buttons was pressed.
    QTest::newRow("the place made active without a press") << true << QStringList{u"Nemo"_qs} << true;
    QTest::newRow("another window without a press") << true << QStringList{u"XTerm"_qs} << false;
    QTest::newRow("the settings program, then GNOME Files")
        << true << QStringList{press, u"gnome-control-center"_qs, u"org.gnome.Nautilus"_qs} << true;
    // Stepping aside means giving up the place in front. A window that never had it has nothing to
    // give up, so steppedAside() stays false.
    QTest::newRow("a window that is not kept in front stays as it is")
        << false << QStringList{press, u"Thunar"_qs} << false;
}

// While the user is in the place a button opened, the window neither
// floats nor stays in front of it; leaving the place for another window
// brings it back, floating at the top right.
void TestReadyWindow::thePlaceOpenedIsNeverCovered()
{
    QFETCH(bool, keepFront);
    QFETCH(QStringList, steps);
    QFETCH(bool, aside);
    auto grants = std::make_shared<Grants>(Grants{{false}});
    auto ready = makeWindow(makeItems(grants), 1h);
    ready->keepFront = keepFront;
    ready->show();
    QWidget *window = ready->window();
    QCOMPARE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint), keepFront);
    // Moved away: a come-back places it again.
    window->move(0, 0);
    for (const QString &step : steps) {
        if (step == u"press")
            QTest::mouseClick(window->findChild<QPushButton *>(u"openSettings"_qs), Qt::LeftButton);
        else
            desktop().activate(step == None ? std::optional<QString>() : step);
    }
    QCOMPARE(ready->steppedAside(), aside);
    // Never hidden for it: the window stays where the user can find it.
    QVERIFY(window->isVisible());
    QCOMPARE(ready->window(), window);
    // The window floats exactly when it is meant to stay in front and isn't aside.
    // QWidget::setWindowFlags hides a shown window, so a change of this flag that way needs a
    // show() after it, which the visibility check above guards.
    QCOMPARE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint), keepFront && !aside);
    // The place is checked only where the window has come back after stepping aside. In the row
    // whose single step is another application it never left the front, so it stays where the test
    // moved it.
    if (keepFront && !aside && steps.size() > 1) {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(window->frameGeometry().topRight() + QPoint(1, 0), QPoint(area.x() + area.width() - 16, area.y() + 16));
    }
    // Each press opens exactly one page, and the activations open none.
    QCOMPARE(desktop().settingsOpened.size(), qsizetype(steps.count(u"press"_qs)));
}

void TestReadyWindow::activationAfterCloseOnlyChangesTheFlag()
{
    auto grants = std::make_shared<Grants>(Grants{{false}});
    auto ready = makeWindow(makeItems(grants), 1h);
    ready->keepFront = true;
    ready->show();
    // This ends the window and its tick for good, so leaving the settings afterwards has no window
    // to bring back and must not make one.
    ready->close();
    desktop().activate(u"gnome-control-center"_qs);
    desktop().activate(u"XTerm"_qs);
    QVERIFY(!ready->window());
    QVERIFY(!ready->ticking());

    // Once everything is granted a switch back from the settings
    // application leaves the window alone; the next tick finishes.
    ready->show();
    // Closing the widget only hides it: window() is still there, and it would normally come back
    // when the settings are left.
    ready->window()->close();
    desktop().activate(u"gnome-control-center"_qs);
    // Granted between the two activations, so the answer has to be asked afresh on the switch.
    // With an hour's tick no timer can finish the window first.
    grants->granted[0] = true;
    desktop().activate(u"XTerm"_qs);
    QVERIFY(!ready->window()->isVisible());
}

// The same switch from the settings to another application that brings back a window kept in
// front; without keepFront the user's closing it stands.
void TestReadyWindow::activationWithoutKeepFrontNeverShows()
{
    auto grants = std::make_shared<Grants>(Grants{{false}});
    auto ready = makeWindow(makeItems(grants), 1h);
    ready->show();
    QWidget *window = ready->window();
    QVERIFY(!window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    window->close();
    desktop().activate(u"gnome-control-center"_qs);
    desktop().activate(u"XTerm"_qs);
    QVERIFY(!window->isVisible());
}

void TestReadyWindow::buttonOpensTheItemsPage()
{
    auto grants = std::make_shared<Grants>(Grants{{false, true, false}});
    auto ready = makeWindow(makeItems(grants), 1h);
    ready->show();
    const QList<QPushButton *> buttons = ready->window()->findChildren<QPushButton *>(u"openSettings"_qs);
    QCOMPARE(buttons.size(), 2);
    for (QPushButton *button : buttons) {
        // Picked by row index, since the buttons come in no promised order. Row 2 has the second
        // of two buttons, so the page expected below also shows that the item's index counts and
        // not the button's.
        if (rowIndexOf(button) == 2)
            QTest::mouseClick(button, Qt::LeftButton);
    }
    QCOMPARE(desktop().settingsOpened, QList<QUrl>{QUrl(u"https://example.invalid/2"_qs)});
}

void TestReadyWindow::hookDecidesWhenThePageOpens()
{
    auto grants = std::make_shared<Grants>(Grants{{false}});
    auto ready = makeWindow(makeItems(grants), 1h);
    UseReadyWindow::OpenStep held;
    // The hook is handed the step that opens the page and may keep it for later. Until that step
    // is called nothing is opened, and calling it opens the page once.
    ready->beforeOpenSettings = [&held](UseReadyWindow::OpenStep open) { held = std::move(open); };
    ready->openSettings(0);
    QVERIFY(desktop().settingsOpened.isEmpty());
    QVERIFY(held);
    held();
    QCOMPARE(desktop().settingsOpened.size(), 1);

    // An address that does not parse opens nothing.
    auto broken = std::make_unique<UseReadyWindow>(
        desktop(), u"B"_qs, u"p"_qs,
        QList<ReadyItem>{ReadyItem(u"n"_qs, u"w"_qs, u"http://[::1"_qs, [] { return false; })}, u"s"_qs);
    // The bracket around the IPv6 host is never closed, so QUrl finds the address invalid and the
    // count stays at the one page opened above.
    broken->openSettings(0);
    QCOMPARE(desktop().settingsOpened.size(), 1);
}

void TestReadyWindow::askOnceRunsOncePerNameAcrossRuns()
{
    // The time in milliseconds makes the name new, so no flag stored under it can be there
    // beforehand.
    const QString name = u"写真 %1"_qs.arg(QDateTime::currentMSecsSinceEpoch());
    const QString key = UseReadyWindow::ASKED_KEY_PREFIX + name;
    // Stored flags are found only under the prefix they were written with, so changing it would
    // ask users again; a prefix of another length is caught here.
    QCOMPARE(UseReadyWindow::ASKED_KEY_PREFIX.toUtf8().size(), 33);
    int asked = 0;
    bool flagSetBeforeAsking = false;
    bool askedBeforeOpening = true;
    // Makes a new item of the same name at each call. The items refer to the counters above, so
    // those have to outlive the windows that hold the items.
    auto item = [&] {
        return ReadyItem(name, u"w"_qs, u"https://example.invalid/"_qs, [] { return false; }, [&] {
            ++asked;
            // Read through a new QSettings while the question is being put: the flag has to be
            // stored before the asking, under this organisation and the application's name, and
            // not after it returns.
            flagSetBeforeAsking = QSettings(u"Kelo"_qs, QCoreApplication::applicationName()).value(key).toBool();
            askedBeforeOpening = desktop().settingsOpened.isEmpty();
        });
    };

    // Two items of the same name share the flag.
    auto firstRun = makeWindow({item(), item()}, 1h);
    firstRun->openSettings(0);
    QCOMPARE(asked, 1);
    QVERIFY(flagSetBeforeAsking);
    QVERIFY(askedBeforeOpening);
    // Item 1 has the same name, so the flag set through item 0 keeps it from asking as well. All
    // three calls still open their page.
    firstRun->openSettings(1);
    firstRun->openSettings(0);
    QCOMPARE(asked, 1);
    QCOMPARE(desktop().settingsOpened.size(), 3);
    // The first window goes before the second is made, so the stored flag is what carries the
    // answer over, as it would between two runs of the program.
    firstRun.reset();

    auto secondRun = makeWindow({item()}, 1h);
    secondRun->openSettings(0);
    QCOMPARE(asked, 1);
    QCOMPARE(desktop().settingsOpened.size(), 4);
    QVERIFY(QSettings(u"Kelo"_qs, QCoreApplication::applicationName()).value(key).toBool());
}

// Makes the QApplication the widgets need and then runs the slots. The moc file is included below
// it because a Q_OBJECT class defined in a source file needs its generated code in the same file.
QTEST_MAIN(TestReadyWindow)
#include "tst_ready_window.moc"
