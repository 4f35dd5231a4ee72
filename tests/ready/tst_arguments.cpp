/*
 * Checks how arguments of the form label=path are split, one at a time through parseArgument() and
 * as a whole vector through parseFolders(). Each row of the table gives raw bytes and says whether
 * they make a folder. The label is expected as decoded text, with U+FFFD for broken bytes, while
 * the path is expected byte for byte. An "=" separates only when it is a character of its own, and
 * the first such one splits.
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
    // The only "=" byte belongs to a joined character, so nothing separates and the argument is
    // refused.
    QTest::newRow("= with combining mark only") << QByteArray("a=\xCC\xB8" "b") << false << QString() << QByteArray();
    QTest::newRow("combining mark before = does not join")
        << QByteArray("e\xCC\x81=p") << true << u"e\u0301"_qs << QByteArray("p");
    QTest::newRow("invalid UTF-8 in path kept as bytes")
        << QByteArray("bad=/tmp/\xFF\xFE") << true << u"bad"_qs << QByteArray("/tmp/\xFF\xFE");
    // E3 opens a three-byte sequence that "=" cannot continue. The decoder gives one U+FFFD for it
    // and must not swallow the "=", while the broken tail of the path stays as it is.
    QTest::newRow("truncated sequence right before =")
        << QByteArray("l\xE3=/p\xE3\x81") << true << u"l\uFFFD"_qs << QByteArray("/p\xE3\x81");
    QTest::newRow("invalid byte, joined = and real =")
        << QByteArray("\xC0=\xCC\xB8=x") << true << u"\uFFFD=\u0338"_qs << QByteArray("x");
}

void TestArguments::parsesOneArgument()
{
    QFETCH(QByteArray, argument);
    QFETCH(bool, accepted);
    const std::optional<Folder> folder = parseArgument(argument);
    QCOMPARE(folder.has_value(), accepted);
    // Refused rows hold only fillers for label and path, and the empty optional must not be
    // dereferenced below.
    if (!accepted)
        return;
    QFETCH(QString, label);
    QFETCH(QByteArray, path);
    QCOMPARE(folder->label, label);
    QCOMPARE(folder->path, path);
}

void TestArguments::parsesTheArgumentVector()
{
    // The program's own path holds an "=" on purpose: parsed as an argument it would add a fourth
    // folder. The repeated "a=/x" must come out twice, in the order given.
    const char *argv[] = {"/opt/Kelo=Ready/KeloReady", "a=/x", "skipped", "b=/x", "a=/x"};
    const QList<Folder> folders = parseFolders(5, argv);
    const QList<Folder> expected = {{u"a"_qs, "/x"}, {u"b"_qs, "/x"}, {u"a"_qs, "/x"}};
    QCOMPARE(folders, expected);

    // The count sets the end, not the array, which still holds four more entries.
    QVERIFY(parseFolders(1, argv).isEmpty());
    QVERIFY(parseFolders(0, argv).isEmpty());
}

QTEST_APPLESS_MAIN(TestArguments)
#include "tst_arguments.moc"
