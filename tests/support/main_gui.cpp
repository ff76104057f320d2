// Test runner for the windows: offscreen unless told otherwise, since test discovery runs the
// binary at build time, and a test-mode home so no real settings or caches are touched.
#include "ImageLimits.h"

#include <QApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    lumetra::applyImageLimits(); // as the program does at its start
    return RUN_ALL_TESTS();
}
