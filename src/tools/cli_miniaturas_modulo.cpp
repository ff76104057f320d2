// SPDX-License-Identifier: GPL-3.0-or-later
// Entry point of the thumbnail module. The thumbnails need QtGui and FFmpeg, whose libraries take
// far longer to load than a date or EXIF run over hundreds of files takes to do its work, so
// lumetra-cli loads this module only for `miniaturas`.
#include "tools/cli_qt.h"

#include "imaging/ImageLimits.h"

#include <QCoreApplication>

namespace {

// Qt's own warnings take the form of every other message.
void fMensajeQt(QtMsgType, const QMessageLogContext&, const QString& strTexto)
{
    lumetra::cli::message(strTexto);
}

} // namespace

extern "C" __attribute__((visibility("default"))) int lumetra_cli_miniaturas(
    int, char** argv, const CommandLine* line)
{
    qInstallMessageHandler(fMensajeQt);
    // Image codecs, never a display: QImage and its readers need no platform plugin, and starting one
    // (with its font configuration) took a third of a small run's time.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The command line is read already: Qt gets the program's name alone, so that it takes no
    // argument for one of its own options ("-platform" after "--" is a file name).
    int intArgs = 1;
    QCoreApplication app(intArgs, argv);
    // The window's own limit, so the command stores no failure for a photo the window can show.
    lumetra::applyImageLimits();
    return fCliMiniaturas(*line);
}
