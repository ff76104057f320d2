// SPDX-License-Identifier: GPL-3.0-or-later
// lumetra-cli escanear RAIZ [SALIDA]: the catalogue build's walk without a window.
// Exit status: 0 everything listed; 1 the walk ran but a folder or file was skipped (for an error,
// or a name the catalogue cannot hold);
// 2 it could not run (a bad argument, a missing root, an output it could not write).
#include "cli_qt.h"

#include "ErrorText.h"
#include "FolderWalk.h"
#include "ParallelWalk.h"
#include "mdlMain.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// Standard error is where the messages go; if it fails too there is nowhere left to say so.
void fAvisar(const QString& strMensaje)
{
    const QByteArray linea = strMensaje.toLocal8Bit() + '\n';
    (void)!std::fwrite(linea.constData(), 1, size_t(linea.size()), stderr);
}

} // namespace

int fCliEscanear(const QStringList& args)
{
    if (args.size() < 1 || args.size() > 2 || args.first().isEmpty()) {
        fUso();
        return kExitCouldNotRun;
    }
    lumetra::WalkParams p;
    p.pstrRuta = lumetra::fElegirRaiz({QStringLiteral("___") + args[0]}, QString());
    if (args.size() == 2)
        p.pstrFile = args[1];
    lumetra::WalkObserver d;
    d.fError = [](const lumetra::SysError& e) { fAvisar(lumetra::fTextoError(e)); };
    // Names the catalogue cannot hold are left out, said one by one: a file skipped, so status 1.
    bool bolOmitidos = false;
    d.fOmitido = [&bolOmitidos](const QByteArray& ruta) {
        bolOmitidos = true;
        fAvisar(QStringLiteral("omitido: ") + lumetra::fRutaEscapada(ruta));
    };
    if (!lumetra::fCarpetaValida(p.pstrRuta)) {
        errno = ENOENT;
        fAvisar(
            lumetra::fTextoError(lumetra::lastError("opendir", QFile::encodeName(args[0]).toStdString())));
        return kExitCouldNotRun;
    }
    lumetra::WalkResult r;
    if (p.pstrFile.isEmpty()) {
        // Written straight to the descriptor; main's closeOut closes it and reports a late failure.
        // No fsync: a pipe or a terminal has none, and a caller that redirects to a file decides.
        r = lumetra::ParallelWalk().walk(p.pstrRuta, p, d, STDOUT_FILENO);
    } else {
        r = lumetra::fEjecutarBusqueda(p, d);
    }
    if (!r.salida)
        return kExitCouldNotRun;
    return r.bolCompleto && !bolOmitidos ? kExitOk : kExitSomeFailed;
}
