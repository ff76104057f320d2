// SPDX-License-Identifier: GPL-3.0-or-later
// Test runner for the windows: offscreen unless told otherwise, since test discovery runs the
// binary at build time, and a test-mode home so no real settings or caches are touched.
#include "imaging/ImageLimits.h"
#include "support/RunFolder.h"

#include <QApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    const lumetra::test::RunFolder run(argv[0]);
    QStandardPaths::setTestModeEnabled(true);
    // The thumbnail cache lives under $XDG_CACHE_HOME: a private one for the run, so that no test writes
    // into the user's own cache (test mode does not cover it).
    QTemporaryDir cache;
    if (qEnvironmentVariableIsEmpty("XDG_CACHE_HOME") && cache.isValid())
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    QApplication app(argc, argv);
    lumetra::applyImageLimits(); // as the program does at its start
    return RUN_ALL_TESTS();
}
