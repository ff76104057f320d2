// SPDX-License-Identifier: GPL-3.0-or-later
// Catalogue core figures: loading a Lumetra.dat into the sorted list model, sorting its columns,
// and the folder walk. "bench_catalogue cargar FILE" loads once and prints the rows and the peak
// resident size, for whole-command comparisons (bench/catalogue.sh); without it, Google Benchmark
// runs with the data named by LUMETRA_BENCH_DAT and LUMETRA_BENCH_TREE.
#include "CatalogueFile.h"
#include "CatalogueModel.h"
#include "FolderWalk.h"
#include "MediaKinds.h"

#include <QCoreApplication>
#include <QFile>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>

using namespace lumetra;

namespace {

// fLeerDatos' reading and the list load's sort, without the desktop around them.
void fCargar(CatalogueModel& lista, const char* ruta)
{
    lista.fColumnas();
    if (!fCargarDatos(QFile::decodeName(ruta), fExtensiones(2), lista))
        std::fprintf(stderr, "bench_catalogue: %s cannot be read\n", ruta);
    lista.fOrdenar(CatalogueModel::ColFecha, false);
}

long fPicoResidenteKB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& linea : f.readAll().split('\n'))
        if (linea.startsWith("VmHWM:"))
            return linea.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

void BM_CargarCatalogo(benchmark::State& state)
{
    const char* ruta = std::getenv("LUMETRA_BENCH_DAT");
    if (!ruta) {
        state.SkipWithError("LUMETRA_BENCH_DAT not set");
        return;
    }
    CatalogueModel lista;
    for (auto _ : state) {
        fCargar(lista, ruta);
        benchmark::DoNotOptimize(lista.fFilas());
    }
    state.counters["filas"] = double(lista.fFilas());
}
BENCHMARK(BM_CargarCatalogo)->Unit(benchmark::kMillisecond);

void BM_OrdenarColumna(benchmark::State& state)
{
    const char* ruta = std::getenv("LUMETRA_BENCH_DAT");
    if (!ruta) {
        state.SkipWithError("LUMETRA_BENCH_DAT not set");
        return;
    }
    CatalogueModel lista;
    fCargar(lista, ruta);
    bool bolDesc = false;
    for (auto _ : state) {
        lista.fOrdenar(int(state.range(0)), bolDesc);
        bolDesc = !bolDesc;
    }
}
BENCHMARK(BM_OrdenarColumna)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_Escanear(benchmark::State& state)
{
    const char* arbol = std::getenv("LUMETRA_BENCH_TREE");
    if (!arbol) {
        state.SkipWithError("LUMETRA_BENCH_TREE not set");
        return;
    }
    WalkParams p;
    p.pstrRuta = QFile::decodeName(arbol);
    p.pstrFile = QStringLiteral("/dev/null");
    for (auto _ : state)
        benchmark::DoNotOptimize(fEjecutarBusqueda(p));
}
BENCHMARK(BM_Escanear)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "cargar") == 0) {
        CatalogueModel lista;
        fCargar(lista, argv[2]);
        std::printf("%lld filas, pico residente %ld KB\n", static_cast<long long>(lista.fFilas()),
            fPicoResidenteKB());
        return lista.fFilas() > 0 ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
