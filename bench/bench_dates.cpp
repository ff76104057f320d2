// SPDX-License-Identifier: GPL-3.0-or-later
// The date analysis of a photo against the EXIF reads it can be built on: the full tag list
// (LoadExif) and the dates-only read it uses (LoadExifDates). Photos come from the folder named by
// LUMETRA_FOTOS (every *.jpg in it); the figures to watch are the ratios Cargar / LoadExif and
// Cargar / LoadExifDates.
#include "catalogue/clsFile.h"
#include "exif/mdlExif.h"

#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>
#include <cstdlib>

using lumetra::clsFile;

namespace {

const QStringList& fFotos()
{
    static const QStringList fotos = [] {
        QStringList lista;
        const char* carpeta = std::getenv("LUMETRA_FOTOS");
        if (!carpeta)
            return lista;
        const QDir dir(QFile::decodeName(carpeta));
        for (const QString& n :
            dir.entryList({QStringLiteral("*.jpg"), QStringLiteral("*.JPG")}, QDir::Files, QDir::Name))
            lista << dir.filePath(n);
        return lista;
    }();
    return fotos;
}

bool fHayFotos(benchmark::State& state)
{
    if (fFotos().isEmpty()) {
        state.SkipWithError("LUMETRA_FOTOS must name a folder of JPEG photos");
        return false;
    }
    return true;
}

void BM_LoadExif(benchmark::State& state)
{
    if (!fHayFotos(state))
        return;
    std::vector<std::string> rutas;
    for (const QString& r : fFotos())
        rutas.push_back(QFile::encodeName(r).toStdString());
    size_t i = 0;
    for (auto _ : state) {
        const std::vector<mdlExif::ExifEntry> entries = mdlExif::fLoadExif(rutas[i]);
        benchmark::DoNotOptimize(entries.empty());
        benchmark::DoNotOptimize(mdlExif::fExifValue(entries, "9003", true));
        i = (i + 1) % rutas.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LoadExif)->Unit(benchmark::kMicrosecond);

void BM_LoadExifDates(benchmark::State& state)
{
    if (!fHayFotos(state))
        return;
    std::vector<std::string> rutas;
    for (const QString& r : fFotos())
        rutas.push_back(QFile::encodeName(r).toStdString());
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(mdlExif::fLoadExifDates(rutas[i]));
        i = (i + 1) % rutas.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LoadExifDates)->Unit(benchmark::kMicrosecond);

void BM_Cargar(benchmark::State& state)
{
    if (!fHayFotos(state))
        return;
    const QStringList& rutas = fFotos();
    qsizetype i = 0;
    clsFile f;
    for (auto _ : state) {
        f.fCargar(rutas[i]);
        benchmark::DoNotOptimize(f.bolFechaCorrecta());
        i = (i + 1) % rutas.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Cargar)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
