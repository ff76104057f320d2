// SPDX-License-Identifier: GPL-3.0-or-later
// Entry point of the core module: the lumetra-cli commands that work on a catalogue, on QtCore and the
// catalogue core. lumetra-cli loads it for them alone; `exif` and `fechas` run without it.
#include "tools/cli_qt.h"

#include <QCoreApplication>

namespace {

// Qt's own warnings take the form of every other message.
void fMensajeQt(QtMsgType, const QMessageLogContext&, const QString& strTexto)
{
    lumetra::cli::message(strTexto);
}

} // namespace

extern "C" __attribute__((visibility("default"))) int lumetra_cli_nucleo(
    int, char** argv, const CommandLine* line)
{
    qInstallMessageHandler(fMensajeQt);
    // The command line is read already: Qt gets the program's name alone, so that it takes no
    // argument for one of its own options ("-platform" after "--" is a file name).
    int intArgs = 1;
    QCoreApplication app(intArgs, argv);
    const std::string_view strOrden = line->sub->name;
    if (strOrden == "escanear")
        return fCliEscanear(*line);
    if (strOrden == "conflictos")
        return fCliConflictos(*line);
    if (strOrden == "corregir")
        return fCliCorregir(*line);
    if (strOrden == "deshacer")
        return fCliDeshacer(*line);
    if (strOrden == "nombres")
        return fCliNombres(*line);
    if (strOrden == "filtrar")
        return fCliFiltrar(*line);
    return fCliBaul(*line);
}
