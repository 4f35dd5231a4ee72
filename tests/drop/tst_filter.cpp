// acceptable: which dragged items are taken.
#include "KeloDrop/Filter.h"
#include "platform/process/Descriptor.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Builds one folder of files, folders, links and FIFOs, then asks the filter about URLs to them.
// Each row of acceptable is judged twice, alone and as the last of 41 URLs, so both ways of
// testing an item must agree. The fixture is made once in initTestCase and the tests only read it,
// so a new row for an existing item needs its entry made there first.
class TestFilter : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Kept as bytes so that names which are not valid text can be appended unchanged.
    QByteArray m_root;

    QByteArray at(const QByteArray &name) const { return m_root + '/' + name; }

    bool makeFile(const QByteArray &name) const
    {
        // O_EXCL makes a repeated name fail instead of reusing the file. The one byte written is
        // no image, so the rows that are taken show that contents play no part.
        platform::Descriptor file(::open(at(name).constData(), O_WRONLY | O_CREAT | O_EXCL, 0644));
        return file.isOpen() && ::write(file.get(), "x", 1) == 1 && file.close();
    }

    // A file URL for a name inside the fixture, its bytes percent-encoded.
    QUrl urlOf(const QByteArray &name) const { return QUrl(QString::fromLatin1("file://" + at(name).toPercentEncoding("/"))); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_root = QFile::encodeName(m_dir.path());
        for (const char *name : {"a.png", "b.JPG", "c.Png", "d.jpeg", "e.webp", "f.jpg", "g.gif", "h.heic", "i.tiff",
                                 "j.jpe", "noext", "k.png.zip", "notes.txt", "png", "holiday.2024.jpg", "写真 1.WEBP",
                                 "\xff.png", "l.\xf0\xee\xe7", "m.pngpngpngpngpngpng", "n.ＰＮＧ"})
            QVERIFY2(makeFile(name), name);
        // A folder under a name that is refused for a file: g.gif is left out, x.gif is taken.
        QVERIFY(::mkdir(at("x.gif").constData(), 0755) == 0);
        QVERIFY(::mkdir(at("empty").constData(), 0755) == 0);
        QVERIFY(::mkdir(at("Some.app").constData(), 0755) == 0);
        // Link targets are relative, so they resolve from the folder that holds the link. Nothing
        // creates gone.png, which leaves dangling.png without a target.
        QVERIFY(::symlink("notes.txt", at("text-link.png").constData()) == 0);
        QVERIFY(::symlink("a.png", at("image-link.txt").constData()) == 0);
        QVERIFY(::symlink("gone.png", at("dangling.png").constData()) == 0);
        QVERIFY(::symlink("x.gif", at("folder-link").constData()) == 0);
        // Neither files nor folders, under images' names.
        QVERIFY(::mkfifo(at("fifo.png").constData(), 0644) == 0);
        QVERIFY(::symlink("/dev/null", at("device-link.png").constData()) == 0);
        QVERIFY(::mkfifo(at("fifo-folder.gif").constData(), 0644) == 0);
        // A crowd, which the filter tests by listing its folder.
        QVERIFY(::mkdir(at("crowd").constData(), 0755) == 0);
        // These 40 are all acceptable, which lets the tests below count on every one of them
        // coming back.
        for (int i = 0; i < 40; ++i)
            QVERIFY(makeFile("crowd/" + QByteArray::number(i) + ".png"));
        QVERIFY(::mkfifo(at("crowd/fifo.png").constData(), 0644) == 0);
        QVERIFY(::symlink("/dev/zero", at("crowd/device.jpg").constData()) == 0);
    }

    void acceptable_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<bool>("taken");

        const auto row = [this](const char *name, bool taken) { QTest::newRow(name) << urlOf(name) << taken; };
        row("a.png", true);
        row("b.JPG", true);
        row("c.Png", true);
        row("d.jpeg", true);
        row("e.webp", true);
        row("f.jpg", true);
        row("写真 1.WEBP", true);
        // The byte 0xff is percent-encoded to %FF in the URL, so the name reaches the filter
        // without passing through a text decoder.
        QTest::newRow("name not valid UTF-8 (.png)") << urlOf("\xff.png") << true;
        row("holiday.2024.jpg", true);
        QTest::newRow("extension of bytes above ASCII") << urlOf("l.\xf0\xee\xe7") << false;
        // Starts with a known extension but runs on, so matching a prefix is not enough.
        row("m.pngpngpngpngpngpng", false);
        // Full-width letters, which must not be folded to the ASCII ones.
        row("n.ＰＮＧ", false);
        row("g.gif", false);
        row("h.heic", false);
        row("i.tiff", false);
        row("j.jpe", false);
        row("noext", false);
        row("png", false);
        // The last extension decides: this one ends in zip, while holiday.2024.jpg above is taken.
        row("k.png.zip", false);
        row("notes.txt", false);
        row("x.gif", true);
        row("empty", true);
        row("Some.app", true);
        // For a link, its own name gives the extension and its target gives the type. This one
        // points to notes.txt and is taken, and image-link.txt points to a.png and is not.
        row("text-link.png", true);
        row("image-link.txt", false);
        row("dangling.png", false);
        row("folder-link", true);
        row("missing.png", false);
        row("missing-folder", false);
        QTest::newRow("folder URL with trailing slash") << urlOf("empty/") << true;
        QTest::newRow("file URL from a local path") << QUrl::fromLocalFile(QFile::decodeName(at("b.JPG"))) << true;
        QTest::newRow("http URL") << QUrl("http://example.com/a.png") << false;
        // The path exists here, so the scheme alone rules it out.
        QTest::newRow("https URL of a local file's path") << QUrl("https://localhost" + QFile::decodeName(at("a.png")))
                                                           << false;
        row("fifo.png", false);
        row("device-link.png", false);
        row("fifo-folder.gif", false);
        // Only a file URL of this machine names a local file.
        const QString aPng = QFile::decodeName(at("a.png").toPercentEncoding("/"));
        const QString empty = QFile::decodeName(at("empty").toPercentEncoding("/"));
        QTest::newRow("file URL naming localhost") << QUrl("file://localhost" + aPng) << true;
        QTest::newRow("file URL naming LOCALHOST") << QUrl("file://LOCALHOST" + aPng) << true;
        // The same path as in the localhost rows, so only the host can make the difference.
        QTest::newRow("file URL naming another host") << QUrl("file://otherhost" + aPng) << false;
        QTest::newRow("folder URL naming another host") << QUrl("file://otherhost" + empty) << false;
        QTest::newRow("file URL naming an address") << QUrl("file://192.0.2.1" + aPng) << false;
        QTest::newRow("empty URL") << QUrl() << false;
        QTest::newRow("file URL without path") << QUrl("file://") << false;
    }

    void acceptable()
    {
        QFETCH(QUrl, url);
        QFETCH(bool, taken);
        // The leading :: is needed, since this slot has the same name and would hide the filter's
        // function.
        QCOMPARE(::acceptable(url), taken);
        // The same answer for an item among many in one folder.
        QList<QUrl> many;
        for (int i = 0; i < 40; ++i)
            many << urlOf("crowd/" + QByteArray::number(i) + ".png");
        // The 40 crowd images always stay, so the size tells whether the row's own URL did: 41 if
        // taken, 40 if not.
        QCOMPARE(acceptableOf(many << url).size(), taken ? 41 : 40);
    }

    // Among many items of one folder, where the folder's listing gives each
    // name's type, a FIFO and a link to a device are still left out, and
    // another host's file too.
    void crowdKeepsOnlyFilesAndFolders()
    {
        QList<QUrl> urls;
        for (int i = 0; i < 40; ++i)
            urls << urlOf("crowd/" + QByteArray::number(i) + ".png");
        const QList<QUrl> files = urls;
        // The odd ones go in among the images, not at the end, so the comparison also checks that
        // the rest keep their order. The last of them names crowd/1.png, a real image, and only
        // its host is wrong.
        urls.insert(5, urlOf("crowd/fifo.png"));
        urls.insert(20, urlOf("crowd/device.jpg"));
        urls.insert(30, QUrl("file://otherhost" + QFile::decodeName(at("crowd/1.png").toPercentEncoding("/"))));
        QCOMPARE(acceptableOf(urls), files);
    }
};

QTEST_GUILESS_MAIN(TestFilter)
#include "tst_filter.moc"
