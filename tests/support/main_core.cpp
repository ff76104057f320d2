// SPDX-License-Identifier: GPL-3.0-or-later
// Test runner for the layers below the widgets.
#include "support/RunFolder.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const lumetra::test::RunFolder run(argv[0]);
    QStandardPaths::setTestModeEnabled(true);
    // The thumbnail cache lives under $XDG_CACHE_HOME: a private one for the run, so that no test writes
    // into the user's own cache (test mode does not cover it).
    QTemporaryDir cache;
    if (qEnvironmentVariableIsEmpty("XDG_CACHE_HOME") && cache.isValid())
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
