// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestUtil.h"
#include "catalogue/mdlMain.h"
#include "support/FakePlatform.h"

#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>

using namespace lumetra;
using namespace lumetra::test;

// Checks the start-up helpers in order of use: fElegirRaiz turns the arguments into a root folder,
// fCarpetaValida accepts or refuses that text, fPermisoEscritura probes whether the folder can be
// written, and fComprobarFormatoFecha vets a date pattern. A bad argument does not stop the first
// step; it comes back as a string for the second to refuse. Tests that need real files work in a
// temporary folder of their own.
TEST(StartUp, RaizDesdeLaLineaDeOrdenes)
{
    // Relative roots resolve against the current folder, so it is read at run time and the table
    // holds wherever the test is started.
    const QString cwd = QDir::currentPath() + "/";
    struct Caso {
        QStringList args;
        QString esperada;
    } casos[] = {
        {{}, "/prog/"}, {{"___/fotos/2009"}, "/fotos/2009/"},
        {{"___/fotos/2009/"}, "/fotos/2009/"}, // no doubled "/"
        {{"/fotos/2009"}, "/prog/"}, // without "___" it is ignored
        {{"___/mis", "fotos"}, "/mis fotos/"}, // arguments joined by one blank
        {{"___\"/fotos\""}, cwd + "\"/fotos\"/"}, // quotes kept: a relative name
        {{"___ /fotos"}, cwd + " /fotos/"}, // no trimming
        {{"__/fotos"}, "/prog/"}, {{"___fotos"}, cwd + "fotos/"}, // relative roots are made absolute
        {{"___./a/../fotos/"}, cwd + "fotos/"}, {{"___/f/./x/../2009"}, "/f/2009/"},
        {{"___"}, ""}, // no root, not "/"
    };
    for (const Caso& c : casos)
        EXPECT_EQ(fElegirRaiz(c.args, "/prog"), c.esperada) << c.args.join('|').toStdString();
}

// QDir takes an empty path for the current folder, so an empty root has to be refused explicitly.
TEST(StartUp, RaizVaciaNoEsValida)
{
    EXPECT_FALSE(fCarpetaValida(fElegirRaiz({"___"}, "/prog")));
    EXPECT_FALSE(fCarpetaValida(""));
}

TEST(StartUp, RaizEntrecomilladaNoEsValida)
{
    QTemporaryDir dir;
    // The same existing folder is tried with and without quotes, so only the quotes can explain
    // the refusal.
    const QString strRaiz = fElegirRaiz({"___\"" + dir.path() + "\""}, "/prog");
    EXPECT_FALSE(fCarpetaValida(strRaiz));
    EXPECT_TRUE(fCarpetaValida(fElegirRaiz({"___" + dir.path()}, "/prog")));
    writeFile(dir.filePath("f.txt"), "x");
    EXPECT_FALSE(fCarpetaValida(dir.filePath("f.txt") + "/")); // a file, not a folder
    EXPECT_FALSE(fCarpetaValida(dir.filePath("nada") + "/"));
}

TEST(StartUp, FormatoDeFecha)
{
    // Letter case is free, but the order, the number of letters and the "/" are fixed:
    // "dd/mm/yyyy" passes, "d/M/yyyy" does not.
    struct Caso {
        const char* patron;
        bool ok;
    } casos[] = {{"dd/MM/yyyy", true}, {"DD/MM/YYYY", true}, {"dd/mm/yyyy", true}, {"d/M/yyyy", false},
        {"yyyy/MM/dd", false}, {"dd/MM/yy", false}, {"dd-MM-yyyy", false}, {"", false}};
    for (const Caso& c : casos)
        EXPECT_EQ(fComprobarFormatoFecha(QString(c.patron)), c.ok) << c.patron;
}

TEST(StartUp, PermisoEscrituraNoDestruyeUnArchivoAjeno)
{
    QTemporaryDir dir;
    const QString strRaiz = fRutaBarra(dir.path());
    EXPECT_TRUE(fPermisoEscritura(strRaiz));
    EXPECT_EQ(QDir(strRaiz).entryList(QDir::Files | QDir::Hidden).size(), 0); // nothing left behind

    // A user's file that already has this name must keep its bytes, and the probe must leave no
    // second file beside it.
    writeFile(strRaiz + "prueba_escritura.txt", "notas del usuario");
    EXPECT_TRUE(fPermisoEscritura(strRaiz));
    EXPECT_EQ(readFile(strRaiz + "prueba_escritura.txt"), "notas del usuario");
    EXPECT_EQ(QDir(strRaiz).entryList(QDir::Files | QDir::Hidden), QStringList {"prueba_escritura.txt"});

    EXPECT_FALSE(fPermisoEscritura(strRaiz + "no_existe/"));
}

TEST(StartUp, PermisoEscrituraEnCarpetaDeSoloLectura)
{
    QTemporaryDir dir;
    const QString strRaiz = fRutaBarra(dir.path());
    fAbrirATodos(dir.path(), 0555);
    // Root ignores the permission bits, so a direct call would succeed even with mode 0555.
    if (fSomosRoot()) {
        EXPECT_EQ(test::asNobody([&] { return fPermisoEscritura(strRaiz) ? 1 : 0; }), 0);
        fAbrirATodos(dir.path(), 0777);
        EXPECT_EQ(test::asNobody([&] { return fPermisoEscritura(strRaiz) ? 1 : 0; }), 1); // the test can fail
    } else {
        EXPECT_FALSE(fPermisoEscritura(strRaiz));
    }
    // Gives the owner write access back, which deleting anything inside would need; the listing
    // then shows that the refused probe left no file.
    fAbrirATodos(dir.path(), 0700);
    EXPECT_TRUE(QDir(strRaiz).entryList(QDir::Files | QDir::Hidden).isEmpty());
}
