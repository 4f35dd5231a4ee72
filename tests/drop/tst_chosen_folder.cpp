// The folder the desktop's chooser answers with, as the host reads it: the
// answer's file URI, percent-decoded byte for byte by the same hand-off as
// a drop, and nothing at all for a URI that names no local folder.
#include "KeloDrop/Filter.h"
#include "platform/linux/PortalAnswers.h"

#include <QTest>

#include <optional>

using platform::ChooserResponse;

// Feeds made-up chooser answers to platform::chooserResponse and checks whether each comes out as
// a chosen folder or as a cancellation; a separate pair of slots checks the parent window string.
// Qt Test runs each _data slot first, then its partner once per row, and QFETCH reads the row's
// columns by name. Paths are compared as bytes through pathBytes, so a name that is not valid
// UTF-8 must survive exactly. The declaration here makes the Kind enum known to QVariant, which
// the "kind" column needs.
Q_DECLARE_METATYPE(ChooserResponse::Kind)

class TestChosenFolder : public QObject {
    Q_OBJECT

private slots:
    void answerBecomesExactlyThePath_data()
    {
        QTest::addColumn<QString>("uri");
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("plain") << "file:///home/user/photos" << QByteArray("/home/user/photos");
        QTest::newRow("Japanese, as it comes") << "file:///home/user/%E5%86%99%E7%9C%9F"
                                              << QByteArray("/home/user/\xe5\x86\x99\xe7\x9c\x9f");
        // Unescaped characters must end as the same six bytes as the escaped row above, so both
        // spellings name one folder.
        QTest::newRow("Japanese, not escaped") << QStringLiteral("file:///home/user/写真")
                                               << QByteArray("/home/user/\xe5\x86\x99\xe7\x9c\x9f");
        // FF and FE never occur in UTF-8, so a plain UTF-8 decode would lose them. In the literal,
        // the n after \xfe is no hex digit and so ends the escape.
        QTest::newRow("bytes that are not UTF-8") << "file:///tmp/%FF%FEnot-utf8" << QByteArray("/tmp/\xff\xfenot-utf8");
        QTest::newRow("Latin-1 byte") << "file:///tmp/caf%E9" << QByteArray("/tmp/caf\xe9");
        QTest::newRow("space") << "file:///tmp/a%20b" << QByteArray("/tmp/a b");
        QTest::newRow("percent sign") << "file:///tmp/100%25" << QByteArray("/tmp/100%");
        // Escaped, these two belong to the name; written raw they start a fragment or a query, and
        // the URI is refused further down.
        QTest::newRow("escaped hash and question mark") << "file:///tmp/a%23b%3Fc" << QByteArray("/tmp/a#b?c");
        QTest::newRow("line feed in the name") << "file:///tmp/a%0Ab" << QByteArray("/tmp/a\nb");
        // The decoded slash acts as a separator, so the result names b inside a.
        QTest::newRow("escaped slash stays a slash") << "file:///tmp/a%2Fb" << QByteArray("/tmp/a/b");
        QTest::newRow("trailing slash") << "file:///tmp/photos/" << QByteArray("/tmp/photos");
        QTest::newRow("localhost") << "file://localhost/tmp/photos" << QByteArray("/tmp/photos");
        QTest::newRow("scheme in capitals") << "FILE:///tmp/photos" << QByteArray("/tmp/photos");
    }

    void answerBecomesExactlyThePath()
    {
        QFETCH(QString, uri);
        QFETCH(QByteArray, path);
        // Response 0 is the confirmed case, so the URI alone decides what comes out here.
        const ChooserResponse response = platform::chooserResponse(0, {{QStringLiteral("uris"), QStringList{uri}}});
        QCOMPARE(response.kind, ChooserResponse::Kind::Chosen);
        QCOMPARE(pathBytes(response.folder), path);
    }

    void uriOfNoLocalFolderIsNotHandedOver_data()
    {
        QTest::addColumn<QString>("uri");
        QTest::newRow("another machine") << "file://server/tmp/photos";
        QTest::newRow("web address") << "https://example.com/photos";
        QTest::newRow("network share") << "smb://server/share/photos";
        QTest::newRow("trash") << "trash:///photos";
        QTest::newRow("relative") << "file:photos";
        // A raw question mark ends the path, so photos exists in the URI but the whole is still
        // refused, not cut down to /tmp/photos.
        QTest::newRow("query") << "file:///tmp/photos?x=1";
        QTest::newRow("fragment") << "file:///tmp/photos#top";
        QTest::newRow("plain path, no URI") << "/tmp/photos";
        QTest::newRow("empty") << "";
        // zz is not a pair of hex digits; the whole URI is refused, with no attempt to keep the
        // sequence as literal text.
        QTest::newRow("bad escape") << "file:///tmp/a%zzb";
    }

    void uriOfNoLocalFolderIsNotHandedOver()
    {
        QFETCH(QString, uri);
        const ChooserResponse response = platform::chooserResponse(0, {{QStringLiteral("uris"), QStringList{uri}}});
        // Even a confirmed response counts as Cancelled when its URI names no local folder.
        QCOMPARE(response.kind, ChooserResponse::Kind::Cancelled);
        QVERIFY(!platform::localFolderUrl(uri));
    }

    // Which way the picker goes on the desktop chooser's Response.
    void responseDecidesTheWay_data()
    {
        // Streamed values must have exactly the column's type, hence 0u below: a plain 0 is an int
        // and Qt Test would stop on the mismatch.
        QTest::addColumn<uint>("response");
        QTest::addColumn<QVariantMap>("results");
        QTest::addColumn<ChooserResponse::Kind>("kind");
        const QVariantMap one{{QStringLiteral("uris"), QStringList{QStringLiteral("file:///tmp/a")}}};
        const QVariantMap two{
            {QStringLiteral("uris"), QStringList{QStringLiteral("file:///tmp/a"), QStringLiteral("file:///tmp/b")}}};
        QTest::newRow("confirmed") << 0u << one << ChooserResponse::Kind::Chosen;
        QTest::newRow("confirmed with two, the first taken") << 0u << two << ChooserResponse::Kind::Chosen;
        QTest::newRow("confirmed without a folder") << 0u << QVariantMap() << ChooserResponse::Kind::Cancelled;
        QTest::newRow("confirmed with an empty list")
            << 0u << QVariantMap{{QStringLiteral("uris"), QStringList()}} << ChooserResponse::Kind::Cancelled;
        // This row and the two after it carry a valid folder, so only the response code can be
        // what turns them into Cancelled.
        QTest::newRow("cancelled") << 1u << one << ChooserResponse::Kind::Cancelled;
        QTest::newRow("closed, GNOME's Escape") << 2u << one << ChooserResponse::Kind::Cancelled;
        QTest::newRow("unknown response") << 7u << one << ChooserResponse::Kind::Cancelled;
    }

    void responseDecidesTheWay()
    {
        QFETCH(uint, response);
        QFETCH(QVariantMap, results);
        QFETCH(ChooserResponse::Kind, kind);
        const ChooserResponse read = platform::chooserResponse(response, results);
        QCOMPARE(read.kind, kind);
        if (kind == ChooserResponse::Kind::Chosen)
            QCOMPARE(pathBytes(read.folder), QByteArray("/tmp/a"));
    }

    void parentWindowHandle_data()
    {
        QTest::addColumn<QString>("platformName");
        QTest::addColumn<quintptr>("window");
        QTest::addColumn<QString>("handle");
        // The window id is written in hex without a 0x prefix: 0x1a00003 becomes x11:1a00003.
        QTest::newRow("X11") << "xcb" << quintptr(0x1a00003) << "x11:1a00003";
        // Id 0 gives an empty handle, not "x11:0".
        QTest::newRow("X11, no window yet") << "xcb" << quintptr(0) << "";
        // The id is nonzero here and in the next row, so the platform name alone makes the handle
        // empty.
        QTest::newRow("native Wayland") << "wayland" << quintptr(5) << "";
        QTest::newRow("off screen") << "offscreen" << quintptr(7) << "";
    }

    void parentWindowHandle()
    {
        QFETCH(QString, platformName);
        QFETCH(quintptr, window);
        QFETCH(QString, handle);
        QCOMPARE(platform::parentWindowHandle(platformName, window), handle);
    }
};

QTEST_GUILESS_MAIN(TestChosenFolder)
#include "tst_chosen_folder.moc"
