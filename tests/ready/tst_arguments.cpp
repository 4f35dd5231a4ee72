/*
 * Checks how arguments of the form label=path are split into folders. A table gives the raw bytes
 * of one argument, whether it is accepted, and the label and path expected; parsesOneArgument()
 * runs once for each row. The label is compared as decoded text and the path as untouched bytes,
 * so the rows dwell on where the two meet: an "=" joined to a neighbouring mark, or bytes that are
 * not UTF-8. A last test passes a whole argument vector and checks order, repeats and the skipped
 * program name.
 */
#include "KeloReady/Arguments.h"

#include <QTest>

class TestArguments : public QObject {
    Q_OBJECT

private slots:
    void parsesOneArgument_data();
    void parsesOneArgument();
    void parsesTheArgumentVector();
};

void TestArguments::parsesOneArgument_data()
{
    QTest::addColumn<QByteArray>("argument");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QByteArray>("path");

    QTest::newRow("plain") << QByteArray("写真=/home/u/写真") << true << u"写真"_qs << QByteArray("/home/u/写真");
    QTest::newRow("no equals sign") << QByteArray("/tmp/a") << false << QString() << QByteArray();
    QTest::newRow("empty argument") << QByteArray("") << false << QString() << QByteArray();
    // An empty label is no reason to refuse, nor is an empty path in the next rows; only a missing
    // separator is.
    QTest::newRow("starts with =") << QByteArray("=/tmp/a") << true << QString() << QByteArray("/tmp/a");
    QTest::newRow("ends with =") << QByteArray("label=") << true << u"label"_qs << QByteArray();
    QTest::newRow("only =") << QByteArray("=") << true << QString() << QByteArray();
    QTest::newRow("second = stays in path") << QByteArray("a=b=c") << true << u"a"_qs << QByteArray("b=c");
    QTest::newRow("spaces kept") << QByteArray(" a b = /t mp/ ") << true << u" a b "_qs << QByteArray(" /t mp/ ");
    QTest::newRow("quotes and tilde kept") << QByteArray("\"q\"=~/x") << true << u"\"q\""_qs << QByteArray("~/x");
    QTest::newRow("path not resolved") << QByteArray("x=./a/../b//") << true << u"x"_qs << QByteArray("./a/../b//");
    // U+0338 COMBINING LONG SOLIDUS OVERLAY joins the "=" into one character.
    QTest::newRow("= with combining mark is no separator")
        << QByteArray("a=\xCC\xB8" "b=c") << true << u"a=\u0338b"_qs << QByteArray("c");
    // The literal is split because "b" is a hex digit and would be read as part of the escape
    // before it. With no second "=" to fall back on, the argument is refused.
    QTest::newRow("= with combining mark only") << QByteArray("a=\xCC\xB8" "b") << false << QString() << QByteArray();
    // The mark belongs to the "e" before it, so the "=" still stands as a character of its own.
    QTest::newRow("combining mark before = does not join")
        << QByteArray("e\xCC\x81=p") << true << u"e\u0301"_qs << QByteArray("p");
    QTest::newRow("invalid UTF-8 in path kept as bytes")
        << QByteArray("bad=/tmp/\xFF\xFE") << true << u"bad"_qs << QByteArray("/tmp/\xFF\xFE");
    // E3 opens a sequence of three bytes, but the "=" after it must not be swallowed as its
    // second. The label shows the loss as U+FFFD, while the path keeps its broken bytes.
    QTest::newRow("truncated sequence right before =")
        << QByteArray("l\xE3=/p\xE3\x81") << true << u"l\uFFFD"_qs << QByteArray("/p\xE3\x81");
    // The separator is at index 3 of the decoded text but at byte 4, since U+0338 takes two bytes.
    // An index into the text can't be used to cut the bytes.
    QTest::newRow("invalid byte, joined = and real =")
        << QByteArray("\xC0=\xCC\xB8=x") << true << u"\uFFFD=\u0338"_qs << QByteArray("x");
    // Where the "=" stands beside characters that are not ASCII: a label
    // or a path in Japanese, marks and joiners on either side, bytes that
    // are not UTF-8, and control characters.
    QTest::newRow("= alone, twice") << QByteArray("==") << true << QString() << QByteArray("=");
    QTest::newRow("no =, Japanese") << QByteArray("写真") << false << QString() << QByteArray();
    QTest::newRow("Japanese path after an ASCII label")
        << QByteArray("a=/tmp/写真") << true << u"a"_qs << QByteArray("/tmp/写真");
    QTest::newRow("Japanese right after =") << QByteArray("a=写真") << true << u"a"_qs << QByteArray("写真");
    QTest::newRow("katakana label") << QByteArray("ピクチャ=/tmp/x") << true << u"ピクチャ"_qs << QByteArray("/tmp/x");
    QTest::newRow("full-width label") << QByteArray("ＡＢ=/tmp/x") << true << u"ＡＢ"_qs << QByteArray("/tmp/x");
    QTest::newRow("Hangul label") << QByteArray("사진=/tmp/x") << true << u"사진"_qs << QByteArray("/tmp/x");
    QTest::newRow("ideograph, then a mark before =")
        << QByteArray("写\u0301=/tmp/x") << true << u"写\u0301"_qs << QByteArray("/tmp/x");
    QTest::newRow("Japanese label, mark after =") << QByteArray("写真=\u0301/tmp/x") << false << QString() << QByteArray();
    // The first "=" has already split the argument, so what joins a later one doesn't matter.
    QTest::newRow("combining mark after a later =")
        << QByteArray("a=b=\u0301c") << true << u"a"_qs << QByteArray("b=\u0301c");
    QTest::newRow("zero-width joiner after =") << QByteArray("a=\u200db") << false << QString() << QByteArray();
    QTest::newRow("spacing mark after =") << QByteArray("a=\u0903b") << false << QString() << QByteArray();
    // This sign joins the character after it, so here the "=" is bound from the left.
    QTest::newRow("prepended Arabic sign before =") << QByteArray("\u0600=b") << false << QString() << QByteArray();
    QTest::newRow("regional indicator before =")
        << QByteArray("\U0001F1EF=b") << true << u"\U0001F1EF"_qs << QByteArray("b");
    QTest::newRow("broken byte, then an ideograph")
        << QByteArray("\xff写=/tmp/x") << true << u"\uFFFD写"_qs << QByteArray("/tmp/x");
    QTest::newRow("broken sequence ending in a kana's tail")
        << QByteArray("\xe3\x81=/tmp/x") << true << u"\uFFFD\uFFFD"_qs << QByteArray("/tmp/x");
    // E0 80 BD is an overlong spelling of "=" itself (0x3D). It must not separate; each byte turns
    // into U+FFFD and the real "=" splits.
    QTest::newRow("overlong sequence before =")
        << QByteArray("\xe0\x80\xbd=/tmp/x") << true << u"\uFFFD\uFFFD\uFFFD"_qs << QByteArray("/tmp/x");
    QTest::newRow("not UTF-8 before =") << QByteArray("\xff=/tmp/x") << true << u"\uFFFD"_qs << QByteArray("/tmp/x");
    QTest::newRow("= inside a broken sequence")
        << QByteArray("\xe3=/tmp/x") << true << u"\uFFFD"_qs << QByteArray("/tmp/x");
    QTest::newRow("not UTF-8 away from =")
        << QByteArray("\xc0\xaf\xffx=/tmp/\xff") << true << u"\uFFFD\uFFFD\uFFFDx"_qs << QByteArray("/tmp/\xff");
    // Control characters join nothing, so an "=" beside CR or LF still separates.
    QTest::newRow("CR before =") << QByteArray("a\r=b") << true << u"a\r"_qs << QByteArray("b");
    QTest::newRow("LF after =") << QByteArray("a=\nb") << true << u"a"_qs << QByteArray("\nb");
}

void TestArguments::parsesOneArgument()
{
    QFETCH(QByteArray, argument);
    QFETCH(bool, accepted);
    const std::optional<Folder> folder = parseArgument(argument);
    QCOMPARE(folder.has_value(), accepted);
    // A refused argument has no folder to look into, and its label and path columns are mere
    // fillers.
    if (!accepted)
        return;
    QFETCH(QString, label);
    QFETCH(QByteArray, path);
    QCOMPARE(folder->label, label);
    QCOMPARE(folder->path, path);
}

void TestArguments::parsesTheArgumentVector()
{
    // The program's path holds an "=" and would yield a fourth folder if it were parsed. "skipped"
    // is dropped without ending the list, and the repeated "a=/x" is kept in its place.
    const char *argv[] = {"/opt/Kelo=Ready/KeloReady", "a=/x", "skipped", "b=/x", "a=/x"};
    const QList<Folder> folders = parseFolders(5, argv);
    const QList<Folder> expected = {{u"a"_qs, "/x"}, {u"b"_qs, "/x"}, {u"a"_qs, "/x"}};
    QCOMPARE(folders, expected);

    // The array still holds all five entries, so the count alone must set the end; a count of 0
    // lacks even the program name.
    QVERIFY(parseFolders(1, argv).isEmpty());
    QVERIFY(parseFolders(0, argv).isEmpty());
}

QTEST_APPLESS_MAIN(TestArguments)
#include "tst_arguments.moc"
