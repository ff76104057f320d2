// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/HelpPage.h"
#include "FilesTestUtil.h"
#include "catalogue/FileTotals.h"

#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>

using namespace lumetra;
using namespace lumetra::test;

// Works outwards from the markup of one help entry to the bytes of the whole page and then to the
// file written into a root folder. The layout test pins what helpPageBytes() returns, and the
// writing test compares the file on disk with that same call, so a change of wording touches the
// layout test alone. The failure cases check that whatever already stood in the folder is still
// there afterwards. A last test covers the totals text, whose thousands and decimal separators are
// passed in as arguments.
TEST(HelpPage, LineOptions)
{
    struct Case {
        bool bold, underline, single;
        const char* expected;
    };
    // The input has blanks on both sides, so each row also checks the trimming. The breaks fall
    // inside the bold and underline elements, and underline is the outer one when both are asked
    // for.
    const Case cases[] = {
        {false, false, false, "texto<br><br>"},
        {true, false, false, "<b>texto<br><br></b>"},
        {false, false, true, "texto<br>"},
        {true, true, false, "<u><b>texto<br><br></b></u>"},
        {false, true, true, "<u>texto<br></u>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fEscribirAyuda("  texto ", c.bold, c.underline, c.single), QString(c.expected));
}

TEST(HelpPage, LayoutLineByLineInUtf8WithCrLf)
{
    const QByteArray page = helpPageBytes();
    ASSERT_TRUE(page.endsWith("\r\n"));
    EXPECT_EQ(page.count("\n"), page.count("\r\n")) << "a line without its CR";
    // The final CR LF is cut off first, otherwise the split would give an empty piece at the end.
    // Splitting at LF leaves the CR on each piece but the last, which is why the loop below stops
    // one short.
    const QList<QByteArray> lines = page.left(page.size() - 2).split('\n');
    ASSERT_EQ(lines.size(), 3 + 43 + 1);
    for (const QByteArray& l : lines.mid(0, lines.size() - 1))
        ASSERT_TRUE(l.endsWith('\r'));
    auto line
        = [&](int i) { return QString::fromUtf8(lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i]); };
    EXPECT_EQ(line(0), "<html><head><meta charset=\"utf-8\"><title>Ayuda_Lumetra</title></head>");
    EXPECT_EQ(line(1), "<body style='font-family: Arial'><div align='center'><center>");
    EXPECT_EQ(line(2), "<table border='0' width='500' cellspacing='0' cellpadding='0'><tr><td width='100%'>");
    EXPECT_EQ(line(46), "</td></tr></table></center></div></body></html>");
    EXPECT_EQ(line(3), "<br><br>");
    EXPECT_EQ(line(4), "<b>LUMETRA 1.3<br><br></b>");
    // Headings are bold and every entry ends with the double break, inside the bold element.
    const int headings[] = {2, 4, 12, 16, 20, 22, 27, 31, 36, 42};
    const char* headingTexts[]
        = {"LUMETRA 1.3", "Comenzando", "Desplazamiento", "Trabajando con los archivos", "Visualización",
            "Baúl", "Filtro", "Corregir fechas", "Otras opciones", "Teclas de acceso rápido"};
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(
            line(2 + headings[k]), QString("<b>") + QString::fromUtf8(headingTexts[k]) + "<br><br></b>");
    for (int entry = 1; entry <= 43; ++entry) {
        EXPECT_TRUE(line(2 + entry).endsWith("<br><br>") || line(2 + entry).endsWith("<br><br></b>"))
            << entry;
        EXPECT_FALSE(line(2 + entry).contains(" <br>")) << entry << " kept a blank before its break";
    }
    EXPECT_TRUE(line(2 + 3).startsWith(
        "El Lumetra es una aplicación de consulta y visualización de imágenes y vídeos."));
    EXPECT_TRUE(line(2 + 37).startsWith("Abrir carpeta contenedora: Abre en una ventana aparte la carpeta"));
    // The page says how to start on a folder here, not how to copy a program file into it.
    EXPECT_TRUE(line(2 + 5).contains("___"));
    EXPECT_FALSE(page.contains(".exe"));
    // The date prefix does not keep two photos of one name and day apart: the page says what does.
    EXPECT_TRUE(line(2 + 25).contains("2009.07.15.IMG_0001 (2).JPG")) << line(2 + 25).toStdString();
    EXPECT_FALSE(line(2 + 25).contains("no chocan"));
    // The menu entries it names are spelled as the menus spell them, and the prose is written correctly.
    for (const char* text :
        {"'Invertir Selección'", "'Vaciar'", "con un solo fichero", "Otra forma de detectarlas es pulsando"})
        EXPECT_TRUE(page.contains(text)) << text;
}

TEST(HelpPage, WrittenAgainOverAnOldOrReadOnlyPage)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/Ayuda_Lumetra.htm";
    writeFile(path, "old page");
    // The mode of the old page must not stop the rewrite, since the folder itself is still
    // writable.
    ASSERT_EQ(::chmod(enc(path).c_str(), 0444), 0);
    ASSERT_TRUE(writeHelpPage(dir.path()).ok());
    EXPECT_EQ(readFile(path), helpPageBytes());
    ASSERT_TRUE(writeHelpPage(dir.path() + '/').ok());
    EXPECT_EQ(readFile(path), helpPageBytes());
    // A temporary file left behind by either write would show up here as a second name.
    EXPECT_EQ(names(dir.path()), QStringList {"Ayuda_Lumetra.htm"});
}

TEST(HelpPage, AFolderOrLinkOfItsNameOrAReadOnlyRootIsAnErrorAndNothingChanges)
{
    {
        QTemporaryDir dir;
        // The inner folder makes the obstacle non-empty, so clearing it away to make room for the
        // page would be noticed.
        QDir().mkpath(dir.path() + "/Ayuda_Lumetra.htm/dentro");
        const Status s = writeHelpPage(dir.path());
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(s.error().errnum, EISDIR);
        EXPECT_EQ(names(dir.path() + "/Ayuda_Lumetra.htm"), QStringList {"dentro"});
    }
    {
        QTemporaryDir dir;
        writeFile(dir.path() + "/otro.txt", "not ours");
        // Writing through the link would change otro.txt, and replacing the link would leave a
        // regular file. The two checks below catch one case each.
        ASSERT_EQ(::symlink("otro.txt", enc(dir.path() + "/Ayuda_Lumetra.htm").c_str()), 0);
        ASSERT_FALSE(writeHelpPage(dir.path()).ok());
        EXPECT_EQ(readFile(dir.path() + "/otro.txt"), "not ours");
        EXPECT_TRUE(QFileInfo(dir.path() + "/Ayuda_Lumetra.htm").isSymLink());
    }
    {
        QTemporaryDir dir;
        writeFile(dir.path() + "/Ayuda_Lumetra.htm", "old page");
        ASSERT_EQ(::chmod(enc(dir.path()).c_str(), 0555), 0);
        const QString root = dir.path();
        // Root ignores permission bits, so the write has to run as an ordinary user to be refused.
        // The lambda returns a plain number: 0 for success, otherwise the errno.
        const int errnum = asUnprivileged([&] {
            const Status s = writeHelpPage(root);
            return s.ok() ? 0 : s.error().errnum;
        });
        EXPECT_EQ(errnum, EACCES);
        EXPECT_EQ(readFile(dir.path() + "/Ayuda_Lumetra.htm"), "old page");
        EXPECT_EQ(names(dir.path()), QStringList {"Ayuda_Lumetra.htm"});
        ::chmod(enc(dir.path()).c_str(), 0700);
    }
}

TEST(FileTotals, MegabytesWithOneDecimalAndTheRegionalSeparators)
{
    struct Case {
        double kb;
        QChar thousands, decimal;
        const char* expected;
    };
    // The last row rounds across a thousand: 999.96 becomes 1000.0, so the separator must be
    // placed after rounding, not before.
    const Case cases[] = {
        {1536, '.', ',', "1,5"},
        {0, '.', ',', "0,0"},
        {1024 * 1234.56, '.', ',', "1.234,6"},
        {1024 * 1234567.0, ',', '.', "1,234,567.0"},
        {1024 * 0.05, '.', ',', "0,1"},
        {1024 * 999.96, '.', ',', "1.000,0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fFormatoNumero(c.kb / 1024, 1, c.thousands, c.decimal), QString(c.expected)) << c.kb;
    // fTextoTotal takes kilobytes and divides them itself, so 1536 gives 1,5. The blanks before
    // each line end are part of the expected text.
    EXPECT_EQ(fTextoTotal(3, 1536, '.', ','), "3 fotos.      \r\n\r\n1,5 Mb.      \r\n");
}
