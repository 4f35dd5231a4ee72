#include "XSession.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

namespace e2e {

QString display()
{
    QFile file(qEnvironmentVariable("KELO_E2E_STATE") + QStringLiteral("/display"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).trimmed();
}

QProcessEnvironment displayEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display());
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return environment;
}

Program::Program(const QString &path, const QStringList &arguments, const QProcessEnvironment &environment,
                 const QString &workingDirectory)
{
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workingDirectory);
    process.start(path, arguments);
    process.waitForStarted();
}

Program::~Program()
{
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
}

bool Program::waitForExit(int timeoutMs)
{
    return process.waitForFinished(timeoutMs);
}

QByteArray Program::stdoutBytes()
{
    return process.readAllStandardOutput();
}

QByteArray Program::stderrBytes()
{
    return process.readAllStandardError();
}

bool Program::exitedCleanly() const
{
    return process.state() == QProcess::NotRunning && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

QByteArray run(const QString &program, const QStringList &arguments, bool *ok, int timeoutMs)
{
    QProcess process;
    process.setProcessEnvironment(displayEnvironment());
    process.start(program, arguments);
    const bool finished = process.waitForFinished(timeoutMs);
    if (ok)
        *ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return process.readAllStandardOutput();
}

bool xdotool(const QStringList &arguments)
{
    bool ok = false;
    run(QStringLiteral("xdotool"), arguments, &ok);
    return ok;
}

namespace {

quint64 firstWindowOfClass(const QString &className)
{
    return windowsOfClass(className).value(0);
}

int field(const QByteArray &text, const char *label)
{
    const QRegularExpression pattern(QStringLiteral("%1:\\s+(-?\\d+)").arg(QLatin1String(label)));
    return pattern.match(QString::fromUtf8(text)).captured(1).toInt();
}

} // namespace

QList<quint64> windowsOfClass(const QString &className)
{
    const QByteArray found =
        run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                        QStringLiteral("--class"), QStringLiteral("^%1$").arg(className)});
    QList<quint64> windows;
    for (const QByteArray &line : found.split('\n')) {
        if (const quint64 window = line.trimmed().toULongLong())
            windows.append(window);
    }
    return windows;
}

quint64 waitForWindow(const QString &className, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    do {
        if (const quint64 window = firstWindowOfClass(className))
            return window;
        QThread::msleep(50);
    } while (!deadline.hasExpired());
    return 0;
}

bool windowVisible(const QString &className)
{
    return firstWindowOfClass(className) != 0;
}

QRect clientGeometry(quint64 window)
{
    const QByteArray info = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window)});
    return QRect(field(info, "Absolute upper-left X"), field(info, "Absolute upper-left Y"), field(info, "Width"),
                 field(info, "Height"));
}

QRect frameGeometry(quint64 window)
{
    // _NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom
    const QByteArray extents = run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window),
                                                              QStringLiteral("_NET_FRAME_EXTENTS")});
    const QStringList numbers = QString::fromUtf8(extents.mid(extents.indexOf('=') + 1)).split(QLatin1Char(','));
    const QRect client = clientGeometry(window);
    if (numbers.size() != 4)
        return client;
    return client.adjusted(-numbers[0].trimmed().toInt(), -numbers[2].trimmed().toInt(), numbers[1].trimmed().toInt(),
                           numbers[3].trimmed().toInt());
}

bool closeThroughWindowManager(quint64 window)
{
    bool ok = false;
    run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), QString::number(window)}, &ok);
    return ok;
}

quint64 activeWindow()
{
    return run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).trimmed().toULongLong();
}

QImage grabScreen()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("screen.png"));
    run(QStringLiteral(KELO_GRAB_SCREEN), {file});
    return QImage(file);
}

} // namespace e2e
