// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestUtil.h"
#include "catalogue/IniFile.h"
#include "catalogue/mdlMain.h"

#include "support/SmallTmpfs.h"

#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace lumetra;
using namespace lumetra::test;
using lumetra::test::SmallTmpfs;

// Checks the settings file of a root at two levels. fValorIni and fConValorIni work on text alone:
// one finds a value, the other returns the text with one value set and the remaining lines
// untouched. The tests on IniFile objects then use real files and compare the bytes left on disk,
// because a read may write a default and a failed write must keep the old contents. With false as
// its second argument the object is expected to leave the folder as it was.
TEST(IniFile, LecturaDeTexto)
{
    struct Caso {
        const char* contenido;
        const char* seccion;
        const char* clave;
        const char* valor;
    } casos[] = {
        {"[GENERAL]\r\nANCHO=3000\r\n", "GENERAL", "ANCHO", "3000"},
        {"[general]\r\nancho=2500\r\n", "GENERAL", "ANCHO", "2500"}, // case-insensitive
        {"  [ GENERAL ]  \nANCHO  =  12 \n", "GENERAL", "ANCHO", "12"}, // blanks trimmed, LF ends
        {"[GENERAL]\r\nANCHO=\r\n", "GENERAL", "ANCHO", ""}, // empty value
        {"[GENERAL]\r\nANCHO=1\r\nANCHO=2\r\n", "GENERAL", "ANCHO", "1"}, // first duplicate wins
        {"[OTRA]\r\nANCHO=9\r\n[GENERAL]\r\nTAM_MINI=1\r\n", "GENERAL", "ANCHO", ""},
        {"ANCHO=9\r\n[GENERAL]\r\n", "GENERAL", "ANCHO", ""}, // key before any section
        {"[GENERAL]\r\nbasura sin igual\r\n;ANCHO=7\r\nANCHO=8\r\n", "GENERAL", "ANCHO", "8"},
        {"[GENERAL]\r\nSELEC=\"/a b/c.jpg\"\r\n", "GENERAL", "SELEC", "/a b/c.jpg"}, // quotes dropped
        {"[GENERAL]\r\nSELEC=/a=b.jpg\r\n", "GENERAL", "SELEC", "/a=b.jpg"}, // first "=" splits
        {"\xff\xfe[GENERAL\r\nX=1\r\n", "GENERAL", "X", ""},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(IniFile::fValorIni(c.contenido, c.seccion, c.clave), QByteArray(c.valor)) << c.contenido;
}

TEST(IniFile, EscrituraConservaLasDemasLineas)
{
    // A header keeps its spelling, but the key's line is rewritten with the name given, so ancho=5
    // turns into ANCHO=10. A new key goes after the last one in its section, before the blank
    // line. With duplicates the first is changed, the same one that the reader takes; changing the
    // second would make the new value invisible.
    struct Caso {
        const char* antes;
        const char* despues;
    } casos[] = {
        {"", "[GENERAL]\r\nANCHO=10\r\n"},
        {"; mis notas\r\n[OTRA]\r\nA=1", "; mis notas\r\n[OTRA]\r\nA=1\r\n[GENERAL]\r\nANCHO=10\r\n"},
        {"[general]\r\nancho=5\r\nTAM_MINI=1\r\n", "[general]\r\nANCHO=10\r\nTAM_MINI=1\r\n"},
        {"[GENERAL]\nTAM_MINI=1\n\n[OTRA]\nB=2\n", "[GENERAL]\nTAM_MINI=1\nANCHO=10\r\n\n[OTRA]\nB=2\n"},
        {"[GENERAL]\r\nANCHO=1\r\nANCHO=2\r\n", "[GENERAL]\r\nANCHO=10\r\nANCHO=2\r\n"},
        {"[GENERAL]", "[GENERAL]\r\nANCHO=10\r\n"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(IniFile::fConValorIni(c.antes, "GENERAL", "ANCHO", "10"), QByteArray(c.despues)) << c.antes;
    // A line break cannot smuggle a line of its own into the file.
    EXPECT_EQ(
        IniFile::fConValorIni("", "GENERAL", "SELEC", "/a.jpg\r\n[X]"), "[GENERAL]\r\nSELEC=/a.jpg\r\n");
}

namespace {
// Global because a Qt message handler is a plain function pointer and cannot capture a local list.
QStringList g_avisos;
void fGuardarAviso(QtMsgType, const QMessageLogContext&, const QString& strTexto)
{
    g_avisos << strTexto;
}
} // namespace

TEST(IniFile, PrimerArranqueCreaLosValoresPorDefecto)
{
    QTemporaryDir dir;
    const QString strRaiz = fRutaBarra(dir.path());
    IniFile ini(strRaiz, true);
    // Creating the file is the normal first start: Qt has nothing to warn about.
    g_avisos.clear();
    // The handler stays in place for one read only, the one that finds no file and creates it. It
    // is taken out before the checks, so later messages go to the previous handler.
    const QtMessageHandler previo = qInstallMessageHandler(fGuardarAviso);
    const int intAncho = ini.fLeerAncho();
    qInstallMessageHandler(previo);
    EXPECT_EQ(intAncho, 3000);
    EXPECT_EQ(g_avisos, QStringList {});
    EXPECT_EQ(ini.fLeerTamMini(), 2);
    EXPECT_EQ(ini.fLeerFotoVideo(), 2);
    EXPECT_EQ(ini.fLeerSelec(), "");
    // Each of the three numeric reads wrote its default. SELEC was read as well, but its default
    // is empty and leaves no line.
    EXPECT_EQ(readFile(strRaiz + "Lumetra.ini"), "[GENERAL]\r\nANCHO=3000\r\nTAM_MINI=2\r\nFOTOVIDEO=2\r\n");

    ASSERT_TRUE(ini.fEscribirSelec("/fotos/año 2009/niño.jpg").ok());
    ASSERT_TRUE(ini.fEscribirFotoVideo(0).ok());
    EXPECT_EQ(ini.fLeerSelec(), "/fotos/año 2009/niño.jpg");
    EXPECT_EQ(ini.fLeerFotoVideo(), 0);
    EXPECT_EQ(
        QDir(strRaiz).entryList(QDir::Files | QDir::Hidden), QStringList {"Lumetra.ini"}); // no temp left

    // An empty value reads as missing and gets the default written back.
    writeFile(strRaiz + "Lumetra.ini", "[GENERAL]\r\nANCHO=\r\n");
    EXPECT_EQ(ini.fLeerIni("GENERAL", "ANCHO", "3000"), "3000");
    EXPECT_EQ(readFile(strRaiz + "Lumetra.ini"), "[GENERAL]\r\nANCHO=3000\r\n");
}

TEST(IniFile, ValoresMalosDanElDefectoSinTocarElArchivo)
{
    QTemporaryDir dir;
    const QString strRaiz = fRutaBarra(dir.path());
    // The first duplicate counts even when it is bad: TAM_MINI=7 is out of range and gives the
    // default 2, although a valid TAM_MINI=1 follows.
    const QByteArray contenido = "basura\r\n[GENERAL]\r\nANCHO=ancho\r\nTAM_MINI=7\r\nFOTOVIDEO=-1\r\n"
                                 "ANCHO=99999\r\nTAM_MINI=1\r\n";
    writeFile(strRaiz + "Lumetra.ini", contenido);
    IniFile ini(strRaiz, true);
    EXPECT_EQ(ini.fLeerAncho(), 3000);
    EXPECT_EQ(ini.fLeerTamMini(), 2);
    EXPECT_EQ(ini.fLeerFotoVideo(), 2);
    // Defaults are written back only for missing or empty values. A value that is present but
    // wrong stays for the user to see and correct.
    EXPECT_EQ(readFile(strRaiz + "Lumetra.ini"), contenido);

    writeFile(strRaiz + "Lumetra.ini", "[GENERAL]\r\nANCHO= 2400 \r\nTAM_MINI=0\r\n");
    EXPECT_EQ(ini.fLeerAncho(), 2400);
    // 0 is a valid size here and must not be confused with a number that failed to parse.
    EXPECT_EQ(ini.fLeerTamMini(), 0);
}

TEST(IniFile, ValoresLargosSeGuardanEnteros)
{
    QTemporaryDir dir;
    const QString strRaiz = fRutaBarra(dir.path());
    writeFile(strRaiz + "Lumetra.ini", "[GENERAL]\r\nSELEC=" + QByteArray(300, 'a') + "\r\n");
    IniFile ini(strRaiz, true);
    EXPECT_EQ(ini.fLeerSelec(), QString(300, 'a'));
    // U+00F1 takes two bytes in UTF-8, so the 4000 characters become 8000 bytes in the file, which
    // would reveal a fixed buffer on either path.
    const QString strLarga = "/" + QString(4000, QChar(0xF1)) + "/x.jpg";
    ASSERT_TRUE(ini.fEscribirSelec(strLarga).ok());
    EXPECT_EQ(ini.fLeerSelec(), strLarga);
}

TEST(IniFile, MarcaDeOrdenDeBytes)
{
    QTemporaryDir dir;
    const QString strRaiz = fRutaBarra(dir.path());
    writeFile(strRaiz + "Lumetra.ini", "\xEF\xBB\xBF[GENERAL]\r\nTAM_MINI=1\r\n");
    IniFile ini(strRaiz, true);
    EXPECT_EQ(ini.fLeerTamMini(), 1);
    ASSERT_TRUE(ini.fEscribirAncho(2000).ok());
    // The mark stays at the start, and ANCHO joins the existing section. If the mark hid the
    // header, the write would add a second [GENERAL] at the end.
    EXPECT_EQ(readFile(strRaiz + "Lumetra.ini"), "\xEF\xBB\xBF[GENERAL]\r\nTAM_MINI=1\r\nANCHO=2000\r\n");
}

TEST(IniFile, UnValorQueNoCambiaNoReescribeElArchivo)
{
    QTemporaryDir dir;
    const QString strRaiz = fRutaBarra(dir.path());
    IniFile ini(strRaiz, true);
    ASSERT_TRUE(ini.fEscribirSelec("/r/a.jpg").ok());
    struct stat antes, despues;
    ASSERT_EQ(::stat(QFile::encodeName(ini.strArchivo()).constData(), &antes), 0);
    ASSERT_TRUE(ini.fEscribirSelec("/r/a.jpg").ok());
    ASSERT_EQ(::stat(QFile::encodeName(ini.strArchivo()).constData(), &despues), 0);
    EXPECT_EQ(antes.st_ino, despues.st_ino); // a rewrite would have put a new file in place
    // The counterpart of the check above: a real change does give another inode, which shows that
    // an equal number means no rewrite.
    ASSERT_TRUE(ini.fEscribirSelec("/r/b.jpg").ok());
    ASSERT_EQ(::stat(QFile::encodeName(ini.strArchivo()).constData(), &despues), 0);
    EXPECT_NE(antes.st_ino, despues.st_ino);
}

TEST(IniFile, DiscoLlenoConservaElArchivo)
{
    SmallTmpfs fs(1 << 20);
    if (!fs.valid())
        GTEST_SKIP() << "no tmpfs";
    const QString strRaiz = fRutaBarra(QString::fromStdString(fs.path()));
    // All four settings are present, so the reads have no default to write on the full disk.
    const QByteArray contenido = "[GENERAL]\r\nANCHO=2500\r\nTAM_MINI=1\r\nFOTOVIDEO=0\r\nSELEC=/r/a.jpg\r\n";
    writeFile(strRaiz + "Lumetra.ini", contenido);
    fs.fill(0);
    IniFile ini(strRaiz, true);
    // The start reads its settings and writes the ones it changes: none of it may empty the file.
    EXPECT_EQ(ini.fLeerAncho(), 2500);
    EXPECT_FALSE(ini.fEscribirSelec("/r/b.jpg").ok());
    EXPECT_EQ(readFile(strRaiz + "Lumetra.ini"), contenido);

    // 8 KB free and a 100,000-byte value: the write is short, and it must fail, not half-replace.
    fs.unfill();
    fs.fill(8192);
    // The value is far larger than the free space, so the failure comes after part of the new
    // contents could already have been written.
    const Status r = ini.fEscribirSelec(QString(100000, 'a'));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().errnum, ENOSPC);
    EXPECT_EQ(readFile(strRaiz + "Lumetra.ini"), contenido);
    // The partial temporary file has been removed as well.
    EXPECT_EQ(QDir(strRaiz).entryList(QDir::Files | QDir::Hidden), QStringList({".fill", "Lumetra.ini"}));
}

TEST(IniFile, SinPermisoDeEscrituraNiSeLeeNiSeEscribe)
{
    QTemporaryDir dir;
    const QString strRaiz = fRutaBarra(dir.path());
    writeFile(strRaiz + "Lumetra.ini", "[GENERAL]\r\nTAM_MINI=0\r\n");
    IniFile ini(strRaiz, false);
    // The file says 0, yet the answer is the default 2: without write permission the object does
    // not take settings from the file.
    EXPECT_EQ(ini.fLeerTamMini(), 2);
    (void)ini.fEscribirTamMini(1); // what it answers matters less than the file left as it was
    EXPECT_EQ(readFile(strRaiz + "Lumetra.ini"), "[GENERAL]\r\nTAM_MINI=0\r\n");
}

TEST(IniFile, FormatosDesactivadosSinLaClaveYSinEscribirla)
{
    QTemporaryDir dir;
    const QString strRaiz = fRutaBarra(dir.path());
    IniFile ini(strRaiz, true);
    // Only a 1, with blanks around it allowed, turns the setting on. Missing, empty, 0 and words
    // all mean off.
    struct Caso {
        QByteArray contenido;
        bool formatos;
    } casos[] = {
        {"", false},
        {"[GENERAL]\r\nANCHO=3000\r\n", false},
        {"[GENERAL]\r\nFORMATOS=\r\n", false},
        {"[GENERAL]\r\nFORMATOS=0\r\n", false},
        {"[GENERAL]\r\nFORMATOS=si\r\n", false},
        {"[GENERAL]\r\nFORMATOS= 1 \r\n", true},
        {"[general]\r\nformatos=1\r\n", true},
    };
    for (const Caso& c : casos) {
        // The same object serves every case while the file changes beneath it, so a value cached
        // from an earlier case would show up here.
        writeFile(strRaiz + "Lumetra.ini", c.contenido);
        EXPECT_EQ(ini.fLeerFormatos(), c.formatos) << c.contenido.constData();
        // The root is passed without its final slash here and with it further down; both forms
        // have to find the file.
        EXPECT_EQ(IniFile::fFormatosDeRaiz(dir.path()), c.formatos) << c.contenido.constData();
        EXPECT_FALSE(ini.fLeerAvisoFormatos());
        EXPECT_EQ(readFile(strRaiz + "Lumetra.ini"), c.contenido); // reading wrote nothing
    }
    ASSERT_TRUE(ini.fEscribirFormatos(true).ok());
    ASSERT_TRUE(ini.fEscribirAvisoFormatos().ok());
    EXPECT_TRUE(ini.fLeerFormatos());
    EXPECT_TRUE(ini.fLeerAvisoFormatos());
    ASSERT_TRUE(ini.fEscribirFormatos(false).ok());
    EXPECT_FALSE(ini.fLeerFormatos());
    // lumetra-cli reads a root it may not write: the setting still counts.
    writeFile(strRaiz + "Lumetra.ini", "[GENERAL]\r\nFORMATOS=1\r\n");
    EXPECT_FALSE(IniFile(strRaiz, false).fLeerFormatos());
    EXPECT_TRUE(IniFile::fFormatosDeRaiz(strRaiz));
}

// SELEC stored later: the last of many values is the one in the file, other writes and reads see it
// and keep their own keys, and the object's end leaves it written. A folder that cannot be written
// gets nothing.
TEST(IniFile, SelecGuardadoLuegoDejaElUltimoValorYNoPierdeOtrasClaves)
{
    QTemporaryDir dir;
    const QString strRaiz = fRutaBarra(dir.path());
    {
        // The inner braces matter: the object must be destroyed before the file is read, since its
        // end is what leaves the last pending value written.
        IniFile ini(strRaiz, true);
        ASSERT_TRUE(ini.fEscribirAncho(2500).ok());
        for (int i = 0; i < 200; ++i)
            ini.fEscribirSelecLuego(QStringLiteral("/fotos/%1.jpg").arg(i));
        // A direct write while a SELEC value may still be pending. In the final file TAM_MINI
        // comes after SELEC, and new keys go at the end of their section, so SELEC was already
        // there when this line was added.
        ASSERT_TRUE(ini.fEscribirTamMini(1).ok());
        EXPECT_EQ(ini.fLeerSelec(), "/fotos/199.jpg");
        // No read or write follows, so only the end of the object can bring this value to disk.
        ini.fEscribirSelecLuego(QStringLiteral("/fotos/último.jpg"));
    }
    EXPECT_EQ(readFile(strRaiz + "Lumetra.ini"),
        "[GENERAL]\r\nANCHO=2500\r\nSELEC=/fotos/último.jpg\r\nTAM_MINI=1\r\n");
    EXPECT_EQ(QDir(strRaiz).entryList(QDir::Files | QDir::Hidden), QStringList {"Lumetra.ini"});

    QTemporaryDir otro;
    {
        IniFile soloLectura(fRutaBarra(otro.path()), false);
        soloLectura.fEscribirSelecLuego(QStringLiteral("/fotos/a.jpg"));
    }
    EXPECT_TRUE(QDir(otro.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}
