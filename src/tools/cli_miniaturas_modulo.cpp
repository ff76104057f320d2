// SPDX-License-Identifier: GPL-3.0-or-later
// Entry point of the thumbnail module. The thumbnails need QtGui and FFmpeg, whose libraries take
// far longer to load than a date or EXIF run over hundreds of files takes to do its work, so
// lumetra-cli loads this module only for `miniaturas`.
#include "cli_qt.h"

#include "ImageLimits.h"

#include <QCoreApplication>

extern "C" __attribute__((visibility("default"))) int lumetra_cli_miniaturas(int argc, char** argv)
{
    // Image codecs, never a display: QImage and its readers need no platform plugin, and starting one
    // (with its font configuration) took a third of a small run's time.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    // The window's own limit, so the command stores no failure for a photo the window can show.
    lumetra::applyImageLimits();
    return fCliMiniaturas(QCoreApplication::arguments().mid(2));
}
