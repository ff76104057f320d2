// SPDX-License-Identifier: GPL-3.0-or-later
// A page of thumbnails as the grid makes it: the generator on each file, then the surface, its
// picture and the QPixmap the button shows. Files come from three folders named by the environment
// (thumbs.sh prepares them): LUMETRA_BENCH_FOTOS (photos with EXIF thumbnails), LUMETRA_BENCH_DESNUDAS
// (the same photos without any EXIF), LUMETRA_BENCH_VIDEOS. The thumbnail cache is a temporary folder.
#include "imaging/cThumbnailGenerator.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QTemporaryDir>
#include <QtConcurrent>

#include <benchmark/benchmark.h>

using lumetra::cThumbnailGenerator;
using lumetra::pcMemDC;

namespace {

// Times batches of 24 thumbnails, each made by the generator and then turned into a pixmap. Every
// BM_ function passes fPagina an environment variable and two flags, cold or warm cache and
// parallel or single-threaded. fPagina builds the job list, prepares the cache and runs the timed
// loop. main has to set g_strCache and XDG_CACHE_HOME before the benchmarks run, because
// fVaciarCache deletes below that path.
constexpr int kPagina = 24;
QString g_strCache;

// Sorting by name before the cut keeps the same files in every run. A short or empty list is
// returned as it is, and the caller rejects it.
QStringList fPagina(const char* variable)
{
    const QString carpeta = qEnvironmentVariable(variable);
    // QDir treats an empty path as the current directory, so without this test an unset variable
    // would list unrelated files.
    if (carpeta.isEmpty())
        return {};
    QStringList archivos;
    for (const QString& n : QDir(carpeta).entryList(QDir::Files, QDir::Name))
        archivos << carpeta + QLatin1Char('/') + n;
    return archivos.mid(0, kPagina);
}

void fVaciarCache()
{
    QDir(g_strCache + QStringLiteral("/thumbnails")).removeRecursively();
}

cThumbnailGenerator::Job fJob(const QString& archivo)
{
    return {archivo, 133, 133, 36};
}

// GUI-thread half of a button: surface, whole picture, pixmap.
int fPixmap(const cThumbnailGenerator::Output& s)
{
    // Stays outside the parallel map because QPixmap belongs to the GUI thread.
    pcMemDC dc;
    dc.CreateFromHBitmap(s.resultado == cThumbnailGenerator::Outcome::Ok ? &s.imagen : nullptr);
    const QPixmap pm = QPixmap::fromImage(dc.Picture(0, 0, -1, -1));
    // The width gives the caller a value that depends on the pixmap, to feed to DoNotOptimize.
    return pm.width();
}

void fPagina(benchmark::State& state, const char* variable, bool bolFria, bool bolParalelo)
{
    const QStringList archivos = fPagina(variable);
    // The per-file counter below divides by kPagina, so a smaller batch would give a wrong figure.
    if (archivos.size() < kPagina) {
        state.SkipWithError("set the folder of 24 files in the environment (see thumbs.sh)");
        return;
    }
    QList<cThumbnailGenerator::Job> trabajos;
    for (const QString& a : archivos)
        trabajos << fJob(a);
    // Warm runs also start empty and then make each thumbnail once, untimed, so they don't depend
    // on what an earlier benchmark left in the cache.
    fVaciarCache();
    if (!bolFria)
        for (const auto& t : trabajos)
            cThumbnailGenerator::make(t);
    int fallos = 0;
    for (auto _ : state) {
        if (bolFria) {
            // Each pass refills the cache, so a cold run empties it before every iteration, with
            // the clock stopped.
            state.PauseTiming();
            fVaciarCache();
            state.ResumeTiming();
        }
        int ancho = 0;
        if (bolParalelo) {
            // Blocks until the pool has finished every job; the pixmaps are then made one by one
            // on this thread.
            const auto salidas = QtConcurrent::blockingMapped(trabajos, cThumbnailGenerator::make);
            for (const auto& s : salidas) {
                ancho += fPixmap(s);
                fallos += s.resultado == cThumbnailGenerator::Outcome::Ok ? 0 : 1;
            }
        } else {
            for (const auto& t : trabajos) {
                const auto s = cThumbnailGenerator::make(t);
                ancho += fPixmap(s);
                fallos += s.resultado == cThumbnailGenerator::Outcome::Ok ? 0 : 1;
            }
        }
        benchmark::DoNotOptimize(ancho);
    }
    if (fallos > 0)
        state.SkipWithError("some files gave no thumbnail");
    // The rate is files times iterations over elapsed time, then inverted to seconds per file: 10
    // iterations in 4.8 s give 240 / 4.8 = 50 files per second, shown as 0.02 s.
    state.counters["s_por_archivo"] = benchmark::Counter(
        double(kPagina), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_FotosExifFria(benchmark::State& s)
{
    fPagina(s, "LUMETRA_BENCH_FOTOS", true, false);
}
void BM_FotosSinExifFriaUnHilo(benchmark::State& s)
{
    fPagina(s, "LUMETRA_BENCH_DESNUDAS", true, false);
}
void BM_FotosSinExifFriaParalelo(benchmark::State& s)
{
    fPagina(s, "LUMETRA_BENCH_DESNUDAS", true, true);
}
void BM_FotosCaliente(benchmark::State& s)
{
    fPagina(s, "LUMETRA_BENCH_DESNUDAS", false, false);
}
void BM_FotosCalienteParalelo(benchmark::State& s)
{
    fPagina(s, "LUMETRA_BENCH_DESNUDAS", false, true);
}
void BM_FotosExifCaliente(benchmark::State& s)
{
    fPagina(s, "LUMETRA_BENCH_FOTOS", false, false);
}
void BM_FotosExifFriaParalelo(benchmark::State& s)
{
    fPagina(s, "LUMETRA_BENCH_FOTOS", true, true);
}
void BM_VideosFriaParalelo(benchmark::State& s)
{
    fPagina(s, "LUMETRA_BENCH_VIDEOS", true, true);
}
void BM_VideosFriaUnHilo(benchmark::State& s)
{
    fPagina(s, "LUMETRA_BENCH_VIDEOS", true, false);
}

// Real time is needed for the parallel cases, since the main thread's CPU time leaves out work
// done in pool threads.
BENCHMARK(BM_FotosExifFria)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FotosSinExifFriaUnHilo)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FotosSinExifFriaParalelo)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FotosCaliente)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FotosCalienteParalelo)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FotosExifCaliente)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FotosExifFriaParalelo)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VideosFriaParalelo)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VideosFriaUnHilo)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Has to precede QGuiApplication, which picks its platform plugin when constructed; a value
    // set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir cache;
    g_strCache = cache.path();
    qputenv("XDG_CACHE_HOME", QFile::encodeName(g_strCache));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
