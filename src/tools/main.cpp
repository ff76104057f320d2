// lumetra-cli: the command-line companion, on the same core as the program.
#include "cli.h"

#include <QGuiApplication>
#include <cstdio>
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
    // Thumbnails need QtGui's image codecs, but never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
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
