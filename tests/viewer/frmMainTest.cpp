// SPDX-License-Identifier: GPL-3.0-or-later
// The main window driven as a user would: start on a small tree, look at the list and the panel,
// click headers and rows, switch media kinds, restart.

#include "app/MainWindow.h"
#include "catalogue/CatalogueModel.h"
#include "catalogue/ExchangeFolder.h"
#include "catalogue/RootChoice.h"
#include "exif/mdlExif.h"
#include "support/ExifBuilder.h"
#include "support/FakePlatform.h"
#include "support/QtPrint.h"
#include "support/TestFiles.h"
#include "support/WindowTest.h"
#include "viewer/CatalogueView.h"
#include "viewer/InfoPanel.h"
#include "viewer/MainMenu.h"
#include "viewer/frmBusqueda.h"
#include "viewer/frmExif.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

using namespace lumetra;
using lumetra::test::FakePlatform;

namespace {

// Messages are compared whole with the platform's record, which puts the icon and the buttons in
// brackets before the text, so a changed icon fails a test as a changed word does.
const QString kMsgCrear
    = QStringLiteral("MsgBox[Information,Ok] Se va a crear el fichero de información de las imágenes.");
// It says which files are listed and how to open another folder.
const QString kMsgVacio = QStringLiteral(
    "MsgBox[Exclamation,Ok] No se ha encontrado ningún archivo.\r\n\r\nLumetra lista las fotos (JPG) y los "
    "vídeos (MPG, AVI, WMV, 3GP, FLV, MOV, MP4) de esta carpeta y de sus subcarpetas, salvo las que empiezan "
    "por X_ (el menú Opciones elige fotos, vídeos o ambos).\r\n\r\nPara abrir otra carpeta, inicia Lumetra "
    "desde el menú de aplicaciones, que te la pide, o escribe lumetra-abrir CARPETA.");

// The strings are held as bare pointers: a caller that builds them at run time must keep their
// storage alive until fCrear returns.
struct Archivo {
    const char* ruta; // relative to the root
    const char* fecha; // modification time, "yyyy/MM/dd HH:mm:ss"
    int intBytes;
};

// The text must match the format exactly, zeros included; otherwise fromString returns an invalid
// date. The result is in local time, as the panel's dates are.
QDateTime fFecha(const char* texto)
{
    return QDateTime::fromString(QString::fromLatin1(texto), QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

// Helpers to lay out a tree with known dates and to click as a user would. A test creates its
// files first and then calls fArrancar, since the first start catalogues what it finds. fRaiz()
// ends in a slash, so relative paths are simply appended.
class MainWindowStart : public lumetra::test::WindowTest {
protected:
    // Contents are a run of 'x', so these files carry no EXIF date and their date rests on the
    // modification time given. A failed ASSERT leaves this helper but not the test that called it.
    void fCrear(std::initializer_list<Archivo> archivos)
    {
        for (const Archivo& a : archivos) {
            const QString ruta = fRaiz() + QString::fromUtf8(a.ruta);
            // Opening a file for writing does not create its folders, so "2009/c.jpg" needs "2009"
            // made first.
            QDir().mkpath(QFileInfo(ruta).path());
            QFile f(ruta);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(a.intBytes, 'x'));
            f.flush(); // a write flushed at close would set the time again
            // The time must be set while the file is open, and it decides the row: the list first
            // comes sorted by date.
            ASSERT_TRUE(f.setFileTime(fFecha(a.fecha), QFileDevice::FileModificationTime));
        }
    }

    // Like fCrear but with given bytes, for photos with EXIF data. It creates no folders, so the
    // file's folder must already exist.
    void fEscribir(const char* ruta, const std::string& bytes, const char* fecha)
    {
        QFile f(fRaiz() + QString::fromUtf8(ruta));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), qint64(bytes.size()));
        // Flushed before the time is set for the same reason as in fCrear: bytes written later
        // would replace the date.
        f.flush();
        ASSERT_TRUE(f.setFileTime(fFecha(fecha), QFileDevice::FileModificationTime));
    }

    // Names in the order of the list. lngUltimaFila is the zero-based last row and fCelda counts
    // from 1, hence the + 1; an empty list gives -1, the loop runs zero times and the result is
    // empty.
    static QStringList fNombres(const frmMain& v)
    {
        QStringList r;
        for (qint64 i = 1; i <= v.lngUltimaFila() + 1; ++i)
            r << v.fCelda(i, Cell::Name);
        return r;
    }

    // Clicks the middle of a header section, found by its position in the viewport so that a
    // scrolled list is hit correctly. The click goes to the header's viewport, which is the widget
    // that receives the mouse.
    static void fClicCabecera(frmMain& v, int intColumna)
    {
        QHeaderView* h = v.lstFotos()->header();
        const QPoint p(
            h->sectionViewportPosition(intColumna) + h->sectionSize(intColumna) / 2, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, p);
    }

    // intFila is zero-based. Column 1 is clicked because column 0 holds the tick box, and a click
    // there ticks the row without making it current. Scrolling comes first: the rectangle of a row
    // out of view lies outside the viewport and the click would miss.
    static void fClicFila(frmMain& v, int intFila, Qt::KeyboardModifiers mods = {})
    {
        CatalogueView* l = v.lstFotos();
        const QModelIndex idx = l->model()->index(intFila, 1);
        l->scrollTo(idx);
        QTest::mouseClick(l->viewport(), Qt::LeftButton, mods, l->visualRect(idx).center());
    }
};

} // namespace

// The two files that must be left out, one in an X_ folder and one of another type, are the oldest
// of all, so if either were listed it would take the first row as well as lengthen the list.
TEST_F(MainWindowStart, FirstStartBuildsTheCatalogueAndShowsTheOldestFile)
{
    fCrear({{"2009/c.jpg", "2009/07/15 10:00:00", 3000}, {"2008/a.jpg", "2008/03/10 08:15:00", 2048},
        {"2008/X_oculto/b.jpg", "2007/01/01 00:00:00", 10}, {"notas.txt", "2006/01/01 00:00:00", 10},
        {"video.mp4", "2010/01/01 12:30:00", 1600}});
    auto v = fArrancar();

    // The whole list is compared, so a second message of any kind during an ordinary first start
    // fails here.
    EXPECT_EQ(fMensajes(), QStringList {kMsgCrear});
    EXPECT_TRUE(QFile::exists(fRaiz() + QStringLiteral("Lumetra.dat")));
    EXPECT_EQ(v->windowTitle(), QStringLiteral("Lumetra 1.3"));
    EXPECT_EQ(v->strRuta(), fRaiz());
    EXPECT_TRUE(v->bolEscritura());
    // The Baúl is the user's own folder in the temporary folder, named after the login.
    EXPECT_EQ(v->strRutaBaul(), ExchangeFolder::defaultPath(platform.carpetaTemporal));
    EXPECT_TRUE(v->strRutaBaul().startsWith(platform.carpetaTemporal + QStringLiteral("Lumetra-")));
    EXPECT_EQ(fNombres(*v), (QStringList {"a.jpg", "c.jpg", "video.mp4"}));

    // The same row in two counts: lngActual starts at 0 and intFilaActual at 1.
    EXPECT_EQ(v->lngActual(), 0);
    EXPECT_EQ(v->intFilaActual(), 1);
    EXPECT_EQ(v->lstFotos()->lngSeleccionada(), 0);
    EXPECT_EQ(v->informacion().txtInfo1()->text(), QStringLiteral("1 de 3"));
    // The path may be shortened to leave the date and size clear of the notice; the whole line is
    // then the box's tooltip.
    const QString strResto = QStringLiteral("      Fecha: 10/03/2008 08:15:00      Tamaño: 2 KB");
    // The file has 2048 bytes, shown as 2048 / 1024 = 2 KB, and its date is turned round to day
    // first.
    const QLineEdit* txtInfo2 = v->informacion().txtInfo2();
    EXPECT_TRUE(txtInfo2->text().endsWith(strResto)) << txtInfo2->text().toStdString();
    EXPECT_TRUE(txtInfo2->text() == fRaiz() + QStringLiteral("2008/a.jpg") + strResto
        || txtInfo2->toolTip() == fRaiz() + QStringLiteral("2008/a.jpg") + strResto);
    EXPECT_FALSE(v->informacion().txtInfo3()->isHidden()) << "no EXIF date and no date in the name";

    // Idle and usable again, and the menus reflect the settings read.
    EXPECT_EQ(v->intOcupado(), 0);
    EXPECT_TRUE(v->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(v->bolIniciando());
    // fMarcada gives the position of the checked entry in its group, from 0. With no settings yet,
    // 2 is the third entry of each: photos and videos, and the large thumbnail.
    EXPECT_EQ(MainMenu::fMarcada(v->menu().mnuOpcionesFotosVideos), 2);
    EXPECT_EQ(MainMenu::fMarcada(v->menu().mnuOpcionesThump), 2);
    EXPECT_EQ(v->menu().mnuBaul->title(), QStringLiteral("&Baúl (0)"));
    EXPECT_FALSE(v->menu().mnuBaulVaciar->isEnabled());
    EXPECT_FALSE(v->menu().mnuOpcionesQuitarFiltro->isEnabled());
    // A menu in the bar is shown or hidden through its action; the QMenu's own visibility only
    // tells whether it is dropped down.
    EXPECT_FALSE(v->menu().mnuAVance->menuAction()->isVisible());
    // The box takes the width of the platform's screen, not that of the window.
    EXPECT_EQ(v->informacion().txtInfo2()->width(), platform.anchoPantalla);
}

// Three starts on one tree: the first leaves c.jpg current, the second must come back to it from
// the settings, and the third finds its remembered file gone.
TEST_F(MainWindowStart, RestartShowsTheLastCurrentFileAndDoesNotScanAgain)
{
    fCrear({{"a.jpg", "2008/01/01 00:00:00", 10}, {"b.jpg", "2008/01/02 00:00:00", 10},
        {"c.jpg", "2008/01/03 00:00:00", 10}});
    {
        // The window is destroyed at the end of this scope, before the settings file is read and a
        // second window opens the same tree.
        auto v = fArrancar();
        fClicFila(*v, 2);
        EXPECT_EQ(v->lngActual(), 2);
        EXPECT_EQ(v->informacion().txtInfo1()->text(), QStringLiteral("3 de 3"));
    }
    QFile ini(fRaiz() + QStringLiteral("Lumetra.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // The current file is remembered by its full path and not by its row, so it can be found again
    // after the list has changed.
    EXPECT_TRUE(ini.readAll().contains(("SELEC=" + fRaiz() + "c.jpg").toUtf8()));

    // The record is emptied so that the silence checked below belongs to this start: a scan would
    // have announced itself with kMsgCrear.
    platform.registro.clear();
    auto v = fArrancar();
    EXPECT_EQ(fMensajes(), QStringList {});
    EXPECT_EQ(v->lngActual(), 2);
    EXPECT_EQ(v->informacion().txtInfo1()->text(), QStringLiteral("3 de 3"));

    // A remembered file that is gone leads to the first row.
    v->fMostrarFila(1, false, true);
    // b.jpg is current when this window goes, so it is the file remembered for the next start.
    v.reset();
    QFile::remove(fRaiz() + QStringLiteral("b.jpg"));
    // Without its catalogue the program has to scan again. Left in place, the catalogue would be
    // read as it stands and b.jpg would still be listed.
    QFile::remove(fRaiz() + QStringLiteral("Lumetra.dat"));
    v = fArrancar();
    EXPECT_EQ(fNombres(*v), (QStringList {"a.jpg", "c.jpg"}));
    EXPECT_EQ(v->lngActual(), 0);
}

// The first two cases have a valid folder and a wrong date format, the last the right format and a
// folder that does not exist, so each refusal has a single cause.
TEST_F(MainWindowStart, RefusesToStartWithoutWritingAnything)
{
    struct Caso {
        const char* formato;
        const char* sufijo; // appended to "___" + root
        QString mensaje;
    } casos[] = {
        {"d/M/yy", "",
            QStringLiteral("MsgBox[Critical,Ok] Para que el programa funcione correctamente el formato de la "
                           "fecha debe ser 'dd/MM/yyyy'.")},
        {"yyyy/MM/dd", "",
            QStringLiteral("MsgBox[Critical,Ok] Para que el programa funcione correctamente el formato "
                           "de la fecha debe ser 'dd/MM/yyyy'.")},
        {"dd/MM/yyyy", "no/existe", QStringLiteral("MsgBox[Exclamation,Ok] Ruta no válida.")},
    };
    fCrear({{"a.jpg", "2008/01/01 00:00:00", 10}});
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.formato);
        platform.registro.clear();
        platform.formatoFecha = QString::fromLatin1(c.formato);
        // Built by hand instead of with fArrancar because here the start is expected to fail and
        // its result is what is tested.
        MainWindow v(
            platform, {QStringLiteral("___") + fRaiz() + QString::fromLatin1(c.sufijo)}, QStringLiteral("/"));
        EXPECT_FALSE(v.fCargar());
        // The full record is compared, not just the message boxes: a refused start asks the
        // platform for nothing else that it records.
        EXPECT_EQ(platform.registro, QStringList {c.mensaje});
        EXPECT_FALSE(v.isVisible());
        // Neither a catalogue nor a settings file may appear in the tree. This also keeps the
        // cases independent, since they share one root.
        EXPECT_EQ(QDir(fRaiz()).entryList(QDir::Files), QStringList {"a.jpg"});
        // A refusal is an early way out and must not leave the busy cursor on the application.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

// Started with no root from the folder it is installed into, the program asks for the folder as
// the launcher does, from the folder chosen last; a cancel ends it with nothing written. A copy in
// a photo folder it can write still takes that folder.
TEST_F(MainWindowStart, AnInstalledProgramAsksForTheFolderAndACopyInATreeTakesItsOwn)
{
    fCrear({{"a.jpg", "2008/01/01 00:00:00", 10}});
    // An empty folder stands for the place of installation, so that anything written there by
    // mistake can be seen at the end.
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QString strTitulo = QStringLiteral("ElegirCarpeta Selecciona la carpeta de tus fotos: ");
    // The last chosen folder is kept outside the tree, in the user's configuration, and may
    // survive from an earlier run. Unless it is removed, the first question would start there and
    // not in the home folder.
    QFile::remove(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/lumetra/carpeta-elegida"));
    {
        MainWindow v(platform, {}, bin.path());
        // Must come before fCargar, which decides whether to ask by comparing the program's folder
        // with this one. Here they are the same, so it asks.
        v.setInstallFolder(bin.path());
        // The answer is left ready beforehand because the question is asked and answered inside
        // fCargar. It has no final slash: the root gains one, while the remembered folder is kept
        // as it was chosen.
        platform.fResponderTexto(raiz.path());
        ASSERT_TRUE(v.fCargar());
        EXPECT_EQ(v.strRuta(), fRaiz());
        EXPECT_EQ(v.lngUltimaFila(), 0);
        // The first entry alone is checked, since the catalogue's own messages follow it. value(0)
        // gives an empty string on an empty record, so a missing question fails the comparison
        // instead of stopping the run.
        EXPECT_EQ(
            platform.registro.value(0), strTitulo + QLatin1Char('[') + QDir::homePath() + QLatin1Char(']'));
        EXPECT_EQ(RootChoice::lastFolder(), raiz.path());
    }
    // The next start begins where this one chose, and a cancel there ends the program.
    platform.registro.clear();
    {
        // The same folder written with a final slash must still be recognised as the place of
        // installation.
        MainWindow v(platform, {}, bin.path() + QStringLiteral("/"));
        v.setInstallFolder(bin.path());
        // A null string is the answer of a user who cancels.
        platform.fResponderTexto(QString());
        EXPECT_FALSE(v.fCargar());
        // The question starts from the folder chosen in the block above, and nothing follows it in
        // the record: no message and no scan.
        EXPECT_EQ(
            platform.registro, QStringList {strTitulo + QLatin1Char('[') + raiz.path() + QLatin1Char(']')});
        EXPECT_FALSE(v.isVisible());
    }
    // Hidden files are included in the listing, so a settings file whose name starts with a dot
    // would be noticed too.
    EXPECT_TRUE(QDir(bin.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    // A "___" root is never asked for.
    platform.registro.clear();
    {
        // Program folder and install folder are equal again, as in the first block, so the root
        // given as an argument is the one difference that prevents the question.
        MainWindow v(platform, {QStringLiteral("___") + fRaiz()}, bin.path());
        v.setInstallFolder(bin.path());
        ASSERT_TRUE(v.fCargar());
        EXPECT_EQ(v.strRuta(), fRaiz());
        EXPECT_FALSE(platform.registro.join(QLatin1Char('\n')).contains(QLatin1String("ElegirCarpeta")));
    }
    // A copy of the program inside the tree, which the user can write: its own folder, no question.
    platform.registro.clear();
    {
        // The program's folder is now the tree and differs from the install folder, so it is taken
        // as the root.
        MainWindow v(platform, {}, raiz.path());
        v.setInstallFolder(bin.path());
        ASSERT_TRUE(v.fCargar());
        EXPECT_EQ(v.strRuta(), fRaiz());
        EXPECT_FALSE(platform.registro.join(QLatin1Char('\n')).contains(QLatin1String("ElegirCarpeta")));
    }
}

TEST_F(MainWindowStart, CommandLineWithSpacesNamesTheRoot)
{
    fCrear({{"con espacios/a.jpg", "2008/01/01 00:00:00", 10}});
    // The shell splits the path in two; joined again by single spaces it is the folder.
    MainWindow v(platform,
        {QStringLiteral("___") + fRaiz() + QStringLiteral("con"), QStringLiteral("espacios")},
        QStringLiteral("/"));
    ASSERT_TRUE(v.fCargar());
    // The rest of the program appends names directly to the root, so the joined path must come out
    // with a final slash that the arguments did not have.
    EXPECT_EQ(v.strRuta(), fRaiz() + QStringLiteral("con espacios/"));
    EXPECT_EQ(v.lngUltimaFila(), 0);
    EXPECT_EQ(v.informacion().txtInfo1()->text(), QStringLiteral("1 de 1"));
}

// foto.jpeg is there on purpose: that ending is left out until its option is switched on, so the
// tree counts as empty although it holds a photo.
TEST_F(MainWindowStart, EmptyListIsReportedAndIgnoresHeaderClicks)
{
    fCrear({{"notas.txt", "2008/01/01 00:00:00", 10}, {"foto.jpeg", "2008/01/01 00:00:00", 10}});
    auto v = fArrancar();
    // Order matters: the build is announced before the scan, and the empty result can be known
    // only after it.
    EXPECT_EQ(fMensajes(), (QStringList {kMsgCrear, kMsgVacio}));
    // -1 is the last row of an empty list; 0 would mean one row.
    EXPECT_EQ(v->lngUltimaFila(), -1);
    EXPECT_EQ(v->informacion().txtInfo1()->text(), QString());
    EXPECT_EQ(v->informacion().txtInfo2()->text(), QString());
    EXPECT_TRUE(v->informacion().txtInfo3()->isHidden());
    EXPECT_TRUE(v->isEnabled());

    // Sorting with no rows must neither repeat the warning nor try to show a current file.
    fClicCabecera(*v, 0);
    EXPECT_EQ(fMensajes().size(), 2);
    EXPECT_EQ(v->lngUltimaFila(), -1);
}

// Names and dates are in different orders, so sorting by the wrong column cannot give the expected
// list. a.jpg is current throughout and has to be followed to its new row.
TEST_F(MainWindowStart, HeaderClicksSortAndKeepTheCurrentFile)
{
    fCrear({{"b.jpg", "2008/01/03 00:00:00", 10}, {"c.jpg", "2008/01/01 00:00:00", 10},
        {"a.jpg", "2008/01/02 00:00:00", 10}, {"d.jpg", "2008/01/04 00:00:00", 10}});
    auto v = fArrancar();
    ASSERT_EQ(fNombres(*v), (QStringList {"c.jpg", "a.jpg", "b.jpg", "d.jpg"}));
    fClicFila(*v, 1); // a.jpg
    ASSERT_EQ(v->fCelda(v->lngActual() + 1, Cell::Name), QStringLiteral("a.jpg"));

    // The steps build on one another: each click starts from the order left by the one before, so
    // they cannot be rearranged. A click on a new column sorts it upwards and a second click on it
    // reverses it.
    struct Paso {
        int intColumna; // zero-based header section
        QStringList orden;
        qint64 lngActual; // where a.jpg is afterwards
    } pasos[] = {
        {1, {"d.jpg", "b.jpg", "a.jpg", "c.jpg"}, 2}, // the list came sorted by date: one more click reverses
        {1, {"c.jpg", "a.jpg", "b.jpg", "d.jpg"}, 1},
        {0, {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}, 0},
        {0, {"d.jpg", "c.jpg", "b.jpg", "a.jpg"}, 3},
    };
    for (const Paso& p : pasos) {
        SCOPED_TRACE(p.intColumna);
        fClicCabecera(*v, p.intColumna);
        EXPECT_EQ(fNombres(*v), p.orden);
        EXPECT_EQ(v->lngActual(), p.lngActual);
        // Current row and selected row are kept separately and must both move. If the selection
        // stayed behind, the list would highlight one file while the panel describes another.
        EXPECT_EQ(v->lstFotos()->lngSeleccionada(), p.lngActual);
        EXPECT_EQ(
            v->informacion().txtInfo1()->text(), QString::number(p.lngActual + 1) + QStringLiteral(" de 4"));
    }
}

TEST_F(MainWindowStart, ShiftClickTogglesTheTicksFromTheOldCurrentRow)
{
    // Archivo keeps bare pointers, so the names are stored here to outlive the calls. The zero
    // padding makes f02 sort before f10, and the dates a day apart put file n in row n.
    QList<QByteArray> nombres;
    for (int i = 1; i <= 12; ++i)
        nombres << QStringLiteral("f%1.jpg").arg(i, 2, 10, QLatin1Char('0')).toUtf8();
    for (int i = 0; i < 12; ++i) {
        const QByteArray fecha
            = QStringLiteral("2008/01/%1 00:00:00").arg(i + 1, 2, 10, QLatin1Char('0')).toUtf8();
        // fecha lives until the end of this turn of the loop, long enough because fCrear has
        // finished with the pointer by then.
        fCrear({{nombres[i].constData(), fecha.constData(), 10}});
    }
    auto v = fArrancar();
    ASSERT_EQ(v->lngUltimaFila(), 11);
    // Rows count from 0 here, so this ticks row 6, inside the range about to be clicked. It shows
    // that the range is toggled and not simply ticked.
    v->setTicked(5, true);
    fClicFila(*v, 3); // row 4 current
    fClicFila(*v, 9, Qt::ShiftModifier); // Shift-click row 10

    EXPECT_EQ(v->lngActual(), 9);
    EXPECT_EQ(v->intFilaAnterior(), 10) << "the toggle's own re-show keeps row 10 current";
    // Rows 4 to 10 are toggled, both ends included. Six of the seven become ticked and row 6 loses
    // the tick it had; rows outside the range stay as they were.
    for (qint64 r = 1; r <= 12; ++r)
        EXPECT_EQ(v->isTicked(r - 1), r >= 4 && r <= 10 && r != 6) << "row " << r;

    // Shift-click on the current row toggles only that row.
    fClicFila(*v, 9, Qt::ShiftModifier);
    EXPECT_FALSE(v->isTicked(9));
    EXPECT_TRUE(v->isTicked(8));
    // Six ticks were left by the range, and row 10 has just lost its own.
    EXPECT_EQ(v->lista().fContarMarcados(), 5);

    // After a plain click moved the current row, a Shift-click on that same row still toggles it alone.
    fClicFila(*v, 1);
    fClicFila(*v, 11);
    // The click before this one already made row 12 current, so old and new row are the same and
    // the range is a single row. Had row 2 been kept as the start, the toggle would run from 2 to
    // 12.
    fClicFila(*v, 11, Qt::ShiftModifier);
    EXPECT_TRUE(v->isTicked(11));
    EXPECT_FALSE(v->isTicked(1));
    // The five ticks from before plus row 12.
    EXPECT_EQ(v->lista().fContarMarcados(), 6);
}

// A show that runs while the window is enabled (the layout after a resize) can meet a click that shows
// another row; the row clicked stays current, selected and described.
TEST_F(MainWindowStart, ARowShownDuringAnotherShowStaysCurrent)
{
    fCrear({{"a.jpg", "2008/01/01 00:00:00", 10}, {"b.jpg", "2008/01/02 00:00:00", 10},
        {"c.jpg", "2008/01/03 00:00:00", 10}});
    auto v = fArrancar();
    ASSERT_EQ(v->lngUltimaFila(), 2);
    // Removed after the start, so the file is still listed and showing its row brings up the
    // warning this test relies on.
    ASSERT_TRUE(QFile::remove(fRaiz() + QStringLiteral("a.jpg")));
    bool bolClic = false;
    // Called by the platform in the middle of the outer show, which makes it the place to slip in
    // a second one, as a click handled at that moment would.
    platform.alMostrarMensaje = [&](const QString& strTexto) {
        if (!bolClic && strTexto.startsWith(QStringLiteral("Actualiza la lista"))) {
            // Set before the nested show, so that a message raised by that show cannot start
            // another one inside it.
            bolClic = true;
            v->fMostrarFila(2, false, true);
        }
    };
    v->fMostrarFila(0, true, false); // the missing file's warning comes while its page is drawn
    // The callback holds references to local variables, so it is removed as soon as it has done
    // its work.
    platform.alMostrarMensaje = nullptr;
    // Without this the test could pass for the wrong reason or fail obscurely: the checks below
    // mean something only if the second show really ran inside the first.
    ASSERT_TRUE(bolClic);
    // The outer show of row 0 ends after the inner show of row 2. It must notice that it has been
    // overtaken and not put its own row back.
    EXPECT_EQ(v->lngActual(), 2);
    EXPECT_EQ(v->intFilaActual(), 3);
    EXPECT_EQ(v->lstFotos()->lngSeleccionada(), 2);
    EXPECT_EQ(v->informacion().txtInfo1()->text(), QStringLiteral("3 de 3"));
}

TEST_F(MainWindowStart, TickingARowKeepsTheCurrentRow)
{
    fCrear({{"a.jpg", "2008/01/01 00:00:00", 10}, {"b.jpg", "2008/01/02 00:00:00", 10},
        {"c.jpg", "2008/01/03 00:00:00", 10}});
    auto v = fArrancar();
    CatalogueView* l = v->lstFotos();
    const QModelIndex idx = l->model()->index(2, 0);
    // Ten pixels in from the left of column 0, at half the row's height, which falls on the tick
    // box and not on the name.
    const QPoint caja = l->visualRect(idx).topLeft() + QPoint(10, l->visualRect(idx).height() / 2);
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, caja);
    EXPECT_TRUE(v->isTicked(2));
    // The selection is checked as well as the current row, since an item view would normally
    // select whatever row is clicked, tick box or not.
    EXPECT_EQ(v->lngActual(), 0);
    EXPECT_EQ(l->lngSeleccionada(), 0);
    EXPECT_EQ(v->informacion().txtInfo1()->text(), QStringLiteral("1 de 3"));
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, caja);
    EXPECT_FALSE(v->isTicked(2));
    EXPECT_EQ(v->lngActual(), 0);
}

TEST_F(MainWindowStart, MediaKindSwitchKeepsTheCurrentFileWhenStillListed)
{
    fCrear({{"a.jpg", "2008/01/01 00:00:00", 10}, {"b.mp4", "2008/01/02 00:00:00", 10},
        {"c.avi", "2008/01/03 00:00:00", 10}, {"d.jpg", "2008/01/04 00:00:00", 10}});
    auto v = fArrancar();
    fClicFila(*v, 2); // c.avi
    // Entry 1 shows videos alone. c.avi goes from row 2 to row 1 and must still be the current
    // file, so it is looked up by name and not by row.
    v->menu().mnuOpcionesFotosVideos[1]->trigger();
    EXPECT_EQ(fNombres(*v), (QStringList {"b.mp4", "c.avi"}));
    EXPECT_EQ(v->fCelda(v->lngActual() + 1, Cell::Name), QStringLiteral("c.avi"));
    EXPECT_EQ(MainMenu::fMarcada(v->menu().mnuOpcionesFotosVideos), 1);

    v->menu().mnuOpcionesFotosVideos[0]->trigger();
    EXPECT_EQ(fNombres(*v), (QStringList {"a.jpg", "d.jpg"}));
    // c.avi is no longer listed among the photos, so there is nothing to keep and the first row
    // becomes current.
    EXPECT_EQ(v->lngActual(), 0);
    EXPECT_EQ(fMensajes(), QStringList {kMsgCrear})
        << "a media switch reads the file again, it does not scan";

    v.reset();
    // A new window on the same tree shows that the choice was saved and is applied when the list
    // is first read, not just while the menu is in use.
    v = fArrancar();
    EXPECT_EQ(MainMenu::fMarcada(v->menu().mnuOpcionesFotosVideos), 0);
    EXPECT_EQ(fNombres(*v), (QStringList {"a.jpg", "d.jpg"}));
}

// The notice is followed through four starts of one root: given on the first, replaced by a row's
// own line, and not given again once the option has been switched on and off.
TEST_F(MainWindowStart, PhoneFormatsAreListedOnlyWithTheOptionAndNamedOncePerRoot)
{
    fCrear({{"a.jpg", "2008/01/01 00:00:00", 10}, {"IMG_0001.HEIC", "2008/01/02 00:00:00", 10},
        {"b.jpeg", "2008/01/03 00:00:00", 10}, {"Captura.png", "2008/01/04 00:00:00", 10},
        {"web.webp", "2008/01/05 00:00:00", 10}, {"c.mp4", "2008/01/06 00:00:00", 10}});
    // Two of the six files have the usual endings; the other four are the ones the notice counts.
    auto v = fArrancar();
    EXPECT_EQ(fNombres(*v), (QStringList {"a.jpg", "c.mp4"}));
    EXPECT_FALSE(v->menu().mnuOpcionesFormatos->isChecked());
    const QString strAviso
        = QStringLiteral("Hay 4 fotos HEIC, JPEG, PNG o WEBP que no se muestran: Opciones > Incluir HEIC, "
                         "JPEG, PNG y WEBP");
    const QLineEdit* txtInfo2 = v->informacion().txtInfo2();
    // A line too long for the box is shortened there and kept whole in its tooltip, so either
    // place may hold the full text.
    EXPECT_TRUE(txtInfo2->text() == strAviso || txtInfo2->toolTip() == strAviso)
        << txtInfo2->text().toStdString();
    EXPECT_EQ(fMensajes(), QStringList {kMsgCrear}) << "a line in the panel, no message box";
    // Another row replaces the line with the file's own.
    fClicFila(*v, 1);
    EXPECT_TRUE(txtInfo2->text().contains(QStringLiteral("Fecha: 06/01/2008")))
        << txtInfo2->text().toStdString();

    v->menu().mnuOpcionesFormatos->trigger();
    // The phone formats take their places by date among the others; they are not added at the end.
    EXPECT_EQ(
        fNombres(*v), (QStringList {"a.jpg", "IMG_0001.HEIC", "b.jpeg", "Captura.png", "web.webp", "c.mp4"}));
    EXPECT_TRUE(lumetra::test::readFile(fRaiz() + QStringLiteral("Lumetra.ini")).contains("FORMATOS=1\r\n"));
    v.reset();
    v = fArrancar();
    EXPECT_TRUE(v->menu().mnuOpcionesFormatos->isChecked());
    EXPECT_EQ(fNombres(*v).size(), 6);

    // Off again: the line was already given for this root, so it is not repeated.
    v->menu().mnuOpcionesFormatos->trigger();
    EXPECT_EQ(fNombres(*v), (QStringList {"a.jpg", "c.mp4"}));
    v.reset();
    v = fArrancar();
    // Both places are searched because a shortened notice could have lost the word in the box and
    // kept it in the tooltip.
    EXPECT_FALSE(v->informacion().txtInfo2()->text().contains(QStringLiteral("Hay ")));
    EXPECT_FALSE(v->informacion().txtInfo2()->toolTip().contains(QStringLiteral("Hay ")));
}

TEST_F(MainWindowStart, DateNoticeFollowsTheCurrentFile)
{
    fCrear({{"20080101_bien.jpg", "2008/01/01 10:00:00", 10}, {"mal.jpg", "2008/01/02 10:00:00", 10}});
    // The same photo is written twice with file times a day apart. The first time agrees with its
    // EXIF date and the second does not, so the file time alone causes the conflict.
    fEscribir("camara.jpg", exifbuild::fCameraPhoto({}), "2009/07/15 18:30:00");
    fEscribir("camara_mal.jpg", exifbuild::fCameraPhoto({}), "2009/07/16 18:30:00");
    auto v = fArrancar();
    ASSERT_EQ(fNombres(*v), (QStringList {"20080101_bien.jpg", "mal.jpg", "camara.jpg", "camara_mal.jpg"}));
    EXPECT_TRUE(v->informacion().txtInfo3()->isHidden()) << "the date in the name agrees";
    fClicFila(*v, 2);
    EXPECT_TRUE(v->informacion().txtInfo3()->isHidden()) << "the EXIF date agrees";
    fClicFila(*v, 3);
    EXPECT_FALSE(v->informacion().txtInfo3()->isHidden());
    // mal.jpg has no date in its name and no EXIF data: having nothing to confirm the file's date
    // also brings up the notice.
    fClicFila(*v, 1);
    EXPECT_FALSE(v->informacion().txtInfo3()->isHidden());
    EXPECT_EQ(v->informacion().txtInfo3()->text(), QStringLiteral("CONFLICTO FECHAS"));

    // The boxes never keep the focus: it goes straight back to the list.
    v->activateWindow();
    // A widget has the focus only while its window is active, so the checks below would fail at
    // random without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(v.get()));
    for (QLineEdit* caja :
        {v->informacion().txtInfo1(), v->informacion().txtInfo2(), v->informacion().txtInfo3()}) {
        // Two ways for a box to get the focus, by a real click and by a direct call, and both must
        // end with the focus in the list. A list without it would stop receiving the keys that
        // drive the program.
        QTest::mouseClick(caja, Qt::LeftButton);
        caja->setFocus(Qt::MouseFocusReason);
        // Lets any queued focus change take effect before looking.
        QCoreApplication::processEvents();
        EXPECT_TRUE(v->lstFotos()->hasFocus()) << caja->objectName().toStdString();
    }

    // A progress message takes over the panel: it goes in the first box, and the others are
    // cleared so that no detail of the last file remains beside it.
    v->fMensajeInfo(QStringLiteral("Procesando..."));
    EXPECT_TRUE(v->informacion().txtInfo3()->isHidden());
    EXPECT_EQ(v->informacion().txtInfo1()->text(), QStringLiteral("Procesando..."));
    EXPECT_EQ(v->informacion().txtInfo2()->text(), QString());
}

TEST_F(MainWindowStart, ExifWindowShowsTheReportOfTheCurrentFile)
{
    fCrear({{"a.jpg", "2008/01/01 00:00:00", 10}});
    exifbuild::CameraPhoto foto;
    foto.make = "Marca de prueba";
    fEscribir("b.jpg", exifbuild::fCameraPhoto(foto), "2008/01/02 00:00:00");
    auto v = fArrancar();
    fClicFila(*v, 1);
    // Expected text taken straight from the report function on the same file. encodeName turns the
    // path into the bytes the file system uses, which matters when it has accented letters.
    const QString esperado = QString::fromStdString(
        mdlExif::fExifReport(QFile::encodeName(fRaiz() + QStringLiteral("b.jpg")).toStdString()));
    v->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(v.get()));
    QString visto;
    // The EXIF window is modal and holds the key press below until it closes, so the reading and
    // closing must be arranged beforehand and run from its own event loop.
    QTimer cerrar; // owned here, so it cannot fire into a later test
    cerrar.setSingleShot(true);
    QObject::connect(&cerrar, &QTimer::timeout, [&] {
        // If another window, or none, is modal at that moment, the cast gives null, visto stays
        // empty and the comparison at the end fails.
        if (auto* ventana = qobject_cast<frmExif*>(QApplication::activeModalWidget())) {
            visto = ventana->txtExif()->toPlainText();
            ventana->close();
        }
    });
    cerrar.start(0);
    QTest::keyClick(v->lstFotos(), Qt::Key_I);
    // Shows that the report really holds this photo's data; two reports equal but empty of it
    // would prove little.
    EXPECT_TRUE(esperado.contains(QStringLiteral("Marca de prueba")));
    // The window shows the report's CR LF line ends as plain line breaks.
    EXPECT_EQ(visto, QString(esperado).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

TEST_F(MainWindowStart, BaulMenuCountsTheFilesInTheBaul)
{
    fCrear({{"a.jpg", "2008/01/01 00:00:00", 10}});
    const QString baul = ExchangeFolder::defaultPath(platform.carpetaTemporal);
    // Creates the Baúl as well as the folder inside it. The subfolder is there to be ignored: the
    // count below is 2, not 3.
    QDir().mkpath(baul + QStringLiteral("subcarpeta"));
    for (const char* nombre : {"2008.01.01.a.jpg", "2008.01.02.b.jpg"}) {
        QFile f(baul + QString::fromLatin1(nombre));
        // Opening for writing is enough to create an empty file, which is closed at the end of
        // each turn.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    auto v = fArrancar();
    EXPECT_EQ(v->menu().mnuBaul->title(), QStringLiteral("&Baúl (2)"));
    EXPECT_TRUE(v->menu().mnuBaulVaciar->isEnabled());

    QFile::remove(baul + QStringLiteral("2008.01.01.a.jpg"));
    QFile::remove(baul + QStringLiteral("2008.01.02.b.jpg"));
    // The files were removed behind the program's back, so it has to be told to count again. The
    // subfolder remains, yet the Baúl counts as empty and its command is disabled.
    v->fActualizarBaul();
    EXPECT_EQ(v->menu().mnuBaul->title(), QStringLiteral("&Baúl (0)"));
    EXPECT_FALSE(v->menu().mnuBaulVaciar->isEnabled());
}

TEST_F(MainWindowStart, MenuBarListsEveryEntryInOrder)
{
    // fCargar is not called: the menus are complete once the window is constructed, with the Baúl
    // at 0.
    MainWindow v(platform, {}, QStringLiteral("/"));
    QStringList menus;
    for (QAction* m : v.menuBar()->actions()) {
        QStringList entradas;
        for (QAction* a : m->menu()->actions()) {
            QString e = a->isSeparator() ? QStringLiteral("—") : a->text();
            // A key in brackets is a real shortcut of the action. F9 and F8 appear without them,
            // after a tab, because there the key is merely part of the entry's text.
            if (!a->shortcut().isEmpty())
                e += QLatin1Char('[') + a->shortcut().toString() + QLatin1Char(']');
            entradas << e;
        }
        // A menu without entries leaves nothing after the colon, as the last one in the expected
        // list does.
        menus << m->text() + QStringLiteral(": ") + entradas.join(QStringLiteral(", "));
    }
    EXPECT_EQ(menus,
        (QStringList {
            "&Foto: Miniaturas, —, Ajustar, —, 400%, 200%, 100%, 50%, 25%, 12%, —, Pantalla completa\tF9, "
            "Presentación\tF8, Ritmo de la presentación",
            "&Baúl (0): Añadir, Vaciar, Mostrar",
            "&Opciones: Abrir carpeta contenedora, Copiar a ..., Mostrar Total, Actualizar lista de "
            "archivos[F5], —, Filtrar, Quitar Filtro, —, Mostrar solo Fotos, Mostrar solo Vídeos, "
            "Mostrar Fotos y Vídeos, Incluir HEIC, JPEG, PNG y WEBP, —, Thumbnail Pequeño, Thumbnail Medio, "
            "Thumbnail Grande, —, "
            "Seleccionar Todo, Seleccionar Pantalla, Deseleccionar Todo, Invertir Selección",
            "&Ayuda: Ayuda[F1], Acerca de ...",
            "[avance]: ",
        }));
}

// Busy calls are counted and must come in pairs. With two levels open, the first release leaves
// the window disabled and the cursor in place; the second brings the count to 0 and gives both
// back.
TEST_F(MainWindowStart, BusyStateNests)
{
    fCrear({{"a.jpg", "2008/01/01 00:00:00", 10}});
    auto v = fArrancar();
    v->fOcupado(true);
    v->fOcupado(true);
    EXPECT_FALSE(v->isEnabled());
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    v->fOcupado(false);
    EXPECT_FALSE(v->isEnabled()) << "the inner level must not give the window back";
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    v->fOcupado(false);
    EXPECT_TRUE(v->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(v->intOcupado(), 0);
}

TEST(ScanWindow, ShowsProgressAndErrorsOfAWalkOnAnotherThread)
{
    FakePlatform platform;
    frmBusqueda ventana(platform);
    EXPECT_EQ(ventana.windowTitle(), QStringLiteral("Analizando..."));
    // The original measures are in twips, 15 to a pixel: 5640 / 15 = 376 wide and 525 / 15 = 35
    // high.
    EXPECT_EQ(ventana.size(), QSize(5640 / 15, 525 / 15));
    QThread* hiloVentana = ventana.thread();
    QThread* hiloTrabajo = nullptr;
    // fEjecutar runs the function on another thread and returns its result once it has ended, so
    // the local variables it captures by reference stay valid and can be read afterwards.
    const bool bolOk = ventana.fEjecutar([&](const frmBusqueda::Avisos& a) {
        hiloTrabajo = QThread::currentThread();
        a.fCarpeta(QStringLiteral("/raiz/uno/"));
        a.fError(QStringLiteral("13: Permission denied"));
        // The walk goes on only once the message has been acknowledged.
        const bool bolVisto = platform.registro.size() == 1;
        a.fCarpeta(QStringLiteral("/raiz/dos/"));
        return bolVisto;
    });
    // The function returns bolVisto, so this checks two things at once: that its result is passed
    // on and that the error had been shown in time.
    EXPECT_TRUE(bolOk);
    EXPECT_NE(hiloTrabajo, hiloVentana);
    EXPECT_EQ(
        platform.registro, QStringList {QStringLiteral("MsgBox[Exclamation,Ok] 13: Permission denied")});
    // The label keeps the last folder announced, although the window has already been hidden by
    // the time fEjecutar returns.
    EXPECT_EQ(ventana.lblMsg()->text(), QStringLiteral("/raiz/dos/"));
    EXPECT_FALSE(ventana.isVisible());
}
