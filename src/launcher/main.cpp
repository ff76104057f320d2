// SPDX-License-Identifier: GPL-3.0-or-later
// lumetra-abrir: starts Lumetra on a folder, the way a desktop's application menu or file manager
// starts programs. Given a folder (or a file, for its folder) it starts "lumetra ___FOLDER"; given
// nothing it asks for the folder first, since an installed program's own folder is no catalogue.
#include "LaunchEnvironment.h"
#include "QtSpanish.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    // A folder on the command line needs no window, and so no display.
    std::unique_ptr<QCoreApplication> app;
    if (argc > 1)
        app = std::make_unique<QCoreApplication>(argc, argv);
    else
        app = std::make_unique<QApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Lumetra"));
    lumetra::installQtSpanish();

    QString folder;
    if (argc > 1) {
        const QString given = QCoreApplication::arguments().at(1);
        if (!QFileInfo::exists(given)) {
            std::fprintf(stderr, "lumetra-abrir: %s: no existe\n", qPrintable(given));
            return 2;
        }
        folder = given;
    } else {
        const QString last = lumetra::readLastFolder();
        folder = QFileDialog::getExistingDirectory(nullptr,
            QStringLiteral("Selecciona la carpeta de tus fotos:"),
            QFileInfo(last).isDir() ? last : QDir::homePath(), QFileDialog::ShowDirsOnly);
        if (folder.isEmpty())
            return 0;
        lumetra::writeLastFolder(folder);
    }

    // The program installed beside the launcher, else the one on the PATH.
    QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/lumetra");
    if (!QFileInfo(program).isExecutable())
        program = QStringLiteral("lumetra");
    QProcess process;
    process.setProgram(program);
    process.setArguments({lumetra::rootArgument(folder)});
    process.setProcessEnvironment(lumetra::launchEnvironment(QProcessEnvironment::systemEnvironment()));
    if (!process.startDetached()) {
        std::fprintf(
            stderr, "lumetra-abrir: %s: %s\n", qPrintable(program), qPrintable(process.errorString()));
        return 2;
    }
    return 0;
}
