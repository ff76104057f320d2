// SPDX-License-Identifier: GPL-3.0-or-later
// The Baúl count that runs after every list load, on 10,000 files, against listing the same folder
// with QDir (the obvious way) in the same run. Target: under 20 ms.
#include "catalogue/ExchangeFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

struct Filled {
    QTemporaryDir dir;
    QString path;
    Filled()
    {
        path = dir.path() + "/Lumetra-bench/";
        lumetra::ExchangeFolder(path).check().ok();
        for (int i = 0; i < 10000; ++i) {
            QFile f(path + QStringLiteral("2009.07.15.IMG_%1.JPG").arg(i, 5, 10, QLatin1Char('0')));
            if (f.open(QIODevice::WriteOnly))
                f.write("x");
        }
    }
};

Filled& filled()
{
    static Filled f;
    return f;
}

void BM_ActualizarBaul10000(benchmark::State& state)
{
    lumetra::ExchangeFolder baul(filled().path);
    for (auto _ : state) {
        auto n = baul.count();
        if (!n || *n != 10000)
            state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_ActualizarBaul10000)->Unit(benchmark::kMillisecond);

void BM_QDirEntryList10000(benchmark::State& state)
{
    for (auto _ : state) {
        const qsizetype n = QDir(filled().path).entryList(QDir::Files | QDir::Hidden | QDir::System).size();
        if (n != 10000)
            state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_QDirEntryList10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
