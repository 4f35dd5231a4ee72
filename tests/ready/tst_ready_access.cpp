#include "KeloReady/StatusMark.h"
#include "KeloReady/UseReadyWindow.h"
#include "platform/desktop/SettingsOpener.h"

#include <QAccessible>
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <memory>

using namespace std::chrono_literals;

namespace {

// Grant states the test flips while the window runs, and how often the
// items were asked.
struct GrantState {
    QList<bool> granted;
    int asked = 0;
};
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
    return std::make_unique<UseReadyWindow>(u"Brindol"_qs, u"画像のあるフォルダを開く"_qs, items, u"安心の一行"_qs, tick);
}

// The tag of the settings button that has the keyboard focus; -1 when
// nothing, or something else, has it.
qlonglong focusedTag()
{
    const auto *button = qobject_cast<QPushButton *>(QApplication::focusWidget());
    return button ? button->property("tag").toLongLong() : -1;
}

// Waits until the window's content has been replaced by a tick.
bool waitForRebuild(const QWidget &window)
{
    QPointer<QWidget> content = window.findChild<QWidget *>(u"readyContent"_qs);
    return content && QTest::qWaitFor([&content] { return content.isNull(); }, 5000);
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
    void initTestCase();
    void init();

    void rowsReadAsNameReasonAndState_data();
    void rowsReadAsNameReasonAndState();
    void keyboardFocusOutlivesTheRebuild_data();
    void keyboardFocusOutlivesTheRebuild();
    void aHeldKeyOutlastsTheTicks();

private:
    QList<QUrl> m_opened;
};

void TestReadyAccess::initTestCase()
{
    platform::setSettingsPageOpener([this](const QUrl &url) { m_opened.append(url); });
}

void TestReadyAccess::init()
{
    m_opened.clear();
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
        QCOMPARE(marks.first()->text(QAccessible::Name), granted.at(i) ? StatusMark::GrantedWord : StatusMark::MissingWord);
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
    QTRY_COMPARE(m_opened, QList<QUrl>{QUrl(u"https://example.invalid/%1"_qs.arg(granted.size() - 1))});
}

void TestReadyAccess::keyboardFocusOutlivesTheRebuild_data()
{
    QTest::addColumn<int>("tabs");
    QTest::addColumn<qlonglong>("tabbedTo");
    QTest::addColumn<int>("grantedMeanwhile"); // an item index, or -1
    QTest::addColumn<qlonglong>("focusAfter");

    // Activation focuses the first button; Tab moves on, round the two.
    QTest::newRow("first button") << 0 << 0LL << -1 << 0LL;
    QTest::newRow("tab to the second button") << 1 << 1LL << -1 << 1LL;
    QTest::newRow("tab round to the first button") << 2 << 0LL << -1 << 0LL;
    QTest::newRow("the other item is granted") << 1 << 1LL << 0 << 1LL;
    QTest::newRow("the focused item is granted: focus goes to nothing") << 1 << 1LL << 1 << -1LL;
}

void TestReadyAccess::keyboardFocusOutlivesTheRebuild()
{
    QFETCH(int, tabs);
    QFETCH(qlonglong, tabbedTo);
    QFETCH(int, grantedMeanwhile);
    QFETCH(qlonglong, focusAfter);

    const Grants grants = std::make_shared<GrantState>(GrantState{{false, false}});
    auto ready = makeWindow(grants, 20ms);
    ready->show();
    QWidget *window = ready->window();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    // Between the rebuilds, so that the keys land on the buttons they see.
    for (int i = 0; i < tabs; ++i) {
        QVERIFY(waitForRebuild(*window));
        QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
    }
    QCOMPARE(focusedTag(), tabbedTo);

    if (grantedMeanwhile >= 0)
        grants->granted[grantedMeanwhile] = true;
    for (int tick = 0; tick < 3; ++tick) {
        QVERIFY(waitForRebuild(*window));
        QCOMPARE(focusedTag(), focusAfter);
    }
    QVERIFY(window->isActiveWindow());

    QTest::keyClick(window->windowHandle(), Qt::Key_Space);
    const QList<QUrl> expected = focusAfter < 0 ? QList<QUrl>{} : QList<QUrl>{QUrl(u"https://example.invalid/%1"_qs.arg(focusAfter))};
    QCOMPARE(m_opened, expected);
}

void TestReadyAccess::aHeldKeyOutlastsTheTicks()
{
    const Grants grants = std::make_shared<GrantState>(GrantState{{false}});
    auto ready = makeWindow(grants, 20ms);
    ready->show();
    QWidget *window = ready->window();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTRY_VERIFY(focusedTag() == 0);

    // Space goes down on the button and stays down for three ticks: the
    // button it went down on is still there to take the release.
    QPointer<QWidget> held = QApplication::focusWidget();
    QTest::keyPress(window->windowHandle(), Qt::Key_Space);
    const int asked = grants->asked;
    QTRY_VERIFY(grants->asked >= asked + 3);
    QVERIFY(held);
    QTest::keyRelease(window->windowHandle(), Qt::Key_Space);
    QCOMPARE(m_opened, QList<QUrl>{QUrl(u"https://example.invalid/0"_qs)});

    // Once let go, the ticks rebuild again.
    QVERIFY(waitForRebuild(*window));
    QVERIFY(!held);
}

QTEST_MAIN(TestReadyAccess)
#include "tst_ready_access.moc"
