// lumetra-cli: the command-line companion, on the same core as the program.
#include "cli.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>

void fUso()
{
    std::fputs("uso: lumetra-cli escanear RAIZ [SALIDA]\n"
               "     lumetra-cli exif [--json] FICHERO...\n"
               "     lumetra-cli fechas FICHERO...\n"
               "     lumetra-cli conflictos RAIZ\n"
               "     lumetra-cli miniaturas [--tamano 66|100|133] RAIZ | FICHERO...\n",
               stderr);
}

bool fEsTerminal(int fd) { return isatty(fd) == 1; }

int main(int argc, char** argv)
{
    // Only the thumbnails need QtGui (image codecs, never a display); the other commands start
    // on QtCore alone, since a run over a few hundred files is dominated by start-up otherwise.
    std::unique_ptr<QCoreApplication> app;
    if (argc > 1 && std::strcmp(argv[1], "miniaturas") == 0) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty()) {
        fUso();
        return 2;
    }
    const QString strOrden = args.takeFirst();
    if (strOrden == QLatin1String("escanear"))
        return fCliEscanear(args);
    if (strOrden == QLatin1String("exif"))
        return fCliExif(args);
    if (strOrden == QLatin1String("fechas"))
        return fCliFechas(args);
    if (strOrden == QLatin1String("conflictos"))
        return fCliConflictos(args);
    if (strOrden == QLatin1String("miniaturas"))
        return fCliMiniaturas(args);
    fUso();
    return 2;
}
