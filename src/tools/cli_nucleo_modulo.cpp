// SPDX-License-Identifier: GPL-3.0-or-later
// Entry point of the core module: the lumetra-cli commands that work on a catalogue, on QtCore and the
// catalogue core. lumetra-cli loads it for them alone; `exif` and `fechas` run without it.
#include "cli_qt.h"

#include <QCoreApplication>

extern "C" __attribute__((visibility("default"))) int lumetra_cli_nucleo(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    const QString strOrden = args.takeFirst();
    if (strOrden == QLatin1String("escanear"))
        return fCliEscanear(args);
    if (strOrden == QLatin1String("conflictos"))
        return fCliConflictos(args);
    if (strOrden == QLatin1String("corregir"))
        return fCliCorregir(args);
    if (strOrden == QLatin1String("deshacer"))
        return fCliDeshacer(args);
    if (strOrden == QLatin1String("filtrar"))
        return fCliFiltrar(args);
    if (strOrden == QLatin1String("baul"))
        return fCliBaul(args);
    fUso();
    return kExitCouldNotRun;
}
