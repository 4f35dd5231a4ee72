// Snapshot mode, run as the host runs it: the built KeloDrop with no display,
// its PNG read back and checked by pixel.
#include "KeloTestMain.h"
#include "platform/drawing/Colors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <cmath>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <optional>

using platform::SystemColor;
using platform::systemColor;

namespace {

struct Run {
    QProcess::ExitStatus status = QProcess::CrashExit;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

using Env = QList<std::pair<QString, QString>>;

// Runs KeloDrop without any display, as on a build machine, with `env` on top
// of the test's own environment.
Run runKeloDrop(const Env &env, const QString &workDir)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "QT_SCALE_FACTOR", "KELO_DROP_SNAPSHOT",
                             "KELO_DROP_SNAPSHOT_HOT"})
        environment.remove(QString::fromLatin1(name));
    for (const auto &[name, value] : env)
        environment.insert(name, value);

    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workDir);
    process.start(QStringLiteral(KELODROP_BINARY), {});
    Run run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.status = process.exitStatus();
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// Every run ends quietly with status 0, whatever happened to the file.
#define VERIFY_QUIET(run)                                                                                              \
    do {                                                                                                               \
        QCOMPARE((run).status, QProcess::NormalExit);                                                                  \
        QCOMPARE((run).exitCode, 0);                                                                                   \
        QCOMPARE((run).out, QByteArray());                                                                             \
        QCOMPARE((run).err, QByteArray());                                                                             \
    } while (false)

int channelDistance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// `color` at `alpha` over the opaque `under`, as a painter composes them.
QRgb over(const QColor &color, qreal alpha, QRgb under)
{
    const auto mix = [alpha](int top, int bottom) { return int(std::lround(top * alpha + bottom * (1 - alpha))); };
    return qRgb(mix(color.red(), qRed(under)), mix(color.green(), qGreen(under)), mix(color.blue(), qBlue(under)));
}

int titleBarHeight()
{
    QWidget window;
    QStyleOptionTitleBar option;
    return window.style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, &window);
}

// The drop target's rectangle in the picture, in device pixels, found from
// its accent-coloured frame: the 2-point line lies 2 points inside the
// target's edges, so it covers the 2nd and 3rd point from each edge.
std::optional<QRect> dropTargetFromFrame(const QImage &picture, int scale)
{
    const QRgb accent = systemColor(SystemColor::Accent).rgb();
    QRect frame;
    for (int y = titleBarHeight() * scale; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (channelDistance(picture.pixel(x, y), accent) <= 1)
                frame |= QRect(x, y, 1, 1);
    if (frame.isEmpty())
        return std::nullopt;
    return frame.adjusted(-scale, -scale, scale, scale);
}

// How much of each pixel along a line is covered by `ink` drawn over `paper`.
QList<qreal> coverage(const QImage &picture, QPoint from, QPoint step, int count, QRgb ink, QRgb paper)
{
    QList<qreal> covered;
    const int channels[3][2] = {{qRed(ink), qRed(paper)}, {qGreen(ink), qGreen(paper)}, {qBlue(ink), qBlue(paper)}};
    int widest = 0;
    for (int c = 1; c < 3; ++c)
        if (std::abs(channels[c][0] - channels[c][1]) > std::abs(channels[widest][0] - channels[widest][1]))
            widest = c;
    for (int i = 0; i < count; ++i) {
        const QRgb p = picture.pixel(from + i * step);
        const int value = widest == 0 ? qRed(p) : widest == 1 ? qGreen(p) : qBlue(p);
        const qreal share = qreal(value - channels[widest][1]) / (channels[widest][0] - channels[widest][1]);
        covered.append(std::clamp(share, 0.0, 1.0));
    }
    return covered;
}

struct Dash {
    qreal start;
    qreal length;
};

// The dashes wholly inside a run of coverage values, with sub-pixel starts
// and lengths (a partly covered end pixel counts by its share).
QList<Dash> dashes(const QList<qreal> &covered)
{
    QList<Dash> found;
    qsizetype i = 0;
    while (i < covered.size() && covered[i] > 0.02) // cut by the start of the line
        ++i;
    while (i < covered.size()) {
        if (covered[i] <= 0.02) {
            ++i;
            continue;
        }
        const qsizetype first = i;
        qreal length = 0;
        while (i < covered.size() && covered[i] > 0.02)
            length += covered[i++];
        if (i < covered.size())
            found.append({first + 1 - covered[first], length});
    }
    return found;
}

} // namespace

class TestSnapshot : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QHash<QString, QImage> m_pictures;

    // The picture KeloDrop writes, resting or dragged over, at `scale`;
    // made once per kind.
    QImage picture(bool hot, int scale)
    {
        const QString name = QStringLiteral("%1-%2x.png").arg(hot ? "hot" : "rest").arg(scale);
        if (!m_pictures.contains(name)) {
            Env env{{"KELO_DROP_SNAPSHOT", m_dir.filePath(name)}, {"QT_SCALE_FACTOR", QString::number(scale)}};
            if (hot)
                env.emplace_back(QStringLiteral("KELO_DROP_SNAPSHOT_HOT"), QStringLiteral("1"));
            const Run run = runKeloDrop(env, m_dir.path());
            if (run.status != QProcess::NormalExit || run.exitCode != 0 || !run.out.isEmpty() || !run.err.isEmpty())
                return {};
            m_pictures.insert(name, QImage(m_dir.filePath(name)));
        }
        return m_pictures.value(name);
    }

    static void addScales()
    {
        QTest::addColumn<int>("scale");
        QTest::newRow("1x") << 1;
        QTest::newRow("2x") << 2;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void runsQuietlyWithoutDisplay_data()
    {
        QTest::addColumn<QString>("hot");
        QTest::newRow("resting") << QString();
        QTest::newRow("dragged over") << QStringLiteral("1");
    }
    void runsQuietlyWithoutDisplay()
    {
        QFETCH(QString, hot);
        Env env{{"KELO_DROP_SNAPSHOT", m_dir.filePath("quiet.png")}};
        if (!hot.isNull())
            env.emplace_back(QStringLiteral("KELO_DROP_SNAPSHOT_HOT"), hot);
        QFile::remove(m_dir.filePath("quiet.png"));
        const Run run = runKeloDrop(env, m_dir.path());
        VERIFY_QUIET(run);
        QVERIFY(!QImage(m_dir.filePath("quiet.png")).isNull());
    }

    void sizeFollowsScale()
    {
        const QImage rest = picture(false, 1);
        QVERIFY(!rest.isNull());
        QCOMPARE(picture(true, 1).size(), rest.size());
        QCOMPARE(picture(false, 2).size(), rest.size() * 2);
        QCOMPARE(picture(true, 2).size(), rest.size() * 2);
    }

    void titleBarBand_data() { addScales(); }
    void titleBarBand()
    {
        QFETCH(int, scale);
        const QImage image = picture(false, scale);
        QVERIFY(!image.isNull());
        const int band = titleBarHeight() * scale;
        const QRgb window = image.pixel(0, image.height() - 1);

        // The band spans the top, then the window's own margin begins.
        const int plain = image.width() / 4;
        for (int y = 0; y < band; ++y)
            QVERIFY2(image.pixel(plain, y) != window, qPrintable(QStringLiteral("row %1").arg(y)));
        for (int x = 0; x < image.width(); ++x)
            QCOMPARE(image.pixel(x, band), window);

        // The title in the middle and the close button at the right end stand
        // out from the band around them.
        const auto marked = [&](int left, int right) {
            for (int y = band / 4; y < band * 3 / 4; ++y)
                for (int x = left; x < right; ++x)
                    if (channelDistance(image.pixel(x, y), image.pixel(plain, y)) > 80)
                        return true;
            return false;
        };
        QVERIFY(!marked(plain - 10 * scale, plain + 10 * scale));
        QVERIFY(marked(image.width() / 2 - 30 * scale, image.width() / 2 + 30 * scale));
        QVERIFY(marked(image.width() - band, image.width()));
    }

    void dropTargetLit_data() { addScales(); }
    void dropTargetLit()
    {
        QFETCH(int, scale);
        const QImage hot = picture(true, scale);
        const QImage rest = picture(false, scale);
        QVERIFY(!hot.isNull() && !rest.isNull());
        QVERIFY(!dropTargetFromFrame(rest, scale));
        const std::optional<QRect> target = dropTargetFromFrame(hot, scale);
        QVERIFY(target);

        // The target spans the window less 24 points each side and is 150 high.
        QCOMPARE(target->left(), 24 * scale);
        QCOMPARE(target->width(), hot.width() - 48 * scale);
        QCOMPARE(target->height(), 150 * scale);

        const QRgb window = hot.pixel(0, hot.height() - 1);
        const QPoint inside = QPoint(target->left() + 10 * scale, target->center().y());
        QVERIFY(channelDistance(hot.pixel(inside), over(systemColor(SystemColor::Accent), 0.1, window)) <= 2);
        QVERIFY(channelDistance(rest.pixel(inside), systemColor(SystemColor::ControlBackground).rgb()) <= 1);
    }

    void dashesAlongEdges_data() { addScales(); }
    void dashesAlongEdges()
    {
        QFETCH(int, scale);
        const QImage image = picture(true, scale);
        QVERIFY(!image.isNull());
        const std::optional<QRect> target = dropTargetFromFrame(image, scale);
        QVERIFY(target);
        const QRgb accent = systemColor(SystemColor::Accent).rgb();
        const QRgb window = image.pixel(0, image.height() - 1);
        const int corner = (2 + 12) * scale;

        // The outer half of the line lies over the window's background.
        const QList<qreal> top = coverage(image, QPoint(target->left() + corner, target->top() + scale), {1, 0},
                                          target->width() - 2 * corner, accent, window);
        const QList<qreal> left = coverage(image, QPoint(target->left() + scale, target->top() + corner), {0, 1},
                                           target->height() - 2 * corner, accent, window);
        for (const QList<qreal> &edge : {top, left}) {
            const QList<Dash> found = dashes(edge);
            QVERIFY(found.size() >= 3);
            for (qsizetype i = 0; i < found.size(); ++i) {
                QVERIFY2(std::abs(found[i].length - 8 * scale) < 0.4, qPrintable(QString::number(found[i].length)));
                if (i > 0)
                    QVERIFY(std::abs(found[i].start - found[i - 1].start - 14 * scale) < 0.4);
            }
        }

        // Crisp: across a dash the line is exactly 2 points of full accent.
        const int x = target->left() + corner + int(std::ceil(dashes(top).first().start)) + 2 * scale;
        for (int y = target->top() + scale; y < target->top() + 3 * scale; ++y)
            QCOMPARE(image.pixel(x, y), accent);
        QVERIFY(channelDistance(image.pixel(x, target->top() + scale - 1), accent) > 100);
        QVERIFY(channelDistance(image.pixel(x, target->top() + 3 * scale), accent) > 100);
    }

    void dragGhost_data() { addScales(); }
    void dragGhost()
    {
        QFETCH(int, scale);
        const QImage hot = picture(true, scale);
        const QImage rest = picture(false, scale);
        QVERIFY(!hot.isNull() && !rest.isNull());
        const std::optional<QRect> target = dropTargetFromFrame(hot, scale);
        QVERIFY(target);
        // The ghost's lower-left corner: 125 points left of the target's right
        // edge, 62 points below its bottom edge; the ghost is 120 points high.
        const QPoint ghost(target->x() + target->width() - 125 * scale,
                           target->y() + target->height() + (62 - 120) * scale);
        const auto at = [&](int x, int y) { return ghost + QPoint(x, y) * scale; };
        const QRgb window = hot.pixel(0, hot.height() - 1);

        // Each card at 75 % where it shows, clear of the pictures on the
        // cards: teal at the back over the gap below the target, pink over
        // teal over the lit target, orange in front over the gap.
        const QRgb lit = over(systemColor(SystemColor::Accent), 0.1, window);
        const QRgb teal = over(systemColor(SystemColor::Teal), 0.75, window);
        const QRgb pink = over(systemColor(SystemColor::Pink), 0.75, over(systemColor(SystemColor::Teal), 0.75, lit));
        const QRgb orange = over(systemColor(SystemColor::Orange), 0.75, window);
        const QList<std::pair<QPoint, QRgb>> cards{{at(34, 62), teal}, {at(66, 42), pink}, {at(100, 92), orange}};
        for (const auto &[point, color] : cards) {
            QVERIFY2(channelDistance(hot.pixel(point), color) <= 3,
                     qPrintable(QStringLiteral("%1 instead of %2").arg(QColor(hot.pixel(point)).name(),
                                                                       QColor(color).name())));
            QVERIFY(channelDistance(rest.pixel(point), color) > 40);
        }

        // The red badge, with the white count inside it.
        const QRgb red = systemColor(SystemColor::Red).rgb();
        QVERIFY(channelDistance(hot.pixel(at(106, 33)), red) <= 2);
        QVERIFY(channelDistance(rest.pixel(at(106, 33)), red) > 100);
        bool white = false;
        for (int y = 27 * scale; y < 39 * scale; ++y)
            for (int x = 111 * scale; x < 119 * scale; ++x)
                white = white || qGray(hot.pixel(ghost + QPoint(x, y))) > 230;
        QVERIFY(white);

        // Drawn at the picture's own density: the badge's right edge, over
        // the window's margin, goes from red to background with at most one
        // pixel between at any scale; an enlarged 1x drawing smears it.
        int between = 0;
        for (int x = at(120, 33).x(); x < at(132, 33).x(); ++x) {
            const QRgb p = hot.pixel(x, at(0, 33).y());
            between += channelDistance(p, red) > 8 && channelDistance(p, window) > 8;
        }
        QVERIFY2(between <= 1, qPrintable(QString::number(between)));

        // The pointer: pure black, which nothing else in the window uses.
        const auto blackIn = [&](const QImage &image) {
            int count = 0;
            for (int y = 6 * scale; y < 38 * scale; ++y)
                for (int x = 40 * scale; x < 64 * scale; ++x)
                    count += channelDistance(image.pixel(ghost + QPoint(x, y)), qRgb(0, 0, 0)) <= 8;
            return count;
        };
        QVERIFY(blackIn(hot) >= 40 * scale * scale);
        QCOMPARE(blackIn(rest), 0);
    }

    void onlyExactlyOneLightsUp_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("0") << QStringLiteral("0");
        QTest::newRow("true") << QStringLiteral("true");
        QTest::newRow("empty") << QStringLiteral("");
        QTest::newRow("space before") << QStringLiteral(" 1");
        QTest::newRow("space after") << QStringLiteral("1 ");
    }
    void onlyExactlyOneLightsUp()
    {
        QFETCH(QString, value);
        const QString path = m_dir.filePath(QStringLiteral("value.png"));
        QFile::remove(path);
        const Run run = runKeloDrop({{"KELO_DROP_SNAPSHOT", path}, {"KELO_DROP_SNAPSHOT_HOT", value}}, m_dir.path());
        VERIFY_QUIET(run);
        QCOMPARE(QImage(path), picture(false, 1));
    }

    void writesFile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("absolute");
        QTest::addColumn<QString>("existing");
        QTest::newRow("absolute") << QStringLiteral("new.png") << true << QString();
        QTest::newRow("relative to the current folder") << QStringLiteral("sub/../rel.png") << false << QString();
        QTest::newRow("existing file replaced") << QStringLiteral("old.png") << true << QStringLiteral("not a picture");
        QTest::newRow("existing picture replaced") << QStringLiteral("pic.png") << false << QStringLiteral("picture");
    }
    void writesFile()
    {
        QFETCH(QString, path);
        QFETCH(bool, absolute);
        QFETCH(QString, existing);
        QTemporaryDir work;
        QVERIFY(QDir(work.path()).mkdir(QStringLiteral("sub")));
        const QString file = QDir::cleanPath(work.filePath(path));
        if (existing == QStringLiteral("picture"))
            QVERIFY(picture(true, 2).save(file));
        else if (!existing.isNull()) {
            QFile old(file);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(existing.toUtf8());
        }

        const Run run = runKeloDrop({{"KELO_DROP_SNAPSHOT", absolute ? file : path}}, work.path());
        VERIFY_QUIET(run);
        QCOMPARE(QImage(file), picture(false, 1));
    }

    void unwritablePathIsSkipped_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("missing folder") << QStringLiteral("missing/x.png");
        QTest::newRow("read-only folder") << QStringLiteral("locked/x.png");
        QTest::newRow("path is a folder") << QStringLiteral("locked");
        QTest::newRow("empty value") << QStringLiteral("");
    }
    void unwritablePathIsSkipped()
    {
        QFETCH(QString, path);
        QTemporaryDir work;
        const QDir dir(work.path());
        QVERIFY(dir.mkdir(QStringLiteral("locked")));
        QFile::setPermissions(work.filePath("locked"), QFile::ReadOwner | QFile::ExeOwner);
        QFile probe(work.filePath("locked/probe"));
        if (path.startsWith(QStringLiteral("locked/")) && probe.open(QIODevice::WriteOnly))
            QSKIP("this user may write into read-only folders");

        const Run run = runKeloDrop({{"KELO_DROP_SNAPSHOT", path}}, work.path());
        VERIFY_QUIET(run);
        QVERIFY(!QFileInfo::exists(work.filePath(path)) || QFileInfo(work.filePath(path)).isDir());
        QCOMPARE(QDir(work.filePath("locked")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        QCOMPARE(dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("locked")});
    }

    // Only a regular file is replaced: whatever else is at the path stays
    // as it was, and the run ends as it does when the file cannot be
    // written. A link to a regular file is followed and stays a link.
    void onlyRegularFilesAreReplaced_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("written");
        QTest::newRow("FIFO") << QStringLiteral("fifo.png") << false;
        QTest::newRow("link to a FIFO") << QStringLiteral("fifo-link.png") << false;
        QTest::newRow("device") << QStringLiteral("device.png") << false;
        QTest::newRow("link to a device") << QStringLiteral("device-link.png") << false;
        QTest::newRow("dangling link") << QStringLiteral("dangling.png") << false;
        QTest::newRow("link to a regular file") << QStringLiteral("file-link.png") << true;
    }
    void onlyRegularFilesAreReplaced()
    {
        QFETCH(QString, name);
        QFETCH(bool, written);
        QTemporaryDir work;
        const QByteArray root = QFile::encodeName(work.path()) + '/';
        QVERIFY(::mkfifo(root + "fifo.png", 0644) == 0);
        QVERIFY(::symlink("fifo.png", root + "fifo-link.png") == 0);
        // A device of the test's own: one that a fault would replace must
        // not be the system's.
        if (::mknod(root + "device.png", S_IFCHR | 0666, makedev(1, 3)) != 0 && name.startsWith(QLatin1String("device")))
            QSKIP("this user may not make device nodes");
        QVERIFY(::symlink("device.png", root + "device-link.png") == 0);
        QVERIFY(::symlink("gone.png", root + "dangling.png") == 0);
        QVERIFY(::symlink("file.png", root + "file-link.png") == 0);
        QFile file(work.filePath(QStringLiteral("file.png")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const auto kinds = [&] {
            QStringList each;
            for (const QString &entry : QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
                struct stat st{};
                ::lstat(root + QFile::encodeName(entry), &st);
                each << entry + QLatin1Char(' ') + QString::number(st.st_mode & S_IFMT, 8);
            }
            return each;
        };
        const QStringList before = kinds();

        const Run run = runKeloDrop({{"KELO_DROP_SNAPSHOT", work.filePath(name)}}, work.path());
        VERIFY_QUIET(run);
        QCOMPARE(kinds(), before);
        QCOMPARE(QFileInfo(work.filePath(QStringLiteral("file.png"))).size() > 0, written);
        if (written)
            QCOMPARE(QImage(work.filePath(name)), picture(false, 1));
    }
};

KELO_TEST_MAIN(TestSnapshot)

#include "tst_snapshot.moc"
