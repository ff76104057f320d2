// lumetra-cli escanear RAIZ [SALIDA]: the catalogue build's walk without a window.
#include "cli.h"

#include "ParallelWalk.h"
#include "mdlMain.h"

#include <QFile>
#include <cstdio>
#include <unistd.h>

int fCliEscanear(const QStringList& args)
{
    if (args.size() < 1 || args.size() > 2 || args.first().isEmpty()) {
        fUso();
        return 2;
    }
    lumetra::WalkParams p;
    p.pstrRuta = lumetra::fRutaBarra(args[0]);
    if (args.size() == 2)
        p.pstrFile = args[1];
    bool bolFalloGrave = false;
    lumetra::WalkObserver d;
    d.fError = [](int, const QString& strMensaje) {
        const QByteArray linea = strMensaje.toLocal8Bit() + '\n';
        std::fwrite(linea.constData(), 1, size_t(linea.size()), stderr);
    };
    if (!lumetra::fCarpetaValida(p.pstrRuta))
        bolFalloGrave = true;
    bool bolOk;
    if (p.pstrFile.isEmpty()) {
        bolOk = lumetra::ParallelWalk().walk(p.pstrRuta, p, d, STDOUT_FILENO);
    } else {
        bolOk = lumetra::ParallelWalk().run(p, d);
        if (!bolOk && !QFile::exists(p.pstrFile))
            bolFalloGrave = true;
    }
    (void)bolOk; // errors deeper in the tree were reported; the rest was written
    return bolFalloGrave ? 1 : 0;
}
