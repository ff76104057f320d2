// SPDX-License-Identifier: GPL-3.0-or-later
// lumetra-cli conflictos [--resumen] RAIZ: the full path of every listed file whose date is not
// correct, in the list's date order; or only how many there are, by the date that could correct them.
#include "tools/cli_qt.h"

#include "catalogue/CatalogueRow.h"
#include "catalogue/ParallelWalk.h"
#include "catalogue/clsFile.h"

#include <QFile>
#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

using lumetra::clsFile;

namespace {

// Files are analysed in runs of kRun on as many threads as this process may use, and the runs are
// written in list order as they are done: the output is the one a single thread gives, byte for
// byte, with the messages between the same lines.
constexpr size_t kRun = 64;

// The witnesses that could correct a wrong date, in the order a file is counted in the first it has:
// the ones corregir --desde exif applies, then --desde takeout's, then --desde nombre's.
enum Witness { kExif, kVideo, kTakeout, kName, kNone, kWitnesses };
constexpr std::array<const char*, kWitnesses> kWitnessWords
    = {"exif", "video", "takeout", "nombre", "ninguna"};

Witness witness(const clsFile& f)
{
    if (!f.fReloj(clsFile::Fecha::Exif).bolVacia())
        return f.bolExifDeVideo() ? kVideo : kExif;
    if (!f.fReloj(clsFile::Fecha::Takeout).bolVacia())
        return kTakeout;
    if (!f.fReloj(clsFile::Fecha::Nombre1).bolVacia() || !f.fReloj(clsFile::Fecha::Nombre2).bolVacia())
        return kName;
    return kNone;
}

struct Run {
    // What the run writes, in order: pieces for standard output (false) and standard error (true).
    std::vector<std::pair<bool, std::string>> pieces;
    bool failed = false; // a listed file could not be read
    bool done = false;
    std::array<size_t, kWitnesses> counts {}; // --resumen: the wrong dates by witness
};

void add(Run& r, bool toError, std::string_view s)
{
    if (r.pieces.empty() || r.pieces.back().first != toError)
        r.pieces.emplace_back(toError, std::string());
    r.pieces.back().second.append(s);
}

void analyse(const std::vector<lumetra::CatalogueRow>& rows, size_t from, size_t to, bool progress,
    bool summary, Run& r)
{
    clsFile objFichero;
    for (size_t i = from; i < to; ++i) {
        const QString& strRuta = rows[i].strRuta;
        // A file that no longer exists has no correct date either.
        objFichero.fCargar(strRuta);
        const QByteArray ruta = QFile::encodeName(strRuta);
        const std::string_view v(ruta.constData(), size_t(ruta.size()));
        if (!objFichero.bolFechaCorrecta() && summary) {
            ++r.counts[witness(objFichero)];
        } else if (!objFichero.bolFechaCorrecta()) {
            add(r, false, v);
            add(r, false, "\n");
        }
        // One that exists but cannot be read got its verdict without its EXIF dates.
        if (objFichero.bolDatos() && !objFichero.bolLegible()) {
            // Below the progress line on a terminal, which goes on after it.
            add(r, true, (progress ? "\n" : "") + lumetra::cli::messageLine(v, "no se puede leer"));
            r.failed = true;
        }
    }
}

// False once standard output has failed: the rest would be analysed for nothing.
bool write(const Run& r)
{
    for (const auto& [toError, text] : r.pieces) {
        if (toError) {
            lumetra::cli::flushOut(); // the lines so far, then the message about this file
            std::fwrite(text.data(), 1, text.size(), stderr);
        } else if (!lumetra::cli::writeOut(text)) {
            return false;
        }
    }
    return true;
}

} // namespace

int fCliConflictos(const CommandLine& line)
{
    if (line.args[0].empty())
        return lumetra::cli::usageError(*line.sub, "RAIZ vacía");
    const std::optional<QString> raiz = lumetra::cli::argPath(line.args[0]);
    if (!raiz)
        return kExitCouldNotRun;
    // Without its catalogue a root has no list to check: the command cannot run.
    const std::optional<bool> formatos = fFormatosDe(line, *raiz);
    if (!formatos)
        return kExitCouldNotRun;
    const auto filas = lumetra::loadCatalogueRows(*raiz, 2, *formatos);
    if (!filas) {
        lumetra::cli::errorMessage(filas.error());
        return kExitCouldNotRun;
    }

    const bool bolProgreso = fEsTerminal(2);
    const bool bolResumen = line.has("--resumen");
    const size_t intTotal = filas->size();
    const size_t intRuns = (intTotal + kRun - 1) / kRun;
    std::vector<Run> runs(intRuns);
    std::mutex mutex;
    std::condition_variable doneCv;
    std::atomic<size_t> next = 0;
    std::atomic<bool> stop = false;
    auto takeRuns = [&] {
        for (size_t k; !stop && (k = next++) < intRuns;) {
            analyse(*filas, k * kRun, std::min(intTotal, (k + 1) * kRun), bolProgreso, bolResumen, runs[k]);
            {
                std::lock_guard lock(mutex);
                runs[k].done = true;
            }
            doneCv.notify_one();
        }
    };
    std::vector<std::thread> pool;
    const size_t intHilos = std::min<size_t>(size_t(lumetra::ParallelWalk::allowedCpus()), intRuns);
    if (intHilos > 1) {
        try {
            for (size_t t = 0; t < intHilos; ++t)
                pool.emplace_back(takeRuns);
        } catch (const std::system_error&) {
            // No more threads to be had: the ones started, or this one below, do the rest.
        }
    }

    int intEstado = kExitOk;
    std::array<size_t, kWitnesses> counts {};
    bool bolEscrito = true;
    for (size_t k = 0; k < intRuns; ++k) {
        if (pool.empty()) {
            // One CPU: each run is analysed here, just before it is written.
            analyse(*filas, k * kRun, std::min(intTotal, (k + 1) * kRun), bolProgreso, bolResumen, runs[k]);
        } else {
            std::unique_lock lock(mutex);
            doneCv.wait(lock, [&] { return runs[k].done; });
        }
        if (bolProgreso)
            std::fprintf(stderr, "\r%zu de %zu", std::min(intTotal, (k + 1) * kRun), intTotal);
        if (runs[k].failed)
            intEstado = kExitSomeFailed;
        for (size_t w = 0; w < counts.size(); ++w)
            counts[w] += runs[k].counts[w];
        bolEscrito = write(runs[k]);
        runs[k] = Run();
        if (!bolEscrito)
            break;
    }
    stop = true;
    for (std::thread& t : pool)
        t.join();
    if (bolProgreso && intTotal > 0)
        std::fputc('\n', stderr);
    if (bolResumen && bolEscrito) {
        std::string resumen;
        size_t total = 0;
        for (size_t w = 0; w < counts.size(); ++w) {
            resumen += std::string(kWitnessWords[w]) + '\t' + std::to_string(counts[w]) + '\n';
            total += counts[w];
        }
        resumen += "total\t" + std::to_string(total) + '\n';
        lumetra::cli::writeOut(resumen);
    }
    return intEstado;
}
