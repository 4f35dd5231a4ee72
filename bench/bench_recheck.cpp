// The readiness helper's re-check (Google Benchmark): one pass over many
// folders that aren't there, each probed and asked why it is missing, as
// the re-check thread makes one every second while the window waits. Apart
// from bench_inprocess, which links the drop picker, whose controller has
// the same name.
#include "KeloReady/App.h"
#include "platform/desktop/Desktop.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// `range 0` folders missing from a folder that is there.
void BM_MissingPass(benchmark::State &state)
{
    static QTemporaryDir scratch;
    const QByteArray base = QFile::encodeName(scratch.path()) + "/missing";
    QDir().mkpath(QFile::decodeName(base));
    QList<Folder> folders;
    for (int i = 0; i < state.range(0); ++i)
        folders.append({QStringLiteral("フォルダ %1").arg(i), base + "/写真" + QByteArray::number(i)});
    App app(platform::systemDesktop(), folders);
    for (auto _ : state) {
        if (!app.launchProbe())
            state.SkipWithError("a missing folder was found");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MissingPass)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
