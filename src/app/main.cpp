// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainWindow.h"
#include "app/StartOptions.h"
#include "catalogue/EarlyCatalogueRead.h"
#include "imaging/ImageLimits.h"
#include "platform/QtPlatform.h"
#include "platform/QtSpanish.h"
#include "platform/UnattendedPlatform.h"
#include "viewer/InfoPanel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <cstdio>
#include <memory>

namespace {

// Peak and present resident memory as the kernel reports them.
QByteArray fMemoria()
{
    QFile f(QStringLiteral("/proc/self/status"));
    QByteArray salida;
    if (f.open(QIODevice::ReadOnly)) {
        for (const QByteArray& linea : f.readAll().split('\n')) {
            if (linea.startsWith("VmHWM:") || linea.startsWith("VmRSS:"))
                salida += ' ' + linea.simplified();
        }
    }
    return salida;
}

// The bindir the program is installed into, compiled in: started from there without a root, it
// asks for the folder of the photos.
QString fCarpetaInstalada()
{
#ifdef LUMETRA_BINDIR
    return QStringLiteral(LUMETRA_BINDIR);
#else
    return QString();
#endif
}

// The catalogue of the root the command line names is read while Qt starts (see EarlyCatalogueRead).
std::unique_ptr<lumetra::EarlyCatalogueRead> fLecturaAdelantada(int argc, char* argv[])
{
    QStringList argumentos;
    for (int i = 1; i < argc; ++i)
        argumentos << QString::fromLocal8Bit(argv[i]);
    return lumetra::EarlyCatalogueRead::forArguments(argumentos);
}

} // namespace

int main(int argc, char* argv[])
{
    if (const std::optional<int> intEstado = lumetra::answerStartOptions(argc, argv))
        return *intEstado;
    QElapsedTimer reloj;
    reloj.start();
    const std::unique_ptr<lumetra::EarlyCatalogueRead> adelantada = fLecturaAdelantada(argc, argv);
    QApplication app(argc, argv);
    lumetra::installQtSpanish();
    lumetra::applyImageLimits();
    // The program's title is its name, which message boxes show; a display name is not set, because on
    // X11 Qt would append it to every window caption ("Lumetra 1.3 — Lumetra").
    QApplication::setApplicationName(QStringLiteral("Lumetra"));

    // LUMETRA_MEDIR_INICIO=1 ends the program as soon as the first row is current and prints how long
    // the start took and the memory it used.
    const bool bolMedir = qEnvironmentVariableIntValue("LUMETRA_MEDIR_INICIO") != 0;
    lumetra::QtPlatform real;
    lumetra::UnattendedPlatform medida;
    lumetra::QtPlatform& platform = bolMedir ? medida : real;

    // The command line as one text, the program name left out (the root comes after "___").
    lumetra::MainWindow ventana(platform, app.arguments().mid(1), QCoreApplication::applicationDirPath());
    platform.fPropietario(&ventana);
    ventana.setInstallFolder(fCarpetaInstalada());
    ventana.setEarlyRead(adelantada.get());
    if (!ventana.fCargar())
        return 0;
    if (bolMedir) {
        const qint64 lngMs = reloj.elapsed();
        std::printf("inicio_ms %lld [%s]%s\n", static_cast<long long>(lngMs),
            ventana.informacion().txtInfo1()->text().toLocal8Bit().constData(), fMemoria().constData());
        std::fflush(stdout);
        return 0;
    }
    return app.exec();
}
