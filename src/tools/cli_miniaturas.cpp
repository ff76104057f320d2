// SPDX-License-Identifier: GPL-3.0-or-later
// lumetra-cli miniaturas [--tamano 66|100|133] RAIZ | FICHERO...: makes the thumbnails of the rows
// the list would show for a root (or of the named files) into the shared thumbnail cache, so a
// large tree browses at cache speed afterwards.
//
// Exit status: 0 every thumbnail made and stored; 1 the command ran but some file gave no thumbnail or
// the cache did not take one; 2 it could not run (a bad argument, a root without a catalogue, an
// output it could not write).
#include "tools/cli_qt.h"

#include "catalogue/CatalogueRow.h"
#include "catalogue/IniFile.h"
#include "catalogue/RootFiles.h"
#include "imaging/cThumbnailGenerator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <malloc.h>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <vector>

using lumetra::cThumbnailGenerator;

namespace {

// The media kind the program would list for this root, read without touching its settings file.
int fFotoVideo(const QString& strRaiz)
{
    QFile f(lumetra::rootFiles(strRaiz, lumetra::RootUse::Read).settings());
    if (!f.open(QIODevice::ReadOnly))
        return kExitCouldNotRun;
    bool ok = false;
    const int v = lumetra::IniFile::fValorIni(f.readAll(), lumetra::kSeccionGeneral, "FOTOVIDEO")
                      .trimmed()
                      .toInt(&ok);
    return ok && v >= 0 && v <= 2 ? v : 2;
}

// False when standard output did not take the line (the dispatcher's closeOut reports why).
bool fLinea(const char* prefijo, const QString& ruta)
{
    const QByteArray linea = prefijo + QFile::encodeName(ruta) + '\n';
    return lumetra::cli::writeOut(std::string_view(linea.constData(), size_t(linea.size())));
}

} // namespace

int fCliMiniaturas(const CommandLine& line)
{
    int intLado = 133;
    if (const std::optional<std::string_view> t = line.value("--tamano")) {
        if (*t != "66" && *t != "100" && *t != "133")
            return lumetra::cli::usageError(*line.sub, "--tamano: 66, 100 o 133");
        intLado = lumetra::cli::argText(*t).toInt();
    }
    int intFallos = 0;
    QList<cThumbnailGenerator::Job> trabajos;
    const std::optional<QString> primera
        = line.args.size() == 1 ? lumetra::cli::argPath(line.args[0]) : std::optional<QString>();
    if (line.args.size() == 1 && !primera) {
        // A root refused leaves nothing to do; a file refused is a file without its thumbnail.
        struct stat st;
        return ::stat(std::string(line.args[0]).c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? kExitCouldNotRun
                                                                                          : kExitSomeFailed;
    }
    if (primera && QFileInfo(*primera).isDir()) {
        const std::optional<bool> formatos = fFormatosDe(line, *primera);
        if (!formatos)
            return kExitCouldNotRun;
        const auto filas = lumetra::loadCatalogueRows(*primera, fFotoVideo(*primera), *formatos);
        if (!filas) {
            lumetra::cli::errorMessage(filas.error());
            return kExitCouldNotRun;
        }
        for (const lumetra::CatalogueRow& fila : *filas)
            trabajos.push_back({fila.strRuta, intLado, intLado, 36, true});
    } else {
        for (const std::string_view a : line.args) {
            // A name refused is a file without its thumbnail.
            const std::optional<QString> ruta = primera ? primera : lumetra::cli::argPath(a);
            if (ruta)
                trabajos.push_back({QDir::cleanPath(*ruta), intLado, intLado, 36, true});
            else
                ++intFallos;
        }
    }

    // Every picture takes and frees buffers of a few megabytes (libheif holds a HEIC's whole coded
    // photo while it opens the file). Kept in the workers' heaps instead of going back to the system
    // and being faulted in again for the next file, they cost about a tenth less time over a folder of
    // phone photos; the peak stays what the workers hold at once.
    ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 64 << 20);

    // Made in parallel, reported in list order as each one is ready, and forgotten once reported: a
    // picture is dropped as soon as it is made, and the threads run at most a window of jobs ahead of
    // the lines, so memory stays flat whatever the number of files.
    struct Hecho {
        bool ok = false;
        std::optional<lumetra::SysError> errorCache;
        bool listo = false;
    };
    const qsizetype total = trabajos.size();
    const int intHilos = std::max(1, QThread::idealThreadCount());
    // The window holds outcomes only, a few bytes each: wide enough that a slow picture does not
    // leave the threads idle behind it.
    constexpr qsizetype ventana = 4096;
    std::vector<Hecho> hechos(size_t(std::min(ventana, std::max<qsizetype>(total, 1))));
    std::mutex mutex;
    std::condition_variable cvHecho, cvVentana;
    qsizetype siguiente = 0, escritos = 0;
    bool bolParar = false;
    auto trabajar = [&] {
        std::unique_lock lock(mutex);
        for (;;) {
            cvVentana.wait(lock, [&] {
                return bolParar || siguiente >= total || siguiente < escritos + qsizetype(hechos.size());
            });
            if (bolParar || siguiente >= total)
                return;
            const qsizetype i = siguiente++;
            lock.unlock();
            const cThumbnailGenerator::Output salida = cThumbnailGenerator::make(trabajos[i]);
            // A thumbnail the cache did not take is not done: the next browse would make it again.
            Hecho h {salida.resultado == cThumbnailGenerator::Outcome::Ok && !salida.errorCache,
                salida.errorCache, true};
            lock.lock();
            hechos[size_t(i % qsizetype(hechos.size()))] = std::move(h);
            cvHecho.notify_all();
        }
    };
    std::vector<std::thread> hilos;
    try {
        for (int k = 0; k < intHilos && k < total; ++k)
            hilos.emplace_back(trabajar);
    } catch (const std::system_error&) {
        // Fewer threads than wanted: the ones started do the work.
    }
    auto terminar = [&] {
        {
            std::lock_guard lock(mutex);
            bolParar = true;
        }
        cvVentana.notify_all();
        for (std::thread& t : hilos)
            t.join();
    };
    const bool bolProgreso = fEsTerminal(2);
    bool bolCacheDicha = false;
    for (qsizetype i = 0; i < total; ++i) {
        Hecho h;
        if (hilos.empty()) {
            // No thread could be started: each picture is made here, just before its line.
            const cThumbnailGenerator::Output salida = cThumbnailGenerator::make(trabajos[i]);
            h = {salida.resultado == cThumbnailGenerator::Outcome::Ok && !salida.errorCache,
                salida.errorCache, true};
        } else {
            std::unique_lock lock(mutex);
            Hecho& slot = hechos[size_t(i % qsizetype(hechos.size()))];
            cvHecho.wait(lock, [&] { return slot.listo; });
            h = std::move(slot);
            slot = Hecho();
            escritos = i + 1;
        }
        cvVentana.notify_all();
        intFallos += h.ok ? 0 : 1;
        if (h.errorCache && !bolCacheDicha) {
            lumetra::cli::errorMessage(*h.errorCache);
            bolCacheDicha = true;
        }
        if (!fLinea(h.ok ? "ok " : "fallo ", trabajos[i].Filename)) {
            terminar();
            return kExitCouldNotRun;
        }
        if (bolProgreso && ((i + 1) % 16 == 0 || i + 1 == total)) {
            lumetra::cli::flushOut();
            std::fprintf(
                stderr, "\r%lld de %lld", static_cast<long long>(i + 1), static_cast<long long>(total));
        }
    }
    terminar();
    if (bolProgreso && total > 0)
        std::fputc('\n', stderr);
    // Standard output is flushed and closed by the dispatcher, which turns a late failure into 2.
    return intFallos > 0 ? kExitSomeFailed : kExitOk;
}
