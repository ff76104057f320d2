// SPDX-License-Identifier: GPL-3.0-or-later
// Catalogue core figures: loading a Lumetra.dat into the sorted list model, sorting its columns,
// the folder walk, and the walk's date lines (the local clock of each file's time) against the C
// library's own reading and formatting of the same times. "bench_catalogue cargar FILE" loads once and prints
// the rows and the peak resident size, for whole-command comparisons (bench/catalogue.sh); "bench_catalogue
// primer-orden FILE" loads once and prints how long the first sort by date of the fresh list took and the
// page faults it caused, as at program start, where the sort's memory has never been touched (run it in
// a fresh process each time); without either, Google Benchmark runs with the data named by
// LUMETRA_BENCH_DAT and LUMETRA_BENCH_TREE.
#include "base/LocalClock.h"
#include "catalogue/CatalogueFile.h"
#include "catalogue/CatalogueModel.h"
#include "catalogue/FolderWalk.h"
#include "catalogue/MediaKinds.h"

#include <QCoreApplication>
#include <QFile>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <ftw.h>
#include <sys/resource.h>
#include <vector>

using namespace lumetra;

namespace {

// fLeerDatos' reading and the list load's sort, without the desktop around them.
void fCargar(CatalogueModel& lista, const char* ruta)
{
    lista.fColumnas();
    if (!fCargarDatos(QFile::decodeName(ruta), fExtensiones(2), lista))
        std::fprintf(stderr, "bench_catalogue: %s cannot be read\n", ruta);
    lista.stableSort(CatalogueModel::DateColumn, false);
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
        benchmark::DoNotOptimize(lista.rowTotal());
    }
    state.counters["filas"] = double(lista.rowTotal());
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
        lista.stableSort(int(state.range(0)), bolDesc);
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
    p.folder = QFile::decodeName(arbol);
    p.outputFile = QStringLiteral("/dev/null");
    for (auto _ : state)
        benchmark::DoNotOptimize(fEjecutarBusqueda(p));
}
BENCHMARK(BM_Escanear)->Unit(benchmark::kMillisecond);

// The modification times of the tree's files, in the order a walk meets them.
std::vector<long long> g_tiempos;
int fAnotar(const char*, const struct stat* st, int tipo, struct FTW*)
{
    if (tipo == FTW_F)
        g_tiempos.push_back(st->st_mtim.tv_sec);
    return 0;
}
const std::vector<long long>* fTiempos()
{
    static const bool bolLeidos = [] {
        const char* arbol = std::getenv("LUMETRA_BENCH_TREE");
        return arbol && ::nftw(arbol, fAnotar, 64, FTW_PHYS) == 0 && !g_tiempos.empty();
    }();
    return bolLeidos ? &g_tiempos : nullptr;
}

void BM_LineasDeFecha(benchmark::State& state)
{
    const std::vector<long long>* tiempos = fTiempos();
    if (!tiempos) {
        state.SkipWithError("LUMETRA_BENCH_TREE not set");
        return;
    }
    for (auto _ : state) {
        LocalClockCache horas;
        char linea[19];
        for (const long long t : *tiempos) {
            horas.format(t, linea);
            benchmark::DoNotOptimize(linea);
        }
    }
    state.counters["fechas"] = double(tiempos->size());
}
BENCHMARK(BM_LineasDeFecha)->Unit(benchmark::kMillisecond);

// Reference: localtime_r and strftime for every time.
void BM_LineasDeFechaBiblioteca(benchmark::State& state)
{
    const std::vector<long long>* tiempos = fTiempos();
    if (!tiempos) {
        state.SkipWithError("LUMETRA_BENCH_TREE not set");
        return;
    }
    for (auto _ : state) {
        char linea[20];
        for (const long long t : *tiempos) {
            const std::time_t s = std::time_t(t);
            std::tm l;
            localtime_r(&s, &l);
            std::strftime(linea, sizeof linea, "%Y/%m/%d %H:%M:%S", &l);
            benchmark::DoNotOptimize(linea);
        }
    }
}
BENCHMARK(BM_LineasDeFechaBiblioteca)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "cargar") == 0) {
        CatalogueModel lista;
        fCargar(lista, argv[2]);
        std::printf("%lld filas, pico residente %ld KB\n", static_cast<long long>(lista.rowTotal()),
            fPicoResidenteKB());
        return lista.rowTotal() > 0 ? 0 : 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "primer-orden") == 0) {
        CatalogueModel lista;
        if (!fCargarDatos(QFile::decodeName(argv[2]), fExtensiones(2), lista))
            return 1;
        rusage antes {};
        rusage despues {};
        ::getrusage(RUSAGE_SELF, &antes);
        const auto t0 = std::chrono::steady_clock::now();
        lista.stableSort(CatalogueModel::DateColumn, false);
        const auto t1 = std::chrono::steady_clock::now();
        ::getrusage(RUSAGE_SELF, &despues);
        std::printf("%lld filas, primer orden %.3f ms, %ld fallos de pagina\n",
            static_cast<long long>(lista.rowTotal()),
            std::chrono::duration<double, std::milli>(t1 - t0).count(), despues.ru_minflt - antes.ru_minflt);
        return lista.rowTotal() > 0 ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
