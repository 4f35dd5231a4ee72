#include "KeloReady/ReadyTexts.h"
#include "KeloReady/UseReadyWindow.h"
#include "tests/support/FakeDesktop.h"
#include "tests/ready/RowIndex.h"

#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <QAccessible>
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>

using namespace std::chrono_literals;

Q_DECLARE_METATYPE(platform::AccessBlock)

namespace {

// The desktop the windows are handed: it records the places and pages
// their buttons open instead of opening them.
FakeDesktop &desktop()
{
    static FakeDesktop fake;
    return fake;
}

// Grant states the test flips while the window runs, and how often the
// items were asked.
struct GrantState {
    QList<bool> granted;
    int asked = 0;
};
// Why each item is missing, for items that tell (see reasonWindow); the
// test changes them while the window runs.
using Reasons = std::shared_ptr<QList<std::optional<platform::AccessReason>>>;
using Grants = std::shared_ptr<GrantState>;

std::unique_ptr<UseReadyWindow> makeWindow(const Grants &grants, std::chrono::milliseconds tick)
{
    QList<ReadyItem> items;
    for (qsizetype i = 0; i < grants->granted.size(); ++i) {
        items.append(ReadyItem(u"項目%1"_qs.arg(i), u"理由%1"_qs.arg(i), u"https://example.invalid/%1"_qs.arg(i),
                               [grants, i] {
                                   ++grants->asked;
                                   return grants->granted.at(i);
                               }));
    }
    return std::make_unique<UseReadyWindow>(desktop(), u"Brindol"_qs, u"画像のあるフォルダを開く"_qs, items,
                                            u"安心の一行"_qs, tick);
}

// Items that tell why they are missing, as folders do.
std::unique_ptr<UseReadyWindow> reasonWindow(const Grants &grants, const Reasons &reasons, std::chrono::milliseconds tick)
{
    QList<ReadyItem> items;
    for (qsizetype i = 0; i < grants->granted.size(); ++i) {
        items.append(ReadyItem(
            u"項目%1"_qs.arg(i), u"理由%1"_qs.arg(i), u"https://example.invalid/%1"_qs.arg(i),
            [grants, i] {
                ++grants->asked;
                return grants->granted.at(i);
            },
            {}, false, [reasons, i] { return reasons->value(i); }));
    }
    return std::make_unique<UseReadyWindow>(desktop(), u"Brindol"_qs, u"画像のあるフォルダを開く"_qs, items,
                                            u"安心の一行"_qs, tick);
}

platform::AccessReason reasonOf(platform::AccessBlock block)
{
    platform::AccessReason reason;
    reason.block = block;
    reason.path = "/media/me/DISK/写真";
    reason.nearestExisting = "/media/me";
    if (block == platform::AccessBlock::DriveAbsent)
        reason.drive = u"DISK"_qs;
    return reason;
}

// The row of the settings button that has the keyboard focus; -1 when
// nothing, or something else, has it.
qlonglong focusedRow()
{
    const auto *button = qobject_cast<QPushButton *>(QApplication::focusWidget());
    return button ? rowIndexOf(button) : -1;
}

// Waits for `ticks` more ticks of a window over `grants`: each tick asks
// every item once.
bool waitForTicks(const Grants &grants, int ticks)
{
    const int until = grants->asked + ticks * int(grants->granted.size());
    return QTest::qWaitFor([&] { return grants->asked >= until; }, 5000);
}

// What the window tells assistive technology, as a screen reader's bridge
// would be told: every accessibility event, by type and object.
struct Told {
    QAccessible::Event type;
    QPointer<QObject> object;
    QString name;
};

class AccessibilitySpy {
public:
    AccessibilitySpy()
    {
        s_told = &m_told;
        QAccessible::installUpdateHandler([](QAccessibleEvent *event) {
            if (s_told)
                s_told->append({event->type(), event->object(), event->object() ? event->object()->objectName() : QString()});
        });
        // As the screen reader's bridge does when it connects.
        if (QPlatformAccessibility *accessibility = QGuiApplicationPrivate::platformIntegration()->accessibility())
            accessibility->setActive(true);
    }
    ~AccessibilitySpy()
    {
        if (QPlatformAccessibility *accessibility = QGuiApplicationPrivate::platformIntegration()->accessibility())
            accessibility->setActive(false);
        QAccessible::installUpdateHandler(nullptr);
        s_told = nullptr;
    }
    AccessibilitySpy(const AccessibilitySpy &) = delete;
    AccessibilitySpy &operator=(const AccessibilitySpy &) = delete;

    QList<Told> take() { return std::exchange(m_told, {}); }

private:
    static inline QList<Told> *s_told = nullptr;
    QList<Told> m_told;
};

QString describe(const QList<Told> &told)
{
    QStringList lines;
    for (const Told &event : told)
        lines.append(u"%1 on %2"_qs.arg(int(event.type), 0, 16).arg(event.name));
    return lines.join(u", ");
}

// Events a screen reader speaks or re-reads: focus, states (the focused
// state among them), names, descriptions, values and children.
bool heard(QAccessible::Event type)
{
    switch (type) {
    case QAccessible::Focus:
    case QAccessible::StateChanged:
    case QAccessible::NameChanged:
    case QAccessible::DescriptionChanged:
    case QAccessible::ValueChanged:
    case QAccessible::ObjectCreated:
    case QAccessible::ObjectDestroyed:
    case QAccessible::ObjectShow:
    case QAccessible::ObjectHide:
    case QAccessible::ObjectReorder:
    case QAccessible::ParentChanged:
        return true;
    default:
        return false;
    }
}

QList<Told> heardOf(const QList<Told> &told)
{
    QList<Told> spoken;
    std::copy_if(told.begin(), told.end(), std::back_inserter(spoken), [](const Told &event) { return heard(event.type); });
    return spoken;
}

QWidget *rowOf(const QWidget &window, qsizetype index)
{
    return window.findChildren<QWidget *>(u"row"_qs).value(index);
}

// The accessible children of `parent` whose role is `role`.
QList<QAccessibleInterface *> childrenOfRole(QAccessibleInterface *parent, QAccessible::Role role)
{
    QList<QAccessibleInterface *> found;
    for (int i = 0; i < parent->childCount(); ++i) {
        if (QAccessibleInterface *child = parent->child(i); child->role() == role)
            found.append(child);
    }
    return found;
}

} // namespace

// What keyboard and screen reader users get from the readiness window.
class TestReadyAccess : public QObject {
    Q_OBJECT

private slots:
    void init();

    void rowsReadAsNameReasonAndState_data();
    void rowsReadAsNameReasonAndState();
    void ticksWithoutChangeSayNothing();
    void aGrantIsToldAndTheFocusStaysOrMovesOn_data();
    void aGrantIsToldAndTheFocusStaysOrMovesOn();
    void aHeldKeyOutlastsTheTicks();
    void aNewReasonIsToldAndNothingElse_data();
    void aNewReasonIsToldAndNothingElse();
};

void TestReadyAccess::init()
{
    desktop().settingsOpened.clear();
}

void TestReadyAccess::rowsReadAsNameReasonAndState_data()
{
    QTest::addColumn<QList<bool>>("granted");
    QTest::newRow("one missing") << QList<bool>{false};
    QTest::newRow("granted, then missing") << QList<bool>{true, false};
    QTest::newRow("missing, then granted, then missing") << QList<bool>{false, true, false};
}

void TestReadyAccess::rowsReadAsNameReasonAndState()
{
    QFETCH(QList<bool>, granted);
    auto ready = makeWindow(std::make_shared<GrantState>(GrantState{granted}), 1h);
    ready->build();

    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(ready->window());
    QCOMPARE(window->role(), QAccessible::Window);
    QCOMPARE(window->text(QAccessible::Name), u"Brindol"_qs);

    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(ready->window()->findChild<QWidget *>(u"itemList"_qs));
    const QList<QAccessibleInterface *> rows = childrenOfRole(list, QAccessible::Grouping);
    QCOMPARE(rows.size(), granted.size());
    QCOMPARE(childrenOfRole(list, QAccessible::Separator).size(), granted.size() - 1);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QAccessibleInterface *row = rows.at(i);
        QCOMPARE(row->text(QAccessible::Name), u"項目%1"_qs.arg(i));
        QCOMPARE(row->text(QAccessible::Description), u"理由%1"_qs.arg(i));

        const QList<QAccessibleInterface *> marks = childrenOfRole(row, QAccessible::Graphic);
        QCOMPARE(marks.size(), 1);
        QCOMPARE(marks.first()->text(QAccessible::Name), granted.at(i) ? GRANTED_WORD : MISSING_WORD);
        QCOMPARE(marks.first()->childCount(), 0); // the check inside is not read out

        const QList<QAccessibleInterface *> buttons = childrenOfRole(row, QAccessible::Button);
        QCOMPARE(buttons.size(), granted.at(i) ? 0 : 1);
        if (buttons.isEmpty())
            continue;
        QCOMPARE(buttons.first()->text(QAccessible::Name), u"設定を開く"_qs);
        QVERIFY(buttons.first()->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    }

    // The press action clicks the button a moment later.
    QAccessibleInterface *lastButton = childrenOfRole(rows.last(), QAccessible::Button).value(0);
    QVERIFY(lastButton);
    lastButton->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE(desktop().settingsOpened, QList<QUrl>{QUrl(u"https://example.invalid/%1"_qs.arg(granted.size() - 1))});
}

// Keyboard focus on a settings button and nothing changing: tick after
// tick, the same button keeps the focus and a screen reader hears nothing.
void TestReadyAccess::ticksWithoutChangeSayNothing()
{
    const Grants grants = std::make_shared<GrantState>(GrantState{{false, true, false}});
    auto ready = makeWindow(grants, 10ms);
    ready->show();
    QWidget *window = ready->window();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
    QCOMPARE(focusedRow(), 2);
    const QPointer<QWidget> focused = QApplication::focusWidget();
    QVERIFY(waitForTicks(grants, 1));

    AccessibilitySpy spy;
    QVERIFY(waitForTicks(grants, 8));
    const QList<Told> told = spy.take();
    QVERIFY2(told.isEmpty(), qPrintable(describe(told)));
    QVERIFY(focused);
    QCOMPARE(QApplication::focusWidget(), focused.data());

    // Space on it opens its item's page.
    QTest::keyClick(window->windowHandle(), Qt::Key_Space);
    QCOMPARE(desktop().settingsOpened, QList<QUrl>{QUrl(u"https://example.invalid/2"_qs)});
}

void TestReadyAccess::aGrantIsToldAndTheFocusStaysOrMovesOn_data()
{
    QTest::addColumn<int>("tabs");
    QTest::addColumn<int>("granted");
    QTest::addColumn<qlonglong>("focusAfter");
    QTest::addColumn<bool>("sameButton");

    // Activation focuses the first button; Tab moves on, round the three.
    QTest::newRow("another row is granted") << 1 << 0 << 1LL << true;
    QTest::newRow("a row after the focus is granted") << 0 << 2 << 0LL << true;
    QTest::newRow("the focused row is granted: on to the next") << 1 << 1 << 2LL << false;
    QTest::newRow("the last focused row is granted: round to the first") << 2 << 2 << 0LL << false;
}

void TestReadyAccess::aGrantIsToldAndTheFocusStaysOrMovesOn()
{
    QFETCH(int, tabs);
    QFETCH(int, granted);
    QFETCH(qlonglong, focusAfter);
    QFETCH(bool, sameButton);

    const Grants grants = std::make_shared<GrantState>(GrantState{{false, false, false}});
    auto ready = makeWindow(grants, 10ms);
    ready->show();
    QWidget *window = ready->window();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    for (int i = 0; i < tabs; ++i)
        QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
    QCOMPARE(focusedRow(), qlonglong(tabs));
    const QPointer<QWidget> focused = QApplication::focusWidget();
    const QWidget *progress = window->findChild<QWidget *>(u"progress"_qs);
    const QWidget *row = rowOf(*window, granted);

    AccessibilitySpy spy;
    grants->granted[granted] = true;
    QVERIFY(waitForTicks(grants, 1));
    const QList<Told> told = heardOf(spy.take());
    QCOMPARE(focusedRow(), focusAfter);
    QCOMPARE(QApplication::focusWidget() == focused.data(), sameButton);

    // The count and the granted row are told; nothing of the other rows,
    // and the focus only when it moved, onto the button it moved to.
    bool countTold = false;
    bool rowTold = false;
    for (const Told &event : told) {
        QVERIFY2(event.object, qPrintable(describe(told)));
        auto *widget = qobject_cast<QWidget *>(event.object.data());
        const bool inRow = widget && (widget == row || row->isAncestorOf(widget));
        countTold |= widget == progress && event.type == QAccessible::NameChanged;
        rowTold |= inRow && event.type == QAccessible::NameChanged;
        const bool toldFocus = event.type == QAccessible::Focus
                               || (event.type == QAccessible::StateChanged && widget == QApplication::focusWidget());
        QVERIFY2(inRow || widget == progress || (toldFocus && !sameButton), qPrintable(describe(told)));
        if (sameButton)
            QVERIFY2(event.type != QAccessible::Focus, qPrintable(describe(told)));
    }
    QVERIFY2(countTold, qPrintable(describe(told) + u" / "_qs + QString::number(told.size())));
    QVERIFY2(rowTold, qPrintable(describe(told)));
    QCOMPARE(window->findChild<QWidget *>(u"progress"_qs), progress);

    // Then quiet again.
    QVERIFY(waitForTicks(grants, 3));
    const QList<Told> after = spy.take();
    QVERIFY2(after.isEmpty(), qPrintable(describe(after)));

    QTest::keyClick(window->windowHandle(), Qt::Key_Space);
    QCOMPARE(desktop().settingsOpened, QList<QUrl>{QUrl(u"https://example.invalid/%1"_qs.arg(focusAfter))});
}

void TestReadyAccess::aHeldKeyOutlastsTheTicks()
{
    const Grants grants = std::make_shared<GrantState>(GrantState{{false}});
    auto ready = makeWindow(grants, 20ms);
    ready->show();
    QWidget *window = ready->window();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTRY_VERIFY(focusedRow() == 0);

    // Space goes down on the button and stays down for three ticks: the
    // button it went down on is still there to take the release.
    QPointer<QWidget> held = QApplication::focusWidget();
    QTest::keyPress(window->windowHandle(), Qt::Key_Space);
    QVERIFY(waitForTicks(grants, 3));
    QVERIFY(held);
    QTest::keyRelease(window->windowHandle(), Qt::Key_Space);
    QCOMPARE(desktop().settingsOpened, QList<QUrl>{QUrl(u"https://example.invalid/0"_qs)});
    QCOMPARE(QApplication::focusWidget(), held.data());
}

void TestReadyAccess::aNewReasonIsToldAndNothingElse_data()
{
    QTest::addColumn<platform::AccessBlock>("to");
    QTest::addColumn<bool>("placeTold");
    // "場所を開く" both before and after: neither the button nor the
    // instruction is told.
    QTest::newRow("the same place") << platform::AccessBlock::NotFound << false;
    // "プロパティを開く" now: the button's new name is told, and the
    // instruction, which now says what the properties offer too.
    QTest::newRow("another place") << platform::AccessBlock::OwnPermissions << true;
}

// A row's reason that changes while the focus is on its button: the new
// words of the row (and of the button where they change) are told, on the
// same button, and nothing of the other row.
void TestReadyAccess::aNewReasonIsToldAndNothingElse()
{
    QFETCH(platform::AccessBlock, to);
    QFETCH(bool, placeTold);
    const Grants grants = std::make_shared<GrantState>(GrantState{{false, false}});
    const Reasons reasons = std::make_shared<QList<std::optional<platform::AccessReason>>>(
        QList<std::optional<platform::AccessReason>>{reasonOf(platform::AccessBlock::DriveAbsent),
                                                     reasonOf(platform::AccessBlock::NotFound)});
    auto ready = reasonWindow(grants, reasons, 10ms);
    ready->show();
    QWidget *window = ready->window();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTRY_COMPARE(focusedRow(), 0);
    const QPointer<QWidget> focused = QApplication::focusWidget();
    const QWidget *row = rowOf(*window, 0);
    const QWidget *reason = row->findChild<QWidget *>(u"reason"_qs);
    QVERIFY(reason);
    const QWidget *instruction = window->findChild<QWidget *>(u"instruction"_qs);
    QVERIFY(waitForTicks(grants, 1));

    AccessibilitySpy spy;
    (*reasons)[0] = reasonOf(to);
    QVERIFY(waitForTicks(grants, 2));
    const QList<Told> told = heardOf(spy.take());
    QCOMPARE(QApplication::focusWidget(), focused.data());

    bool reasonTold = false;
    bool descriptionTold = false;
    bool buttonNamed = false;
    bool instructionTold = false;
    for (const Told &event : told) {
        QVERIFY2(event.object, qPrintable(describe(told)));
        auto *widget = qobject_cast<QWidget *>(event.object.data());
        reasonTold |= widget == reason && event.type == QAccessible::NameChanged;
        descriptionTold |= widget == row && event.type == QAccessible::DescriptionChanged;
        buttonNamed |= widget == focused && event.type == QAccessible::NameChanged;
        instructionTold |= widget == instruction && event.type == QAccessible::NameChanged;
        QVERIFY2(widget == reason || widget == row || widget == focused || widget == instruction,
                 qPrintable(describe(told)));
        QVERIFY2(event.type != QAccessible::Focus, qPrintable(describe(told)));
    }
    QVERIFY2(reasonTold, qPrintable(describe(told)));
    QVERIFY2(descriptionTold, qPrintable(describe(told)));
    QCOMPARE(buttonNamed, placeTold);
    QCOMPARE(instructionTold, placeTold);

    // Then quiet again.
    QVERIFY(waitForTicks(grants, 3));
    const QList<Told> after = spy.take();
    QVERIFY2(after.isEmpty(), qPrintable(describe(after)));
}

QTEST_MAIN(TestReadyAccess)
#include "tst_ready_access.moc"
