/*
 * Checks a readiness item as a plain value: what it answers when built with only its texts and
 * grant check, and that a copy runs the same stateful callbacks as its original.
 */
#include "KeloReady/ReadyItem.h"

#include <QTest>

class TestReadyItem : public QObject {
    Q_OBJECT

private slots:
    void defaultsLeaveOutTheOptionalParts();
    void copiesShareTheirCallbacks();
};

void TestReadyItem::defaultsLeaveOutTheOptionalParts()
{
    const ReadyItem item(u"n"_qs, u"w"_qs, u"u"_qs, [] { return true; });
    QVERIFY(!item.hasAskOnce());
    QVERIFY(!item.recommended());
    QVERIFY(!item.tellsWhyMissing());
    // With no reason callback the result is an empty optional, so callers must test it before
    // reading a block.
    QVERIFY(!item.whyMissing());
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
    // The calls alternate over one flip: true, false, true. With a flip of its own, the copy's
    // first call would return true and the next comparison would fail.
    QCOMPARE(original.isGranted(), true);
    QCOMPARE(copy.isGranted(), false);
    QCOMPARE(original.isGranted(), true);
    copy.askOnce();
    original.askOnce();
    QCOMPARE(askCount, 2);
    QCOMPARE(copy.name(), original.name());
    QCOMPARE(copy.why(), original.why());
    QCOMPARE(copy.settingsURL(), original.settingsURL());

    // The reason too: one callback, with its state, for both.
    int reasonsAsked = 0;
    const ReadyItem folder(u"n"_qs, u"w"_qs, u"u"_qs, [] { return false; }, {}, false, [&reasonsAsked] {
        platform::AccessReason reason;
        reason.block = ++reasonsAsked == 1 ? platform::AccessBlock::NotFound : platform::AccessBlock::DriveAbsent;
        return std::optional(reason);
    });
    const ReadyItem folderCopy = folder;
    // This must answer without running the callback: a call here would raise the count to 1, and
    // the next line would get DriveAbsent.
    QVERIFY(folderCopy.tellsWhyMissing());
    QCOMPARE(int(folder.whyMissing()->block), int(platform::AccessBlock::NotFound));
    QCOMPARE(int(folderCopy.whyMissing()->block), int(platform::AccessBlock::DriveAbsent));
    QCOMPARE(reasonsAsked, 2);
}

// No application object is created, so these tests cannot rely on an event loop.
QTEST_APPLESS_MAIN(TestReadyItem)
#include "tst_ready_item.moc"
