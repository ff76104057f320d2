// SPDX-License-Identifier: GPL-3.0-or-later
// lumetra-cli conflictos RAIZ: the full path of every listed file whose date is not correct, in
// the list's date order.
#include "cli_qt.h"

#include "CatalogueRow.h"
#include "ParallelWalk.h"
#include "clsFile.h"

#include <QFile>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Files are analysed in runs of kRun on as many threads as this process may use, and the runs are
// written in list order as they are done: the output is the one a single thread gives, byte for
// byte, with the messages between the same lines.
constexpr size_t kRun = 64;

struct Run {
    // What the run writes, in order: pieces for standard output (false) and standard error (true).
    std::vector<std::pair<bool, std::string>> pieces;
    bool failed = false; // a listed file could not be read
    bool done = false;
};

void add(Run& r, bool toError, std::string_view s)
{
    if (r.pieces.empty() || r.pieces.back().first != toError)
        r.pieces.emplace_back(toError, std::string());
    r.pieces.back().second.append(s);
}

void analyse(const std::vector<lumetra::CatalogueRow>& rows, size_t from, size_t to, bool progress, Run& r)
{
    clsFile objFichero;
    for (size_t i = from; i < to; ++i) {
        const QString& strRuta = rows[i].strRuta;
        // A file that no longer exists has no correct date either.
        objFichero.fCargar(strRuta);
        const QByteArray ruta = QFile::encodeName(strRuta);
        const std::string_view v(ruta.constData(), size_t(ruta.size()));
        if (!objFichero.bolFechaCorrecta()) {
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
    const size_t intTotal = filas->size();
    const size_t intRuns = (intTotal + kRun - 1) / kRun;
    std::vector<Run> runs(intRuns);
    std::mutex mutex;
    std::condition_variable doneCv;
    std::atomic<size_t> next = 0;
    std::atomic<bool> stop = false;
    auto takeRuns = [&] {
        for (size_t k; !stop && (k = next++) < intRuns;) {
            analyse(*filas, k * kRun, std::min(intTotal, (k + 1) * kRun), bolProgreso, runs[k]);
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
    for (size_t k = 0; k < intRuns; ++k) {
        if (pool.empty()) {
            // One CPU: each run is analysed here, just before it is written.
            analyse(*filas, k * kRun, std::min(intTotal, (k + 1) * kRun), bolProgreso, runs[k]);
        } else {
            std::unique_lock lock(mutex);
            doneCv.wait(lock, [&] { return runs[k].done; });
        }
        if (bolProgreso)
            std::fprintf(stderr, "\r%zu de %zu", std::min(intTotal, (k + 1) * kRun), intTotal);
        if (runs[k].failed)
            intEstado = kExitSomeFailed;
        const bool ok = write(runs[k]);
        runs[k] = Run();
        if (!ok)
            break;
    }
    stop = true;
    for (std::thread& t : pool)
        t.join();
    if (bolProgreso && intTotal > 0)
        std::fputc('\n', stderr);
    return intEstado;
}
