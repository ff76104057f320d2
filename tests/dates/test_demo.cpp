// SPDX-License-Identifier: GPL-3.0-or-later
// The demo tree shows what it is meant to show: dated and undated names, EXIF conflicts, the X_ folder.
#include "ImprimirQt.h"
#include "catalogue/clsFile.h"

#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using lumetra::clsFile;

namespace {

// Runs the demo program twice into separate folders and compares the files byte by byte, then
// checks the verdict on chosen photos.
TEST(DemoTree, IsDeterministicAndCarriesItsDateCases)
{
    QTemporaryDir a, b;
    for (const QTemporaryDir* dir : {&a, &b}) {
        QProcess p;
        // LUMETRA_DEMO is a macro that has to expand to a string literal, as QStringLiteral
        // accepts nothing else.
        p.start(QStringLiteral(LUMETRA_DEMO), {dir->path()});
        // These are ASSERTs because the rest reads both trees and means nothing after a failed
        // run.
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }
    QStringList ficheros;
    QDirIterator it(a.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        ficheros << it.next().mid(a.path().size() + 1);
    // QDirIterator promises no order; sorting keeps the order of failures stable.
    ficheros.sort();
    EXPECT_GE(ficheros.filter(QStringLiteral(".JPG"), Qt::CaseInsensitive).size(), 30);
    EXPECT_FALSE(ficheros.filter(QStringLiteral("X_ocultas/")).isEmpty());
    for (const QString& f : ficheros) {
        QFile fa(a.filePath(f)), fb(b.filePath(f));
        // A file that the second run did not write fails to open here and stops the test.
        ASSERT_TRUE(fa.open(QIODevice::ReadOnly) && fb.open(QIODevice::ReadOnly)) << f.toStdString();
        EXPECT_EQ(fa.readAll(), fb.readAll()) << f.toStdString();
    }

    // conExif tells on what a verdict can rest: 30012010.jpg is correct without EXIF, so its
    // day-first name, 30 January 2010, has to carry it.
    struct Caso {
        const char* ruta;
        bool correcta;
        bool conExif;
    };
    const Caso casos[] = {
        {"2006/2006-12 Navidad/DSC_0001.JPG", true, true},
        {"2006/2006-12 Navidad/DSC_0004.JPG", false, true},
        {"2007/2007-08 Vacaciones/Playa/IMG_0105.JPG", true, true},
        {"2007/2007-08 Vacaciones/Playa/IMG_0106.JPG", false, true},
        {"2008/Cumpleaños Ana/IMG_20080322_171500.jpg", false, true},
        {"2008/Cumpleaños Ana/IMG_20080322_173330.jpg", true, true},
        {"2009/2009-07 Verano/Escaneada_0001.jpg", true, true},
        {"2010/Nieve/30012010.jpg", true, false},
        {"2010/Nieve/abuelos escaneada.jpg", false, false},
    };
    clsFile objFichero;
    for (const Caso& c : casos) {
        objFichero.fCargar(a.filePath(QString::fromUtf8(c.ruta)));
        EXPECT_TRUE(objFichero.bolDatos()) << c.ruta;
        EXPECT_EQ(objFichero.bolFechaCorrecta(), c.correcta) << c.ruta;
        // The empty date is valid, so the presence of EXIF is read by comparing with it.
        EXPECT_EQ(objFichero.datExif() != clsFile::fFechaVacia(), c.conExif) << c.ruta;
    }
}

} // namespace
