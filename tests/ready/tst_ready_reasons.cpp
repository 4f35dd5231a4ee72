// The rows of missing folders say why each is missing, and their buttons
// what they open; a reason that changes while the window waits changes
// the row in place.
#include "KeloReady/UseReadyWindow.h"
#include "platform/desktop/SettingsOpener.h"
#include "tests/support/FakeDesktop.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QUrl>

#include <memory>
#include <optional>

using namespace std::chrono_literals;
using platform::AccessBlock;
using platform::AccessReason;

// Test columns keep their values as QVariant, so addColumn and QFETCH need AccessBlock known to
// the meta-type system. The macro specializes a Qt template and has to stay outside the anonymous
// namespace.
Q_DECLARE_METATYPE(AccessBlock)

namespace {

// The desktop the windows are handed: it records the places and pages
// their buttons open instead of opening them.
FakeDesktop &desktop()
{
    // Made on first use and alive until the program ends, so it outlives the windows the tests
    // hold. What it records stays from test to test until init() empties it.
    static FakeDesktop fake;
    return fake;
}

// What the items report; the test changes it while the window runs.
struct States {
    // One entry for each item, found by the item's index. The items read it with at(), so a test
    // that replaces the list must keep its length.
    QList<bool> granted;
    // An empty optional is a reason not known yet. It is read with value(), so an index past the
    // end also gives an empty one.
    QList<std::optional<AccessReason>> reasons;
    // Counts the questions of all items together: with two rows that tell reasons, one tick adds
    // two.
    int reasonsAsked = 0;
};
using Shared = std::shared_ptr<States>;

// Builds the same reason for the same arguments, so a test can call it again to get the value it
// expects the desktop to have recorded.
AccessReason reasonOf(AccessBlock block, const QString &named = {})
{
    AccessReason reason;
    reason.block = block;
    reason.path = "/home/me/写真";
    reason.nearestExisting = "/home/me";
    // The name goes into the one field that fits the block. Blocks without a name of their own
    // fall to the last branch: OwnPermissions with "DISK" sets drive, and the row's sentence still
    // leaves it out.
    if (block == AccessBlock::OtherOwner)
        reason.owner = named;
    else if (block == AccessBlock::OutsideSandbox)
        reason.sandboxApp = named;
    else
        reason.drive = named;
    return reason;
}

// Items 0.. tell their reasons; `plain` more items after them tell none,
// as a permission that isn't a folder.
std::unique_ptr<UseReadyWindow> makeWindow(const Shared &states, qsizetype plain = 0)
{
    // Each callback holds its own copy of the shared pointer and of the index, so the states live
    // as long as the items do and a later change by the test is seen at the next call.
    QList<ReadyItem> items;
    for (qsizetype i = 0; i < states->granted.size(); ++i) {
        const auto granted = [states, i] { return states->granted.at(i); };
        // With four items and plain = 1, items 0 to 2 get a reason callback and item 3, the first
        // with i >= 3, gets none.
        if (i >= states->granted.size() - plain) {
            items.append(ReadyItem(u"項目%1"_qs.arg(i), u"理由%1"_qs.arg(i), u"https://example.invalid/%1"_qs.arg(i), granted));
            continue;
        }
        items.append(ReadyItem(u"項目%1"_qs.arg(i), u"理由%1"_qs.arg(i), u"https://example.invalid/%1"_qs.arg(i), granted,
                               {}, false, [states, i] {
                                   ++states->reasonsAsked;
                                   return states->reasons.value(i);
                               }));
    }
    // The window is returned neither built nor shown; the caller picks build() or show(). The 10
    // ms interval keeps the waits for a tick short.
    return std::make_unique<UseReadyWindow>(desktop(), u"Brindol"_qs, u"画像のあるフォルダを開く"_qs, items,
                                            u"安心の一行"_qs, 10ms);
}

QWidget *rowOf(const UseReadyWindow &ready, qsizetype index)
{
    // The tests count on the rows being found in the order of the items. Past the last row value()
    // gives null, which the helpers below would dereference, so the index must be that of an
    // existing row.
    return ready.window()->findChildren<QWidget *>(u"row"_qs).value(index);
}

// The reason a row shows; empty when it shows none.
QString shownReason(const UseReadyWindow &ready, qsizetype index)
{
    // Asks isHidden() and not isVisible(), because a child of a window that was built but never
    // shown is not visible even when nothing has hidden it.
    const QLabel *label = rowOf(ready, index)->findChild<QLabel *>(u"reason"_qs);
    return label && !label->isHidden() ? label->text() : QString();
}

QPushButton *buttonOf(const UseReadyWindow &ready, qsizetype index)
{
    // Null when the row has no button; tests use this to tell a row that opens nothing.
    return rowOf(ready, index)->findChild<QPushButton *>(u"openSettings"_qs);
}

QString instructionOf(const UseReadyWindow &ready)
{
    return ready.window()->findChild<QLabel *>(u"instruction"_qs)->text();
}

// The wording expected while XDG_CURRENT_DESKTOP is GNOME, as initTestCase() sets it; other
// desktops get other words for the same block.
const QString OwnInstruction = u"開いたプロパティで「Permissions」を開き、所有者の「アクセス」を「作成と削除」にしてください。"_qs;
const QString FileManagerInstruction = u"開いたフォルダで、ドライブや共有をつなぐか、フォルダの今の場所を確かめてください。"_qs;
const QString OwnerInstruction = u"ほかのユーザーのフォルダは、持ち主か管理者に開けるようにしてもらってください。"_qs;
// Expected for a folder whose path is not absolute, in place of the file manager's or the
// properties' instruction.
const QString NowhereInstruction =
    u"場所をたどれないフォルダは、「Brindol」を起動し直してから、もう一度確かめてください。"_qs;
const QString SandboxInstruction =
    u"開いた設定の「組み込みの権限」の「ファイルシステム」に、「Brindol」が使えるフォルダが出ます。"
    u"そこでは変えられないので、flatpak override などで許可し、「Brindol」を起動し直してください。"_qs;

} // namespace

// Each test makes its own states and window. What the tests share is the recording desktop,
// emptied by init(), and the XDG_CURRENT_DESKTOP variable, which a test that changes it has to set
// back to GNOME.
class TestReadyReasons : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void rowSaysWhyAndButtonSaysWhere_data();
    void rowSaysWhyAndButtonSaysWhere();
    void aPathNotAbsoluteSaysWhyAndOpensNothing_data();
    void aPathNotAbsoluteSaysWhyAndOpensNothing();
    void instructionSaysEachPlaceOnce();
    void instructionFollowsTheFileManagerThatWouldAnswer();
    void aNewReasonChangesTheRowInPlace_data();
    void aNewReasonChangesTheRowInPlace();
    void aGrantedRowSaysNoReason();
    void beforeAReasonIsKnownTheSettingsPageIsOffered();
};

void TestReadyReasons::initTestCase()
{
    // The instruction for the properties depends on this variable, so it is fixed before the first
    // window is made; otherwise the expected text would vary with the desktop the tests run on.
    qputenv("XDG_CURRENT_DESKTOP", "GNOME");
}

void TestReadyReasons::init()
{
    // Runs before each test and each data row, so the comparisons with a whole list see just the
    // presses of that row.
    desktop().settingsOpened.clear();
    desktop().placesOpened.clear();
}

void TestReadyReasons::rowSaysWhyAndButtonSaysWhere_data()
{
    QTest::addColumn<AccessBlock>("block");
    QTest::addColumn<QString>("named");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("button"); // empty: no button
    QTest::addColumn<QString>("instruction");

    QTest::newRow("own") << AccessBlock::OwnPermissions << QString() << u"フォルダのアクセス権で閉じています"_qs
                         << u"プロパティを開く"_qs << OwnInstruction;
    // The name is expected between U+2068 and U+2069, which keep its writing direction from
    // reordering the words around it. This block is the one here that leaves the row without a
    // button.
    QTest::newRow("another user's") << AccessBlock::OtherOwner << u"root"_qs
                                    << u"持ち主は「\u2068root\u2069」です。持ち主か管理者の許可が要ります"_qs << QString()
                                    << OwnerInstruction;
    QTest::newRow("drive not connected") << AccessBlock::DriveAbsent << u"USBメモリ"_qs << u"「\u2068USBメモリ\u2069」がつながっていません"_qs
                                         << u"場所を開く"_qs << FileManagerInstruction;
    QTest::newRow("drive silent") << AccessBlock::DriveSilent << u"DISK"_qs << u"「\u2068DISK\u2069」が応答しません"_qs
                                  << u"場所を開く"_qs << FileManagerInstruction;
    // The same block as the row above but with no name: the sentence then speaks of the disk in
    // general instead of showing empty quotes.
    QTest::newRow("the system's disk silent") << AccessBlock::DriveSilent << QString() << u"ディスクが応答しません"_qs
                                              << u"場所を開く"_qs << FileManagerInstruction;
    QTest::newRow("not found") << AccessBlock::NotFound << QString() << u"この場所にフォルダがありません"_qs
                               << u"場所を開く"_qs << FileManagerInstruction;
    QTest::newRow("not a folder") << AccessBlock::NotAFolder << QString() << u"フォルダではありません"_qs
                                  << u"場所を開く"_qs << FileManagerInstruction;
    QTest::newRow("outside the sandbox") << AccessBlock::OutsideSandbox << u"org.example.Brindol"_qs
                                         << u"サンドボックスの外にあります"_qs << u"設定を開く"_qs << SandboxInstruction;
    QTest::newRow("unknown") << AccessBlock::Unknown << QString() << u"開けない理由が分かりません"_qs << u"場所を開く"_qs
                             << FileManagerInstruction;
}

void TestReadyReasons::rowSaysWhyAndButtonSaysWhere()
{
    QFETCH(AccessBlock, block);
    QFETCH(QString, named);
    QFETCH(QString, reason);
    QFETCH(QString, button);
    QFETCH(QString, instruction);
    const AccessReason told = reasonOf(block, named);
    auto ready = makeWindow(std::make_shared<States>(States{{false}, {told}}));
    // Building is enough here: texts, descriptions and clicks can be checked without putting a
    // window on the screen.
    ready->build();

    QCOMPARE(shownReason(*ready, 0), reason);
    // A screen reader reads the reason with the row.
    QCOMPARE(rowOf(*ready, 0)->accessibleDescription(), u"理由0。"_qs + reason);
    QCOMPARE(instructionOf(*ready), instruction);
    QPushButton *pressed = buttonOf(*ready, 0);
    if (button.isEmpty()) {
        QVERIFY(!pressed);
        // Where there is no button, a widget named "noPlace" is expected in the row instead.
        QVERIFY(rowOf(*ready, 0)->findChild<QWidget *>(u"noPlace"_qs));
        QVERIFY(desktop().placesOpened.isEmpty());
        return;
    }
    QVERIFY(pressed);
    QCOMPARE(pressed->text(), button);
    pressed->click();
    // The whole reason has to reach the desktop, path and nearest existing folder included, not
    // just its block.
    QCOMPARE(desktop().placesOpened, QList<AccessReason>{told});
    QVERIFY(desktop().settingsOpened.isEmpty());
}

// A folder named relative to a working folder that is gone, or by an
// empty path: its row says why, with no button (no folder to show, and
// not the settings page), and the instruction says what the user can do.
void TestReadyReasons::aPathNotAbsoluteSaysWhyAndOpensNothing_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<AccessBlock>("block");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("instruction");
    QTest::newRow("not found, relative") << QByteArray("tmp") << AccessBlock::NotFound
                                         << u"この場所にフォルダがありません"_qs << NowhereInstruction;
    QTest::newRow("not found, below a relative folder") << QByteArray("etc/kelo-nothing") << AccessBlock::NotFound
                                                        << u"この場所にフォルダがありません"_qs << NowhereInstruction;
    QTest::newRow("not found, empty") << QByteArray() << AccessBlock::NotFound << u"この場所にフォルダがありません"_qs
                                      << NowhereInstruction;
    // With an absolute path this block has a button and OwnInstruction; the relative path alone
    // takes the button away and changes the instruction.
    QTest::newRow("own, relative") << QByteArray("../閉じた") << AccessBlock::OwnPermissions
                                   << u"フォルダのアクセス権で閉じています"_qs << NowhereInstruction;
    // Another user's folder keeps its usual instruction even with a relative path, as asking the
    // owner doesn't depend on finding the place.
    QTest::newRow("another user's, relative") << QByteArray("../aiko") << AccessBlock::OtherOwner
                                              << u"持ち主は「\u2068aiko\u2069」です。持ち主か管理者の許可が要ります"_qs << OwnerInstruction;
}

void TestReadyReasons::aPathNotAbsoluteSaysWhyAndOpensNothing()
{
    QFETCH(QByteArray, path);
    QFETCH(AccessBlock, block);
    QFETCH(QString, reason);
    QFETCH(QString, instruction);
    AccessReason told = reasonOf(block, block == AccessBlock::OtherOwner ? u"aiko"_qs : QString());
    // Replaces the absolute path reasonOf() filled in. The nearest existing folder is cleared too,
    // so the reason holds no absolute folder that could be opened instead.
    told.path = path;
    told.nearestExisting.clear();
    auto ready = makeWindow(std::make_shared<States>(States{{false}, {told}}));
    ready->show();
    QCOMPARE(shownReason(*ready, 0), reason);
    QVERIFY(!buttonOf(*ready, 0));
    QVERIFY(rowOf(*ready, 0)->findChild<QWidget *>(u"noPlace"_qs));
    QCOMPARE(instructionOf(*ready), instruction);
    QVERIFY(desktop().placesOpened.isEmpty());
    QVERIFY(desktop().settingsOpened.isEmpty());
}

void TestReadyReasons::instructionSaysEachPlaceOnce()
{
    // Two folders share a block, one has another owner, and the last item is made plain below. Its
    // empty reason only keeps the lists the same length, since a plain item has no callback to
    // read it.
    const Shared states = std::make_shared<States>(States{
        {false, false, false, false},
        {reasonOf(AccessBlock::OwnPermissions), reasonOf(AccessBlock::OwnPermissions),
         reasonOf(AccessBlock::OtherOwner, u"root"_qs), std::nullopt}});
    auto ready = makeWindow(states, 1);
    ready->show();
    const QString settings = platform::settingsPageInstruction(u"Brindol"_qs);
    // Four rows give three instructions: the two closed folders share one, and the plain item adds
    // the settings page's.
    QCOMPARE(instructionOf(*ready), OwnInstruction + OwnerInstruction + settings);
    // The item that isn't a folder opens the settings page as before.
    QCOMPARE(buttonOf(*ready, 3)->text(), u"設定を開く"_qs);
    buttonOf(*ready, 3)->click();
    QCOMPARE(desktop().settingsOpened, QList<QUrl>{QUrl(u"https://example.invalid/3"_qs)});
    QVERIFY(desktop().placesOpened.isEmpty());

    // Granting items 2 and 3 takes their instructions away. The two rows left have the same block,
    // so a single sentence remains; it becomes two once item 1 changes its block.
    states->granted = {false, false, true, true};
    QTRY_COMPARE(instructionOf(*ready), OwnInstruction);
    states->reasons[1] = reasonOf(AccessBlock::NotFound);
    QTRY_COMPARE(instructionOf(*ready), OwnInstruction + FileManagerInstruction);
}

// The words for the properties are those of the file manager that would
// answer; when another one would (here: the desktop named changes), the
// next tick changes the instruction alone, in place.
void TestReadyReasons::instructionFollowsTheFileManagerThatWouldAnswer()
{
    // Set before the window is made, so that its first instruction is already the one for this
    // desktop.
    qputenv("XDG_CURRENT_DESKTOP", "XFCE");
    const Shared states = std::make_shared<States>(States{{false}, {reasonOf(AccessBlock::OwnPermissions)}});
    auto ready = makeWindow(states);
    ready->show();
    const QString thunar = u"開いたプロパティの「アクセス権」で、所有者の「アクセス権(A)」を「読込と書込」にしてください。"
                           u"「再帰的に変更しますか?」と聞かれたら、「いいえ(N)」でかまいません。"_qs;
    const QString caja = u"開いたプロパティの「アクセス権」で、所有者の「フォルダーのアクセス権」を「作成と削除」にしてください。"_qs;
    QCOMPARE(instructionOf(*ready), thunar);
    // A QPointer turns null when its object is deleted, so a row that was rebuilt instead of
    // changed is caught without touching a dangling pointer.
    const QPointer<QWidget> row = rowOf(*ready, 0);
    const QPointer<QPushButton> button = buttonOf(*ready, 0);
    const QPointer<QLabel> instruction = ready->window()->findChild<QLabel *>(u"instruction"_qs);
    const QString reason = shownReason(*ready, 0);

    qputenv("XDG_CURRENT_DESKTOP", "MATE");
    QTRY_COMPARE(instructionOf(*ready), caja);
    // Set back before the checks below, because a failed check leaves the function at once and the
    // later tests expect GNOME. The last comparison also uses it as a second change to follow.
    qputenv("XDG_CURRENT_DESKTOP", "GNOME");
    QVERIFY(row && button && instruction);
    QCOMPARE(rowOf(*ready, 0), row.data());
    QCOMPARE(buttonOf(*ready, 0), button.data());
    QCOMPARE(ready->window()->findChild<QLabel *>(u"instruction"_qs), instruction.data());
    QCOMPARE(shownReason(*ready, 0), reason);
    QTRY_COMPARE(instructionOf(*ready), OwnInstruction);
}

void TestReadyReasons::aNewReasonChangesTheRowInPlace_data()
{
    QTest::addColumn<AccessBlock>("from");
    QTest::addColumn<AccessBlock>("to");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("button"); // empty: no button
    // True where both reasons have a button: the same object stays, even if its text changes.
    // False where the button goes away or a new one comes.
    QTest::addColumn<bool>("sameButton");

    QTest::newRow("drive taken out") << AccessBlock::DriveSilent << AccessBlock::DriveAbsent
                                     << u"「\u2068DISK\u2069」がつながっていません"_qs << u"場所を開く"_qs << true;
    QTest::newRow("moved back, closed") << AccessBlock::NotFound << AccessBlock::OwnPermissions
                                        << u"フォルダのアクセス権で閉じています"_qs << u"プロパティを開く"_qs << true;
    QTest::newRow("given to another user") << AccessBlock::OwnPermissions << AccessBlock::OtherOwner
                                           << u"持ち主は「\u2068DISK\u2069」です。持ち主か管理者の許可が要ります"_qs << QString()
                                           << false;
    QTest::newRow("given back") << AccessBlock::OtherOwner << AccessBlock::OwnPermissions
                                << u"フォルダのアクセス権で閉じています"_qs << u"プロパティを開く"_qs << false;
}

void TestReadyReasons::aNewReasonChangesTheRowInPlace()
{
    QFETCH(AccessBlock, from);
    QFETCH(AccessBlock, to);
    QFETCH(QString, reason);
    QFETCH(QString, button);
    QFETCH(bool, sameButton);
    // Row 0 changes its reason; row 1 keeps its own and shows whether a change reaches further
    // than it should.
    const Shared states = std::make_shared<States>(
        States{{false, false}, {reasonOf(from, u"DISK"_qs), reasonOf(AccessBlock::NotFound)}});
    auto ready = makeWindow(states);
    ready->show();
    const QPointer<QLabel> label = rowOf(*ready, 0)->findChild<QLabel *>(u"reason"_qs);
    const QPointer<QPushButton> before = buttonOf(*ready, 0);
    const QPointer<QPushButton> other = buttonOf(*ready, 1);
    QVERIFY(label);

    states->reasons[0] = reasonOf(to, u"DISK"_qs);
    QTRY_COMPARE(shownReason(*ready, 0), reason);
    QCOMPARE(rowOf(*ready, 0)->findChild<QLabel *>(u"reason"_qs), label.data());
    QPushButton *after = buttonOf(*ready, 0);
    QCOMPARE(after ? after->text() : QString(), button);
    // In "given back" there was no button before, so the left side is false without comparing. In
    // "given to another user" there is none after, so it is false as well.
    QCOMPARE(before && before == after, sameButton);
    // The other row is left as it was.
    QCOMPARE(buttonOf(*ready, 1), other.data());
    QCOMPARE(shownReason(*ready, 1), u"この場所にフォルダがありません"_qs);

    // A reason not known for a moment leaves the one shown, tick after
    // tick (each tick asks both rows).
    states->reasons[0].reset();
    const int asked = states->reasonsAsked;
    // Two rows are asked in each tick, so six more questions mean about three ticks in which the
    // reason stayed unknown.
    QTRY_VERIFY(states->reasonsAsked >= asked + 6);
    QCOMPARE(shownReason(*ready, 0), reason);
    // The press opens what the button says.
    if (after) {
        after->click();
        // The reason is unknown at this moment, so the press must use the last one that was told,
        // the one still on the row.
        QCOMPARE(desktop().placesOpened, QList<AccessReason>{reasonOf(to, u"DISK"_qs)});
        QVERIFY(desktop().settingsOpened.isEmpty());
    }
}

void TestReadyReasons::aGrantedRowSaysNoReason()
{
    const Shared states = std::make_shared<States>(
        States{{false, false}, {reasonOf(AccessBlock::NotFound), reasonOf(AccessBlock::NotFound)}});
    auto ready = makeWindow(states);
    ready->show();
    states->granted[0] = true;
    states->reasons[0].reset();
    QTRY_COMPARE(shownReason(*ready, 0), QString());
    // The reason and the full stop that joined it are gone from the description, leaving the
    // item's own words.
    QCOMPARE(rowOf(*ready, 0)->accessibleDescription(), u"理由0"_qs);
    // Row 1 is still missing, so its instruction stays.
    QCOMPARE(instructionOf(*ready), FileManagerInstruction);

    // Missing again, for another reason: the row says the new one.
    states->reasons[0] = reasonOf(AccessBlock::DriveAbsent, u"USBメモリ"_qs);
    states->granted[0] = false;
    QTRY_COMPARE(shownReason(*ready, 0), u"「\u2068USBメモリ\u2069」がつながっていません"_qs);
    QCOMPARE(buttonOf(*ready, 0)->text(), u"場所を開く"_qs);
}

// A folder whose reason isn't known yet (the listing failed, asking why
// found it listable): its button says and does what an item without a
// reason does, until a reason comes.
void TestReadyReasons::beforeAReasonIsKnownTheSettingsPageIsOffered()
{
    // Unlike a plain item, this one has a reason callback; it just returns nothing so far.
    const Shared states = std::make_shared<States>(States{{false}, {std::nullopt}});
    auto ready = makeWindow(states);
    ready->show();
    QCOMPARE(shownReason(*ready, 0), QString());
    QCOMPARE(buttonOf(*ready, 0)->text(), u"設定を開く"_qs);
    QCOMPARE(instructionOf(*ready), platform::settingsPageInstruction(u"Brindol"_qs));
    buttonOf(*ready, 0)->click();
    QCOMPARE(desktop().settingsOpened, QList<QUrl>{QUrl(u"https://example.invalid/0"_qs)});
    QVERIFY(desktop().placesOpened.isEmpty());
    // A few ticks with nothing to change go by first.
    const int asked = states->reasonsAsked;
    // One row is asked once a tick, so this waits for about three ticks. The reason then arrives
    // in a window that has settled, not in its first moments.
    QTRY_VERIFY(states->reasonsAsked >= asked + 3);

    states->reasons[0] = reasonOf(AccessBlock::NotFound);
    QTRY_COMPARE(buttonOf(*ready, 0)->text(), u"場所を開く"_qs);
    // The row grew by the reason's line, and the window with it: the whole
    // row is there to read, with nothing to scroll, inside the window.
    const QLabel *reason = rowOf(*ready, 0)->findChild<QLabel *>(u"reason"_qs);
    QTRY_VERIFY(reason->isVisible());
    const QAbstractScrollArea *scroll = ready->window()->findChild<QAbstractScrollArea *>(u"itemScroll"_qs);
    QCOMPARE(scroll->verticalScrollBar()->maximum(), 0);
    QWidget *row = rowOf(*ready, 0);
    // A row squeezed below its size hint could cut off the new line and still leave nothing to
    // scroll, so its height is checked as well.
    QVERIFY(row->height() >= row->sizeHint().height());
    // The row's position is taken in the viewport's coordinates, as that is the part of the list
    // that can be seen.
    const QRect shown(row->mapTo(scroll->viewport(), QPoint(0, 0)), row->size());
    QVERIFY(scroll->viewport()->rect().contains(shown));
    QCOMPARE(instructionOf(*ready), FileManagerInstruction);
    buttonOf(*ready, 0)->click();
    // The earlier press stays in settingsOpened, so only the places are compared here.
    QCOMPARE(desktop().placesOpened, QList<AccessReason>{reasonOf(AccessBlock::NotFound)});
}

// The tests make widgets, so they need the application object this macro creates.
QTEST_MAIN(TestReadyReasons)
#include "tst_ready_reasons.moc"
