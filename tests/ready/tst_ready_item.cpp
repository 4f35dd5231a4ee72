#include "KeloReady/ReadyItem.h"

#include <QTest>

class TestReadyItem : public QObject {
    Q_OBJECT

private slots:
    void defaultsLeaveOutTheOptionalParts();
    void copiesShareTheirCallbacks();
    void recommendedIsPerCopy();
};

void TestReadyItem::defaultsLeaveOutTheOptionalParts()
{
    const ReadyItem item(u"n"_qs, u"w"_qs, u"u"_qs, [] { return true; });
    QVERIFY(!item.hasAskOnce());
    QVERIFY(!item.recommended());
    item.askOnce(); // absent: nothing to do, and nothing breaks
    QVERIFY(item.isGranted());
}

void TestReadyItem::copiesShareTheirCallbacks()
{
    // A callback with state of its own: each call flips the answer.
    int askCount = 0;
    ReadyItem original(u"n"_qs, u"w"_qs, u"u"_qs, [flip = false]() mutable { return flip = !flip; },
                       [&askCount] { ++askCount; });
    const ReadyItem copy = original;
    QCOMPARE(original.isGranted(), true);
    QCOMPARE(copy.isGranted(), false);
    QCOMPARE(original.isGranted(), true);
    copy.askOnce();
    original.askOnce();
    QCOMPARE(askCount, 2);
    QCOMPARE(copy.name(), original.name());
    QCOMPARE(copy.why(), original.why());
    QCOMPARE(copy.settingsURL(), original.settingsURL());
}

void TestReadyItem::recommendedIsPerCopy()
{
    const ReadyItem original(u"n"_qs, u"w"_qs, u"u"_qs, [] { return false; });
    ReadyItem copy = original;
    copy.setRecommended(true);
    QVERIFY(copy.recommended());
    QVERIFY(!original.recommended());
}

QTEST_APPLESS_MAIN(TestReadyItem)
#include "tst_ready_item.moc"
