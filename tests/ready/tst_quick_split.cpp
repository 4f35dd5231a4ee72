// The launcher's Qt-free split against the full parser: whenever the quick
// split decides, it must decide exactly as parseArgument() does.
#include "KeloReady/Arguments.h"
#include "KeloReady/QuickSplit.h"

#include <QTest>

// Lets the verdict be stored as a column of the test table.
Q_DECLARE_METATYPE(QuickSplit::Verdict)

class TestQuickSplit : public QObject {
    Q_OBJECT

private slots:
    void decidesAsTheFullParser_data();
    void decidesAsTheFullParser();
};

void TestQuickSplit::decidesAsTheFullParser_data()
{
    using V = QuickSplit::Verdict;
    QTest::addColumn<QByteArray>("argument");
    QTest::addColumn<V>("verdict");

    QTest::newRow("ASCII label") << QByteArray("photos=/tmp/x") << V::Folder;
    QTest::newRow("several =") << QByteArray("a=b=c") << V::Folder;
    QTest::newRow("= at the start") << QByteArray("=/tmp/x") << V::Folder;
    QTest::newRow("= at the end") << QByteArray("label=") << V::Folder;
    QTest::newRow("= alone") << QByteArray("=") << V::Folder;
    QTest::newRow("==") << QByteArray("==") << V::Folder;
    QTest::newRow("empty") << QByteArray() << V::NoFolder;
    QTest::newRow("no =") << QByteArray("/tmp/x") << V::NoFolder;
    // Without any "=" byte there is nothing to join or split, so text that is not ASCII can still
    // be decided.
    QTest::newRow("no =, Japanese") << QByteArray("写真") << V::NoFolder;
    QTest::newRow("Japanese path after an ASCII label") << QByteArray("a=/tmp/写真") << V::Folder;
    QTest::newRow("Japanese label") << QByteArray("写真=/tmp/x") << V::Folder;
    QTest::newRow("katakana label") << QByteArray("ピクチャ=/tmp/x") << V::Folder;
    QTest::newRow("full-width label") << QByteArray("ＡＢ=/tmp/x") << V::Folder;
    // The full parser does split after a combining mark, but the quick split may leave that to it.
    // Undecided is a correct answer wherever the neighbours of the first "=" leave doubt.
    QTest::newRow("ideograph, then a mark before =") << QByteArray("写\u0301=/tmp/x") << V::Undecided;
    QTest::newRow("Japanese label, mark after =") << QByteArray("写真=\u0301/tmp/x") << V::Undecided;
    // Only what stands next to the "=" counts: the broken byte is one character further away.
    QTest::newRow("broken byte, then an ideograph") << QByteArray("\xff写=/tmp/x") << V::Folder;
    // Three bytes long like an ideograph, yet this sign joins the character after it. The first
    // "=" is then no separator, and the split belongs at the second one.
    QTest::newRow("three-byte prepended sign before =") << QByteArray("\u0d4e=/tmp/x=/y") << V::Undecided;
    QTest::newRow("Hangul label") << QByteArray("사진=/tmp/x") << V::Undecided;
    // 81 also ends a whole kana, as in E3 82 81, so the last byte before "=" does not prove a
    // complete character.
    QTest::newRow("broken sequence ending in a kana's tail") << QByteArray("\xe3\x81=/tmp/x") << V::Undecided;
    // Has the shape of a three-byte character but is an overlong form of U+003D, which UTF-8
    // forbids.
    QTest::newRow("overlong sequence before =") << QByteArray("\xe0\x80\xbd=/tmp/x") << V::Undecided;
    QTest::newRow("Japanese right after =") << QByteArray("a=写真") << V::Undecided;
    QTest::newRow("combining mark after the first =") << QByteArray("a=\u0301b=c") << V::Undecided;
    // The first "=" stands between "a" and "b" and settles the split. What is joined to the second
    // is just part of the path.
    QTest::newRow("combining mark after a later =") << QByteArray("a=b=\u0301c") << V::Folder;
    // A plain search for the "=" byte would report a folder here, where the full parser finds
    // none.
    QTest::newRow("only = joined with a mark") << QByteArray("a=\u0301b") << V::Undecided;
    QTest::newRow("zero-width joiner after =") << QByteArray("a=\u200db") << V::Undecided;
    QTest::newRow("prepended Arabic sign before =") << QByteArray("\u0600=b") << V::Undecided;
    QTest::newRow("regional indicator before =") << QByteArray("\U0001F1EF=b") << V::Undecided;
    QTest::newRow("spacing mark after =") << QByteArray("a=\u0903b") << V::Undecided;
    QTest::newRow("not UTF-8 before =") << QByteArray("\xff=/tmp/x") << V::Undecided;
    QTest::newRow("not UTF-8 after =") << QByteArray("a=\xff\xfe") << V::Undecided;
    QTest::newRow("= inside a broken sequence") << QByteArray("\xe3=/tmp/x") << V::Undecided;
    QTest::newRow("not UTF-8 away from =") << QByteArray("\xc0\xaf\xffx=/tmp/\xff") << V::Folder;
    // CR and LF are control characters that never form one character with "=", so both this row
    // and the next can be decided.
    QTest::newRow("CR before =") << QByteArray("a\r=b") << V::Folder;
    QTest::newRow("LF after =") << QByteArray("a=\nb") << V::Folder;
    QTest::newRow("spaces around =") << QByteArray(" = ") << V::Folder;
}

void TestQuickSplit::decidesAsTheFullParser()
{
    QFETCH(QByteArray, argument);
    // The view points into the bytes of argument, which must therefore outlive split. The pointer
    // comparison below relies on this too.
    const QuickSplit split = splitQuickly(std::string_view(argument.constData(), size_t(argument.size())));
    QTEST(split.verdict, "verdict");

    const std::optional<Folder> full = parseArgument(argument);
    switch (split.verdict) {
    case QuickSplit::Verdict::NoFolder:
        QVERIFY(!full);
        break;
    case QuickSplit::Verdict::Folder:
        // Returns on failure, so the next line never reads an empty optional.
        QVERIFY(full);
        QCOMPARE(QByteArray(split.path.data(), qsizetype(split.path.size())), full->path);
        // The path is the argument's own tail, as the launcher hands it to
        // the probe.
        QCOMPARE(split.path.data() + split.path.size(), argument.constData() + argument.size());
        break;
    case QuickSplit::Verdict::Undecided:
        break;
    }
}

QTEST_APPLESS_MAIN(TestQuickSplit)
#include "tst_quick_split.moc"
