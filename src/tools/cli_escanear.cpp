// SPDX-License-Identifier: GPL-3.0-or-later
// lumetra-cli escanear RAIZ [SALIDA|-]: the catalogue build's walk without a window.
// Exit status: 0 everything listed; 1 the walk ran but a folder or file was skipped (for an error,
// or a name the catalogue cannot hold);
// 2 it could not run (a bad argument, a missing root, an output it could not write).
#include "tools/cli_qt.h"

#include "catalogue/FolderWalk.h"
#include "catalogue/ParallelWalk.h"
#include "catalogue/mdlMain.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Where a SALIDA that is not a file to put in place goes: standard output for "-" and for a name of
// standard output itself (/dev/stdout, /proc/self/fd/1), a descriptor of its own for a device or a
// pipe (/dev/null, a FIFO), which a file renamed over the name would replace instead of reaching.
// -1 for a file (or a name not there yet), written beside and renamed into place.
int fSalidaDirecta(std::string_view strSalida)
{
    if (strSalida == "-")
        return STDOUT_FILENO;
    const std::string ruta(strSalida);
    struct stat a, b;
    if (::stat(ruta.c_str(), &a) != 0)
        return -1;
    if (::fstat(STDOUT_FILENO, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino)
        return STDOUT_FILENO;
    if (S_ISREG(a.st_mode) || S_ISDIR(a.st_mode))
        return -1;
    const int fd = ::open(ruta.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    return fd >= 0 ? fd : -2;
}

} // namespace

int fCliEscanear(const CommandLine& line)
{
    if (line.args[0].empty())
        return lumetra::cli::usageError(*line.sub, "RAIZ vacía");
    const std::optional<QString> raiz = lumetra::cli::argPath(line.args[0]);
    if (!raiz)
        return kExitCouldNotRun;
    lumetra::WalkParams p;
    p.folder = lumetra::fElegirRaiz({QStringLiteral("___") + *raiz}, QString());
    const int fdDirecta = line.args.size() == 2 ? fSalidaDirecta(line.args[1]) : STDOUT_FILENO;
    if (fdDirecta == -2) {
        lumetra::cli::errorMessage(lumetra::lastError("open", std::string(line.args[1])));
        return kExitCouldNotRun;
    }
    const bool bolSalida = fdDirecta == -1;
    if (bolSalida) {
        const std::optional<QString> salida = lumetra::cli::argPath(line.args[1]);
        if (!salida)
            return kExitCouldNotRun;
        p.outputFile = *salida;
    }
    lumetra::WalkObserver d;
    const std::string strDirecta = fdDirecta == STDOUT_FILENO ? std::string() : std::string(line.args.back());
    d.onError = [&strDirecta](const lumetra::SysError& e) {
        // The walk names no file for a descriptor it was handed.
        if (!e.path.empty())
            lumetra::cli::coreError(e);
        else if (strDirecta.empty())
            lumetra::cli::errorMessage(e, "error de escritura en la salida estándar");
        else
            lumetra::cli::errorMessage({e.errnum, e.operation, strDirecta});
    };
    // Names the catalogue cannot hold are left out, said one by one: a file skipped, so status 1.
    bool bolOmitidos = false;
    d.onOmitted = [&bolOmitidos](const QByteArray& ruta) {
        bolOmitidos = true;
        lumetra::cli::pathMessage(std::string_view(ruta.constData(), size_t(ruta.size())),
            "omitido: el nombre no cabe en el catálogo (un salto de línea o bytes que no son UTF-8)");
    };
    if (!lumetra::fCarpetaValida(p.folder)) {
        errno = ENOENT;
        lumetra::cli::errorMessage(lumetra::lastError("opendir", std::string(line.args[0])));
        return kExitCouldNotRun;
    }
    lumetra::WalkResult r;
    if (!bolSalida) {
        // Written straight to the descriptor; main's closeOut closes standard output and reports a
        // late failure, a device's is closed here. No fsync: a pipe or a terminal has none, and a
        // caller that redirects to a file decides.
        r = lumetra::ParallelWalk().walk(p.folder, p, d, fdDirecta);
        if (fdDirecta != STDOUT_FILENO && ::close(fdDirecta) != 0 && r.output) {
            const lumetra::SysError e = lumetra::lastError("close", strDirecta);
            lumetra::cli::errorMessage(e);
            r.output = e;
        }
    } else {
        r = lumetra::fEjecutarBusqueda(p, d);
    }
    if (!r.output)
        return kExitCouldNotRun;
    return r.complete && !bolOmitidos ? kExitOk : kExitSomeFailed;
}
