// What the readiness content shows of its items, and what a new answer of
// the items changes of that: only those rows, and the count only when it
// changed, are shown anew.
#include "KeloReady/ShownStates.h"

#include <QTest>

using platform::AccessBlock;
using platform::AccessPlace;

// Q_DECLARE_METATYPE has to stand at global scope, outside the unnamed namespace below. It makes
// the type known to QVariant, through which the places column hands its lists to QFETCH.
Q_DECLARE_METATYPE(platform::AccessPlace)

namespace {

// One letter an item: 'y' granted, 'n' missing.
QList<bool> grants(const QString &letters)
{
    QList<bool> granted;
    for (const QChar letter : letters)
        granted.append(letter == u'y');
    return granted;
}

// One letter an item: '.' not known, 'p' closed by its own permissions,
// 'f' not found, 'o' another user's, 's' outside the sandbox.
ShownStates::Reasons reasons(const QString &letters)
{
    ShownStates::Reasons reasons;
    for (const QChar letter : letters) {
        // Stays empty for '.', and is appended all the same, so that entry i always belongs to
        // letter i.
        std::optional<platform::AccessReason> reason;
        if (letter != u'.') {
            reason.emplace();
            // An absolute path: a folder whose place can be shown.
            reason->path = "/home/me/写真";
            // Letters other than 'p', 'f' and 'o' end in the last branch, so a mistyped letter in
            // a row counts as 's'.
            reason->block = letter == u'p'   ? AccessBlock::OwnPermissions
                            : letter == u'f' ? AccessBlock::NotFound
                            : letter == u'o' ? AccessBlock::OtherOwner
                                             : AccessBlock::OutsideSandbox;
        }
        reasons.append(reason);
    }
    return reasons;
}

// The reasons shown, item by item, in the letters above.
QString shownReasons(const ShownStates &states)
{
    QString letters;
    for (qsizetype i = 0; i < states.count(); ++i) {
        const std::optional<platform::AccessReason> reason = states.shownReason(i);
        // The reverse of reasons(), but read through shownReason(): a granted item gives '.' even
        // when a reason is held for it.
        letters += !reason                                   ? u'.'
                   : reason->block == AccessBlock::OwnPermissions ? u'p'
                   : reason->block == AccessBlock::NotFound       ? u'f'
                   : reason->block == AccessBlock::OtherOwner     ? u'o'
                                                                  : u's';
    }
    return letters;
}

// QCOMPARE wants the same type on both sides, and qsizetype is not qlonglong on every platform.
// The indexes are therefore converted to the element type of the columns.
QList<qlonglong> indexes(const QList<qsizetype> &list)
{
    return {list.begin(), list.end()};
}

} // namespace

// Qt Test calls each _data slot first, then runs the slot of the same name once for every row it
// made.
class TestShownStates : public QObject {
    Q_OBJECT

private slots:
    void takeChangesOnlyWhatDiffers_data();
    void takeChangesOnlyWhatDiffers();
    void openedSaysEachPlaceOfTheMissingOnce_data();
    void openedSaysEachPlaceOfTheMissingOnce();
};

// The values of a row follow the order of the columns, and the test fetches them by column name
// and type; a change here has to be made in both places.
void TestShownStates::takeChangesOnlyWhatDiffers_data()
{
    QTest::addColumn<QString>("grantedBefore");
    QTest::addColumn<QString>("reasonsBefore");
    QTest::addColumn<QString>("granted");
    QTest::addColumn<QString>("reasons");
    QTest::addColumn<QList<qlonglong>>("grantsChanged");
    QTest::addColumn<QList<qlonglong>>("reasonsChanged");
    QTest::addColumn<qsizetype>("grantedCount");
    QTest::addColumn<QString>("shown");

    QTest::newRow("the same answers") << "nn" << ".f" << "nn" << ".f" << QList<qlonglong>{} << QList<qlonglong>{}
                                      << qsizetype(0) << ".f";
    // The empty reasons leave "ff." held. Item 1 no longer shows its 'f' because it is granted
    // now, which counts as a change of grants and not of reasons.
    QTest::newRow("one granted") << "nnn" << "ff." << "nyn" << "" << QList<qlonglong>{1} << QList<qlonglong>{}
                                 << qsizetype(1) << "f..";
    // The count stays 1 while both rows change, so an equal count does not mean equal grants.
    QTest::newRow("one taken back, another granted") << "yn" << ".." << "ny" << "" << QList<qlonglong>{0, 1}
                                                     << QList<qlonglong>{} << qsizetype(1) << "..";
    QTest::newRow("a new reason") << "nn" << "p." << "nn" << "f." << QList<qlonglong>{} << QList<qlonglong>{0}
                                  << qsizetype(0) << "f.";
    QTest::newRow("a reason not known leaves the one shown") << "nn" << "pf" << "nn" << ".." << QList<qlonglong>{}
                                                             << QList<qlonglong>{} << qsizetype(0) << "pf";
    // Index 0 is reported although "..", what is shown, stays the same: reasons are compared as
    // held, not as shown.
    QTest::newRow("a granted item's reason kept, not shown") << "yn" << ".." << "yn" << "o." << QList<qlonglong>{}
                                                             << QList<qlonglong>{0} << qsizetype(1) << "..";
    QTest::newRow("taken back with a reason") << "yn" << ".." << "nn" << "o." << QList<qlonglong>{0}
                                              << QList<qlonglong>{0} << qsizetype(0) << "o.";
    // One grant for two items drops the whole answer, even the reasons "ff", whose length would
    // fit.
    QTest::newRow("a list of another length") << "nn" << ".." << "y" << "ff" << QList<qlonglong>{}
                                              << QList<qlonglong>{} << qsizetype(0) << "..";
}

void TestShownStates::takeChangesOnlyWhatDiffers()
{
    QFETCH(QString, grantedBefore);
    QFETCH(QString, reasonsBefore);
    QFETCH(QString, granted);
    QFETCH(QString, reasons);
    QFETCH(QList<qlonglong>, grantsChanged);
    QFETCH(QList<qlonglong>, reasonsChanged);
    QFETCH(qsizetype, grantedCount);
    QFETCH(QString, shown);

    // The local QString reasons, made by QFETCH, hides the helper of that name; hence the leading
    // colons.
    ShownStates states(grants(grantedBefore), ::reasons(reasonsBefore));
    const ShownStates::Changes changes = states.take(grants(granted), ::reasons(reasons));
    QCOMPARE(indexes(changes.grants), grantsChanged);
    QCOMPARE(indexes(changes.reasons), reasonsChanged);
    QCOMPARE(changes.any(), !grantsChanged.isEmpty() || !reasonsChanged.isEmpty());
    QCOMPARE(states.grantedCount(), grantedCount);
    QCOMPARE(shownReasons(states), shown);
    // An answer of another length must leave the old grants: after "y" for "nn", "nn" is still
    // expected.
    QCOMPARE(states.grants(), grants(granted.size() == grantedBefore.size() ? granted : grantedBefore));

    // The same answers again change nothing more.
    QVERIFY(!states.take(grants(granted), ::reasons(reasons)).any());
}

void TestShownStates::openedSaysEachPlaceOfTheMissingOnce_data()
{
    QTest::addColumn<QString>("granted");
    QTest::addColumn<QString>("reasons");
    QTest::addColumn<QList<AccessPlace>>("places");
    QTest::addColumn<bool>("settingsPage");

    // 'f' gives FileManager, 'p' FolderProperties, the second 'f' adds nothing, and 'o' gives
    // Nothing, which is listed like any other place.
    QTest::newRow("each once, in item order") << "nnnn" << "fpfo"
                                              << QList<AccessPlace>{AccessPlace::FileManager,
                                                                    AccessPlace::FolderProperties, AccessPlace::Nothing}
                                              << false;
    QTest::newRow("a missing item without a reason") << "nn" << "s." << QList<AccessPlace>{AccessPlace::ApplicationPermissions}
                                                     << true;
    // Only item 1 is missing and it has no reason, so no place is named, yet settingsPage is true.
    // The 'p' and 's' belong to granted items and add no place.
    QTest::newRow("granted items open nothing") << "yny" << "p.s" << QList<AccessPlace>{} << true;
    QTest::newRow("nothing missing") << "yy" << ".." << QList<AccessPlace>{} << false;
}

void TestShownStates::openedSaysEachPlaceOfTheMissingOnce()
{
    QFETCH(QString, granted);
    QFETCH(QString, reasons);
    QFETCH(QList<AccessPlace>, places);
    QFETCH(bool, settingsPage);

    const ShownStates states(grants(granted), ::reasons(reasons));
    const ShownStates::Opened opened = states.opened();
    QCOMPARE(opened.places, places);
    QCOMPARE(opened.settingsPage, settingsPage);
}

// Runs the tests without creating an application object, so what is tested here cannot rely on
// one.
QTEST_APPLESS_MAIN(TestShownStates)
#include "tst_shown_states.moc"
