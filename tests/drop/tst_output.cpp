// handOffBytes: the bytes the host reads on stdout.
#include "KeloDrop/Finish.h"

#include <QTest>

namespace {

// QUrl parses this text as a URL, so %20 in it is an escape. QUrl::fromLocalFile() takes a plain
// path instead, where a percent sign stands for itself.
QUrl fileUrl(const char *encoded) { return QUrl(QString::fromLatin1(encoded)); }

} // namespace

// Each row of bytes_data() is one call of handOffBytes(). bytes() compares the whole result, so a
// missing separator or an extra one at the end fails too.
class TestOutput : public QObject {
    Q_OBJECT

private slots:
    void bytes_data()
    {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("nothing") << QList<QUrl>{} << QByteArray();
        QTest::newRow("one file") << QList<QUrl>{QUrl::fromLocalFile("/tmp/a.png")} << QByteArray("/tmp/a.png");
        // A NUL byte separates the paths: 10 + 1 + 10 + 1 + 11 = 33. The length is given because
        // QByteArray would otherwise stop at the first NUL. The order is that of the input, not
        // sorted.
        QTest::newRow("three in order")
            << QList<QUrl>{QUrl::fromLocalFile("/tmp/c.jpg"), QUrl::fromLocalFile("/tmp/a.png"),
                           QUrl::fromLocalFile("/tmp/b.webp")}
            << QByteArray("/tmp/c.jpg\0/tmp/a.png\0/tmp/b.webp", 33);
        QTest::newRow("duplicates kept")
            << QList<QUrl>{QUrl::fromLocalFile("/tmp/a.png"), QUrl::fromLocalFile("/tmp/a.png")}
            << QByteArray("/tmp/a.png\0/tmp/a.png", 21);
        QTest::newRow("folder") << QList<QUrl>{QUrl::fromLocalFile("/tmp/photos")} << QByteArray("/tmp/photos");
        QTest::newRow("folder URL with trailing slash") << QList<QUrl>{fileUrl("file:///tmp/photos/")}
                                                        << QByteArray("/tmp/photos");
        QTest::newRow("folder path with trailing slash") << QList<QUrl>{QUrl::fromLocalFile("/tmp/photos/")}
                                                         << QByteArray("/tmp/photos");
        // Root keeps its only slash, while /tmp/x// loses both: 10 + 1 + 1 + 1 + 6 = 19 bytes.
        QTest::newRow("root and trailing slashes after other items")
            << QList<QUrl>{QUrl::fromLocalFile("/tmp/a.png"), fileUrl("file:///"), fileUrl("file:///tmp/x//")}
            << QByteArray("/tmp/a.png\0/\0/tmp/x", 19);
        QTest::newRow("Japanese, spaces and newline")
            << QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/写真 フォルダ/夏の\n海 1.JPG"))}
            << QStringLiteral("/tmp/写真 フォルダ/夏の\n海 1.JPG").toUtf8();
        QTest::newRow("percent-encoded UTF-8") << QList<QUrl>{fileUrl("file:///tmp/%E5%86%99%E7%9C%9F/a%20b.png")}
                                               << QStringLiteral("/tmp/写真/a b.png").toUtf8();
        // UTF-8 never contains the bytes FF or FE, so they must come out raw, neither replaced nor
        // left as escapes.
        QTest::newRow("name not valid UTF-8") << QList<QUrl>{fileUrl("file:///tmp/x/%FF%FE.png")}
                                              << QByteArray("/tmp/x/\xff\xfe.png");
        QTest::newRow("literal percent sign") << QList<QUrl>{QUrl::fromLocalFile("/tmp/100%.png")}
                                              << QByteArray("/tmp/100%.png");
        // In URL text these two would begin a fragment and a query; here they belong to the file
        // name.
        QTest::newRow("hash and question mark") << QList<QUrl>{QUrl::fromLocalFile("/tmp/#1?.png")}
                                                << QByteArray("/tmp/#1?.png");
    }

    void bytes()
    {
        QFETCH(QList<QUrl>, urls);
        QFETCH(QByteArray, expected);
        QCOMPARE(handOffBytes(urls), expected);
    }
};

QTEST_GUILESS_MAIN(TestOutput)
#include "tst_output.moc"
