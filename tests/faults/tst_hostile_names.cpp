// File names that break careless code, dropped onto the picker: each one
// is either refused by the filter or handed to the host byte for byte,
// never mangled, whatever form the drag source gave its URL.
#include "KeloDrop/Filter.h"
#include "KeloDrop/Finish.h"
#include "platform/process/Descriptor.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class Make { File, Folder, Nothing };

bool make(const QByteArray &path, Make what)
{
    if (what == Make::Folder)
        return ::mkdir(path.constData(), 0755) == 0;
    if (what == Make::File) {
        platform::Descriptor file(::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644));
        return file.isOpen() && file.close();
    }
    return true;
}

bool isUtf8(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

} // namespace

class TestHostileNames : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QByteArray m_root;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_root = QFile::encodeName(m_dir.path());
        QVERIFY(m_root.size() < 100);
    }

    void handedOnOrRefused_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("taken");

        const auto row = [this](const char *title, const QByteArray &name, Make what, bool taken) {
            const QByteArray path = m_root + '/' + name;
            QVERIFY2(make(path, what), title);
            QTest::newRow(title) << path << taken;
        };
        row("newline", "new\nline.png", Make::File, true);
        row("newline at the end", "end.png\n", Make::File, false);
        row("carriage return", "cr\r.jpg", Make::File, true);
        row("tabs", "\ttab\t.jpeg", Make::File, true);
        row("spaces around", "  spaced  .png", Make::File, true);
        row("quotes and backticks", "\"it's\" `x`.webp", Make::File, true);
        row("shell characters", "-rf $(x) ;|&<>*.png", Make::File, true);
        row("backslash and colon", "a\\b:c.JPG", Make::File, true);
        row("percent signs", "100% %41%2F.png", Make::File, true);
        row("hash and question mark folder", "#1?x=y", Make::Folder, true);
        row("Japanese", "夏の写真 ＃１.JPG", Make::File, true);
        row("emoji with joiner", "🏖️👨‍👩‍👧.webp", Make::File, true);
        row("combining marks", "e\xcc\x81te\xcc\x81.png", Make::File, true);
        row("invalid UTF-8", "\xff\xfe bad.png", Make::File, true);
        row("truncated UTF-8 sequence", "\xe5\x86.jpg", Make::File, true);
        row("overlong encoding of /", "\xc0\xaf.png", Make::File, true);
        row("invalid UTF-8 folder", "\x80\x81\x82", Make::Folder, true);
        row("255-byte name", QByteArray(251, 'n') + ".png", Make::File, true);
        row("255-byte Japanese folder", QStringLiteral("写").repeated(85).toUtf8(), Make::Folder, true);
        row("256-byte name cannot exist", QByteArray(252, 'n') + ".png", Make::Nothing, false);
        row("plain folder", "dir", Make::Folder, true);
        row("plain file", "a.png", Make::File, true);
        row("dot-dot to an existing file", "dir/../a.png", Make::Nothing, true);
        row("dot segment", "./dir/./.", Make::Nothing, true);

        // A path of about 4,000 bytes: nested 200-byte folders, then a file.
        QByteArray deep;
        while (m_root.size() + deep.size() < 3800) {
            deep += QByteArray(199, 'd') + '/';
            QVERIFY(make(m_root + '/' + deep, Make::Folder));
        }
        row("4,000-byte path", deep + QByteArray(3990 - m_root.size() - deep.size(), 'f') + ".png", Make::File, true);

        QVERIFY(::symlink("self.png", (m_root + "/self.png").constData()) == 0);
        QVERIFY(::symlink("ping.jpg", (m_root + "/pong.jpg").constData()) == 0);
        QVERIFY(::symlink("pong.jpg", (m_root + "/ping.jpg").constData()) == 0);
        QVERIFY(::symlink("loop", (m_root + "/loop").constData()) == 0);
        row("link to itself", "self.png", Make::Nothing, false);
        row("two links in a loop", "ping.jpg", Make::Nothing, false);
        row("folder link loop", "loop", Make::Nothing, false);
        row("below a link loop", "loop/a.png", Make::Nothing, false);
    }

    void handedOnOrRefused()
    {
        QFETCH(QByteArray, path);
        QFETCH(bool, taken);

        // As a drag source lists it (every byte that needs it percent-
        // encoded), and, for text names, as a plain local-file URL and as an
        // IRI with the characters themselves.
        QList<QUrl> forms{QUrl(QString::fromLatin1("file://" + path.toPercentEncoding("/")))};
        if (isUtf8(path)) {
            forms << QUrl::fromLocalFile(QString::fromUtf8(path));
            if (!path.contains('%') && !path.contains('#') && !path.contains('?'))
                forms << QUrl(u"file://"_qs + QString::fromUtf8(path));
        }
        for (const QUrl &url : forms) {
            QVERIFY2(url.isValid(), qPrintable(url.toString()));
            QCOMPARE(acceptable(url), taken);
            if (taken)
                QCOMPARE(handOffBytes({url}), path);
        }
    }

    // A NUL cannot be part of a file name: the file system would see only the
    // bytes before it, and the host would read two paths where one was taken.
    void nulByteIsRefused_data()
    {
        QTest::addColumn<QByteArray>("encodedTail");
        QTest::newRow("folder, NUL, more") << QByteArray("%00more");
        QTest::newRow("folder, NUL, image name") << QByteArray("%00x.png");
        QTest::newRow("folder, NUL, nothing") << QByteArray("%00");
    }

    void nulByteIsRefused()
    {
        QFETCH(QByteArray, encodedTail);
        QVERIFY(make(m_root + "/nul", Make::Folder) || QFile::exists(QString::fromUtf8(m_root + "/nul")));
        const QUrl url(QString::fromLatin1("file://" + m_root.toPercentEncoding("/") + "/nul" + encodedTail));
        QVERIFY(pathBytes(url).contains('\0'));
        QVERIFY(!acceptable(url));
    }
};

QTEST_GUILESS_MAIN(TestHostileNames)
#include "tst_hostile_names.moc"
