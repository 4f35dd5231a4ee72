// In-process benchmarks (Google Benchmark) on the off-screen platform: a drop
// of many files through the drop view, the readiness window's rebuild, and
// the folder probe on an empty and on a crowded folder, and the reason asked
// for a folder that can't be listed.
#include "KeloDrop/DropView.h"
#include "KeloDrop/Finish.h"
#include "KeloReady/ReadyContent.h"
#include "KeloReady/ReadyItem.h"
#include "KeloReady/UseReadyWindow.h"
#include "platform/application/HandOff.h"
#include "platform/desktop/Desktop.h"
#include "platform/files/AccessBlock.h"
#include "platform/files/FolderAccess.h"
#include "platform/process/Descriptor.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QDropEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

// A folder holding `count` empty files named img00000.png and so on.
QByteArray folderWithFiles(int count)
{
    const QByteArray path = QFile::encodeName(scratch().path()) + "/files" + QByteArray::number(count);
    if (::mkdir(path.constData(), 0755) == 0) {
        for (int i = 0; i < count; ++i) {
            const QByteArray file = path + "/img" + QByteArray::number(i).rightJustified(6, '0') + ".png";
            const platform::Descriptor created(::open(file.constData(), O_CREAT | O_WRONLY, 0644));
        }
    }
    return path;
}

// A drop's data as it comes from another program: a text/uri-list.
std::unique_ptr<QMimeData> dropData(int count)
{
    const QByteArray folder = folderWithFiles(count);
    QByteArray list;
    for (int i = 0; i < count; ++i)
        list += QUrl::fromLocalFile(QFile::decodeName(folder + "/img" + QByteArray::number(i).rightJustified(6, '0') + ".png"))
                    .toEncoded()
                + "\r\n";
    auto data = std::make_unique<QMimeData>();
    data->setData(QStringLiteral("text/uri-list"), list);
    return data;
}

// From the drag's entry (the drop zone's answer to it) and the drop to every
// path written out (to /dev/null here; the
// program writes them to its standard output and ends).
void BM_Drop(benchmark::State &state)
{
    const std::unique_ptr<QMimeData> data = dropData(static_cast<int>(state.range(0)));
    const platform::Descriptor null(::open("/dev/null", O_WRONLY));
    qsizetype written = 0;
    DropView view;
    QObject::connect(&view, &DropView::urlsDropped, [&](const QList<QUrl> &urls) {
        const QByteArray bytes = handOffBytes(urls);
        platform::writeAll(null.get(), bytes);
        written = urls.size();
    });
    for (auto _ : state) {
        written = 0;
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &enter);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &drop);
        QCoreApplication::sendPostedEvents();
        if (written != state.range(0)) {
            state.SkipWithError(QByteArray("only %1 of the paths were written").replace("%1", QByteArray::number(written)).constData());
            break;
        }
    }
}
BENCHMARK(BM_Drop)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// One rebuild of the readiness window's whole content while it is shown,
// with the event-loop turn that lays it out and paints it.
void BM_Build(benchmark::State &state)
{
    QList<ReadyItem> items;
    for (int i = 0; i < state.range(0); ++i)
        items.append(ReadyItem(QStringLiteral("フォルダ %1").arg(i), QStringLiteral("中の画像を開いて、記録を消すため"),
                               QStringLiteral("settings:"), [i] { return i % 3 == 0; }));
    UseReadyWindow window(platform::systemDesktop(), QStringLiteral("Brindol"), QStringLiteral("画像のあるフォルダを開く"),
                          items,
                          QStringLiteral("選んだ画像だけを、この PC の中で書き換えます。外へは何も送りません。"),
                          std::chrono::hours(1));
    window.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        window.build();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_Build)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

// What the window's tick does while nothing changes: ask every item and
// compare with what the rows show. No widget is touched. The content is
// made once per size.
void BM_Tick(benchmark::State &state)
{
    struct Made {
        QList<ReadyItem> items;
        std::unique_ptr<ReadyContent> content;
    };
    static std::map<qint64, Made> made;
    Made &one = made[state.range(0)];
    if (!one.content) {
        for (int i = 0; i < state.range(0); ++i)
            one.items.append(ReadyItem(QStringLiteral("フォルダ %1").arg(i), QStringLiteral("中の画像を開いて、記録を消すため"),
                                       QStringLiteral("settings:"), [i] { return i % 3 == 0; }));
        one.content = std::make_unique<ReadyContent>(
            ReadyTexts{QStringLiteral("Brindol"), QStringLiteral("画像のあるフォルダを開く"), QStringLiteral("安心")}, one.items,
            UseReadyWindow::Width);
    }
    for (auto _ : state) {
        if (one.content->showStates(ReadyContent::grantsOf(one.items), {}))
            state.SkipWithError("a tick without change changed the content");
    }
}
BENCHMARK(BM_Tick)->Arg(10)->Arg(100000)->Unit(benchmark::kMicrosecond);

// One probe; range 0 is the number of entries in the folder.
void BM_Probe(benchmark::State &state)
{
    const QByteArray folder = folderWithFiles(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        if (!platform::canRead(folder.constData()))
            state.SkipWithError("folder not listable");
    }
}
BENCHMARK(BM_Probe)->Arg(0)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Why a folder can't be listed, as the re-check thread asks it once a
// pass for each missing folder; range 0: 0 for a folder that isn't there,
// 1 for one of this user's closed by its mode.
void BM_Reason(benchmark::State &state)
{
    if (state.range(0) && ::geteuid() == 0) {
        state.SkipWithError("root lists every folder: run as an ordinary user");
        return;
    }
    const QByteArray folder =
        QFile::encodeName(scratch().filePath(state.range(0) ? u"closed"_qs : u"gone/写真"_qs));
    if (state.range(0) && !QDir().mkpath(QFile::decodeName(folder)))
        state.SkipWithError("no folder");
    if (state.range(0))
        QFile::setPermissions(QFile::decodeName(folder), {});
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::accessReason(folder));
}
BENCHMARK(BM_Reason)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
