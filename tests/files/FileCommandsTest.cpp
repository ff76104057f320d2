// SPDX-License-Identifier: GPL-3.0-or-later
// The file commands as a user meets them: menu entries over a list of rows, the questions and
// messages on the recorded desktop, and the files on disk.
#include "commands/FileCommands.h"
#include "FilesTestUtil.h"
#include "catalogue/CatalogueModel.h"
#include "catalogue/HelpPage.h"
#include "support/FakePlatform.h"
#include "viewer/BusyState.h"
#include "viewer/ListContext.h"

#include <QAction>
#include <QMenu>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumetra;
using namespace lumetra::test;

namespace {

// Drives FileCommands as the menus do, over a real list model and real files, with the desktop
// replaced by a recording fake. A Session builds a temporary root and the command object. A test
// adds rows, queues the answers to coming questions, runs commands, and then compares ticks,
// caption, notices, recorded messages and folder contents. Answers must be queued before the
// command that asks, because the question is answered during the call.
const QDateTime kDia(QDate(2009, 7, 15), QTime(10, 30, 0));

// Records the default button too, which the shared fake leaves out.
class Desktop : public FakePlatform {
public:
    MsgResult fMsgBox(const QString& t, MsgIcon i, MsgButtons b, MsgResult d, const QString& title) override
    {
        // Noted before the shared fake records the box and supplies the queued answer.
        defaults << d;
        return FakePlatform::fMsgBox(t, i, b, d, title);
    }
    // One entry for each message box, in order. Folder choosers and opened files appear in
    // registro but not here, so the two lists need not line up.
    QList<MsgResult> defaults;
};

// The list as the window shares it, with its busy levels recorded.
class Rows : public FileCommandHost {
public:
    Rows()
    {
        // Counts the requests to show the selected row again; nothing is drawn.
        context.setShowRow([this](qint64, bool, bool) { ++shows; });
        // An empty list reports -1 whatever the field holds, since no row can be selected there.
        context.setSelectedRow([this] { return rows.rowTotal() == 0 ? -1 : selected; });
        QObject::connect(&context, &ListContext::busyLevelChanged, [this](int level) {
            busy = level;
            // The last level and the highest one are kept together: busy 0 with maxBusy 1 shows
            // that a command raised the level and brought it back down.
            maxBusy = std::max(maxBusy, level);
        });
    }
    // The order of these members matters: the state is built on the window, and the context on the
    // rows and the state. Members are constructed in the order of their declaration.
    CatalogueModel rows;
    QWidget window;
    BusyState state {window, nullptr};
    ListContext context {rows, state};
    qint64 selected = 0;
    int shows = 0, reloads = 0, busy = 0, maxBusy = 0;

    ListContext& list() override { return context; }
    void reloadList() override { ++reloads; }
    void showNotice(const QString& s) override { notices << s; }
    QStringList notices;

    QString path(qint64 r) const { return context.path(r); }
    // The ticks of all rows from top to bottom, so that one comparison covers rows that should not
    // have changed too.
    std::vector<bool> ticks() const
    {
        std::vector<bool> t;
        for (qint64 r = 0; r < rows.rowTotal(); ++r)
            t.push_back(rows.isTicked(r));
        return t;
    }
};

// A whole set-up for one test. The commands are declared last and so destroyed first, while the
// desktop, list and menu they were given still exist.
struct Session {
    QTemporaryDir dir;
    Desktop desktop;
    Rows list;
    QMenu menu {QStringLiteral("Baúl (0)")};
    QAction* vaciar = menu.addAction(QStringLiteral("Vaciar"));
    std::unique_ptr<FileCommands> commands;

    explicit Session(bool writable = true)
    {
        FileCommands::Setup s;
        // The Baúl folder itself is not created, just its parent further down, so a session starts
        // without one and the first add has to make it.
        s.strRutaBaul = dir.path() + "/tmp/Lumetra-user/";
        s.strRuta = dir.path() + "/raiz/";
        // When false, the root counts as read-only for the commands, although the folder on disk
        // can still be written.
        s.bolEscritura = writable;
        s.mnuBaul = &menu;
        s.mnuBaulVaciar = vaciar;
        QDir().mkpath(dir.path() + "/raiz");
        QDir().mkpath(dir.path() + "/tmp");
        commands = std::make_unique<FileCommands>(desktop, list, s);
    }
    QString baul() const { return commands->baul().path(); }
    // Adds a row and normally its file, dated kDia. With onDisk false the row stands for a photo
    // that has vanished since the list was built.
    void addPhoto(const QString& rel, const QByteArray& bytes, bool ticked = false, bool onDisk = true)
    {
        const QString path = dir.path() + "/raiz/" + rel;
        if (onDisk)
            writeFile(path, bytes, kDia);
        list.rows.fAgregarFila(path, QStringLiteral("2009/07/15 10:30:00"), QString::number(bytes.size()));
        // The new row is the last one, so the tick lands on it.
        list.rows.setTicked(list.rows.lngUltimaFila(), ticked);
    }
};

} // namespace

TEST(FileCommands, AddCopiesTheTickedRowsUnticksThemAndCountsTheBaul)
{
    Session s;
    s.addPhoto("a/IMG_1.JPG", "one", true);
    s.addPhoto("a/IMG_2.JPG", "two", false);
    s.addPhoto("b/IMG_3.JPG", "three", true);
    // The selection rests on the unticked row while two others are ticked. IMG_2 is missing from
    // the Baúl below, which shows that ticks win over the selection.
    s.list.selected = 1;
    s.commands->fAnadir();
    EXPECT_EQ(names(s.baul()), (QStringList {"2009.07.15.IMG_1.JPG", "2009.07.15.IMG_3.JPG"}));
    EXPECT_EQ(s.list.ticks(), (std::vector<bool> {false, false, false}));
    EXPECT_EQ(s.menu.title(), "Baúl (2)");
    EXPECT_TRUE(s.vaciar->isEnabled());
    EXPECT_EQ(s.list.busy, 0);
    // The level went up during the copy and, as the line before checks, is back at 0 afterwards.
    EXPECT_EQ(s.list.maxBusy, 1);
    EXPECT_EQ(s.list.shows, 1);
    // What was done is a line in the panel, not a message box.
    EXPECT_TRUE(s.desktop.registro.isEmpty()) << s.desktop.registro.join('\n').toStdString();
    // Notices show the folder without the slash at its end, and cleanPath removes it.
    const QString baul = QDir::cleanPath(s.baul());
    EXPECT_EQ(s.list.notices, QStringList {"2 archivos copiados al Baúl (" + baul + ")."});

    // None ticked: the selected row is the one added.
    s.list.selected = 1;
    s.commands->fAnadir();
    // The first add cleared the ticks, so the selected IMG_2 is copied and joins the two files
    // already there: 2 + 1 = 3.
    EXPECT_EQ(s.menu.title(), "Baúl (3)");
    EXPECT_EQ(s.list.notices.last(), "1 archivo copiado al Baúl (" + baul + ").");
    EXPECT_TRUE(QFileInfo::exists(s.baul() + "2009.07.15.IMG_2.JPG"));
}

TEST(FileCommands, AFailedCopyStopsTheAddLeavingTheFailingRowAndTheRestTicked)
{
    Session s;
    s.commands->fActualizarBaul();
    s.addPhoto("IMG_1.JPG", "one", true);
    s.addPhoto("IMG_2.JPG", "gone", true, false); // deleted after the list was built
    s.addPhoto("IMG_3.JPG", "three", true);
    s.commands->fAnadir();
    // Row 0 was copied and loses its tick. Row 1 failed and row 2 was not tried; both keep theirs,
    // so running the command again takes up where it stopped.
    EXPECT_EQ(s.list.ticks(), (std::vector<bool> {false, true, true}));
    EXPECT_EQ(s.list.notices, QStringList {"1 archivo copiado al Baúl (" + QDir::cleanPath(s.baul()) + ")."});
    // IMG_3 is readable but absent, because the series ends at the first failure.
    EXPECT_EQ(names(s.baul()), QStringList {"2009.07.15.IMG_1.JPG"});
    ASSERT_EQ(s.desktop.registro.size(), 1);
    // The system's error number and text come first, then a CR LF and the path of the failing row.
    EXPECT_EQ(
        s.desktop.registro[0], "MsgBox[Exclamation,Ok] 2: No such file or directory\r\n" + s.list.path(1));
    // The caption counts the copy made before the failure at once.
    EXPECT_EQ(s.menu.title(), "Baúl (1)");
    EXPECT_TRUE(s.vaciar->isEnabled());
    EXPECT_EQ(s.list.busy, 0);
}

// Another folder's photo of the same name and day is a different file: it gets the first free
// name and the user is told, as "Copiar a ..." does; the same photo again is already there, adds no
// copy and no count.
TEST(FileCommands, AddKeepsADifferentFileOfTheSameNameAndDayUnderAFreeName)
{
    Session s;
    s.addPhoto("a/IMG_1.JPG", "one", true);
    s.addPhoto("b/IMG_1.JPG", "other", true);
    s.commands->fAnadir();
    // The "(2)" copy is listed first because a space sorts before a dot.
    EXPECT_EQ(names(s.baul()), (QStringList {"2009.07.15.IMG_1 (2).JPG", "2009.07.15.IMG_1.JPG"}));
    EXPECT_EQ(readFile(s.baul() + "2009.07.15.IMG_1.JPG"), "one");
    EXPECT_EQ(readFile(s.baul() + "2009.07.15.IMG_1 (2).JPG"), "other");
    EXPECT_EQ(s.menu.title(), "Baúl (2)");
    EXPECT_EQ(s.list.ticks(), (std::vector<bool> {false, false}));
    EXPECT_EQ(s.desktop.registro,
        QStringList {
            "MsgBox[Information,Ok] En el Baúl ya había un archivo distinto con el mismo nombre: no se "
            "ha sustituido, y la copia se ha guardado con otro nombre, como \"NOMBRE (2).EXT\"."});

    s.desktop.registro.clear();
    // Each photo is added again by itself. Row 1 has to be recognised in its "(2)" copy, not
    // merely compared with the file under the plain name; otherwise a "(3)" would appear.
    for (qint64 r : {0, 1}) {
        s.list.rows.setTicked(r, true);
        s.commands->fAnadir();
    }
    EXPECT_EQ(names(s.baul()).size(), 2);
    EXPECT_EQ(s.menu.title(), "Baúl (2)");
    // Nothing was stored under another name this time, so the message about renamed copies must
    // not come back.
    EXPECT_TRUE(s.desktop.registro.isEmpty()) << s.desktop.registro.join('\n').toStdString();
}

TEST(FileCommands, ABaulThatIsNotOursIsRefusedByEveryCommandAndShownEmpty)
{
    Session s;
    s.addPhoto("IMG_1.JPG", "one", true);
    QDir().mkpath(s.dir.path() + "/theirs");
    // A photo behind the link, there to be wrongly counted or deleted if the link were followed.
    writeFile(s.dir.path() + "/theirs/2009.07.15.old.JPG", "x");
    ASSERT_EQ(
        ::symlink(enc(s.dir.path() + "/theirs").c_str(), enc(s.dir.path() + "/tmp/Lumetra-user").c_str()), 0);

    // Refreshing the caption is silent and shows 0 for a folder that cannot be used; the refusal
    // is told when the user runs a command.
    s.commands->fActualizarBaul();
    EXPECT_EQ(s.menu.title(), "Baúl (0)");
    EXPECT_FALSE(s.vaciar->isEnabled());
    EXPECT_TRUE(s.desktop.registro.isEmpty());

    // Dropping the last character removes the slash, as the message gives the bare path.
    const QString refused = "MsgBox[Exclamation,Ok] No se puede usar el Baúl: " + s.baul().chopped(1)
        + " es un enlace simbólico, no una carpeta tuya.";
    s.commands->fAnadir();
    s.commands->fMostrarBaul();
    s.commands->fVaciar();
    // One refusal for each command and nothing else: emptying is turned down before its question
    // is asked.
    EXPECT_EQ(s.desktop.registro, (QStringList {refused, refused, refused}));
    EXPECT_EQ(names(s.dir.path() + "/theirs"), QStringList {"2009.07.15.old.JPG"});
    // No copy was made, so the row keeps its tick.
    EXPECT_TRUE(s.list.rows.isTicked(0));
}

TEST(FileCommands, EmptyAsksWithCancelAsDefault)
{
    Session s;
    s.addPhoto("IMG_1.JPG", "one", true);
    s.commands->fAnadir();
    ASSERT_EQ(s.menu.title(), "Baúl (1)");
    // Queued first, because the next call asks at once. After Cancel the count must still be 1.
    s.desktop.fResponder(MsgResult::Cancel);
    s.commands->fVaciar();
    EXPECT_EQ(s.menu.title(), "Baúl (1)");
    s.desktop.fResponder(MsgResult::Ok);
    s.commands->fVaciar();
    EXPECT_EQ(s.menu.title(), "Baúl (0)");
    EXPECT_FALSE(s.vaciar->isEnabled());
    EXPECT_TRUE(names(s.baul()).isEmpty());
    EXPECT_EQ(s.desktop.registro.value(0), "MsgBox[Question,OkCancel] ¿Quieres vaciar el Baúl?");
    // Cancel is the default both times, so pressing Enter by reflex deletes nothing.
    EXPECT_EQ(s.desktop.defaults, (QList<MsgResult> {MsgResult::Cancel, MsgResult::Cancel}));
    // Emptying it again says nothing more than the question.
    s.desktop.fResponder(MsgResult::Ok);
    s.commands->fVaciar();
    // Three questions in all: the cancelled one, the accepted one, and this one on an empty Baúl.
    // A message about having nothing to delete would make it 4.
    EXPECT_EQ(s.desktop.fMensajes(), 3);
    EXPECT_EQ(s.menu.title(), "Baúl (0)");
}

TEST(FileCommands, CopyToKeepsOtherFilesOfTheSameNameAndSaysHowManyCopiesWereRenamed)
{
    Session s;
    const QString dest = s.dir.path() + "/destino/";
    writeFile(dest + "IMG_1.JPG", "another photo");
    // Same bytes as the photo to be copied, unlike IMG_1.JPG above, whose content differs.
    writeFile(dest + "IMG_2.JPG", "two");
    s.addPhoto("a/IMG_1.JPG", "one", true);
    s.addPhoto("a/IMG_2.JPG", "two", true);
    s.addPhoto("b/IMG_1.JPG", "one from b", true);
    // The answer to the folder chooser that the command opens.
    s.desktop.fResponderTexto(dest);
    s.commands->fCopiarA();
    EXPECT_EQ(s.list.ticks(), (std::vector<bool> {false, false, false}));
    // a/IMG_1 differs from the file there and becomes "(2)"; a/IMG_2 is already present and adds
    // nothing; b/IMG_1 differs from both earlier ones and becomes "(3)". Two files were there and
    // two are added, which makes 4.
    EXPECT_EQ(names(dest), (QStringList {"IMG_1 (2).JPG", "IMG_1 (3).JPG", "IMG_1.JPG", "IMG_2.JPG"}));
    EXPECT_EQ(readFile(dest + "IMG_1.JPG"), "another photo");
    ASSERT_EQ(s.desktop.registro.size(), 2);
    EXPECT_EQ(s.desktop.registro[0], "ElegirCarpeta Selecciona carpeta de destino:");
    // The message counts the two copies that got another name, not the three photos handled.
    EXPECT_TRUE(s.desktop.registro[1].startsWith(
        "MsgBox[Information,Ok] En la carpeta de destino ya había 2 archivos"));
    EXPECT_EQ(s.list.shows, 1);
    // Unlike adding to the Baúl, this command does not raise the list's busy level.
    EXPECT_EQ(s.list.maxBusy, 0);
    // All three ticked photos are counted, including IMG_2, for which no new file was needed.
    EXPECT_EQ(s.list.notices, QStringList {"3 archivos copiados a " + QDir::cleanPath(dest) + "."});

    // Cancelling the browser copies nothing and ticks nothing, and still shows the row again.
    s.desktop.fResponderTexto(QString());
    s.commands->fCopiarA();
    EXPECT_EQ(s.list.ticks(), (std::vector<bool> {false, false, false}));
    EXPECT_EQ(s.list.shows, 2);
    EXPECT_EQ(s.list.notices.size(), 1);
}

TEST(FileCommands, TotalsRefreshAndOpening)
{
    Session s;
    // The sizes are 1000 and 536 KiB, together 1536 KiB, which is 1.5 times 1024 KiB and is shown
    // as "1,5 Mb." with a decimal comma.
    s.addPhoto("a/IMG_1.JPG", QByteArray(1024 * 1000, 'x'));
    s.addPhoto("a/IMG_2.JPG", QByteArray(1024 * 536, 'y'));
    s.list.selected = 1;
    s.commands->fMostrarTotal();
    // No leaves the list as it is, and Yes further down reloads it once.
    s.desktop.fResponder(MsgResult::No);
    s.commands->fActualizar();
    EXPECT_EQ(s.list.reloads, 0);
    s.desktop.fResponder(MsgResult::Yes);
    s.commands->fActualizar();
    EXPECT_EQ(s.list.reloads, 1);
    // This command and the next work on the selected row, number 1; the third opens the Baúl
    // folder.
    s.commands->fAbrirArchivo();
    s.commands->fAbrirCarpeta();
    s.commands->fMostrarBaul();
    EXPECT_EQ(s.desktop.registro,
        (QStringList {"MsgBox[Information,Ok]{Totales} 2 fotos.      \r\n\r\n1,5 Mb.      \r\n",
            "MsgBox[Question,YesNo] ¿Actualizar lista de archivos?",
            "MsgBox[Question,YesNo] ¿Actualizar lista de archivos?", "Abrir " + s.list.path(1),
            "MostrarEnCarpeta " + s.list.path(1), "Abrir " + s.baul()}));
    // The first box is the one with the totals, so it is skipped. Both refresh questions default
    // to No.
    EXPECT_EQ(s.desktop.defaults.mid(1), (QList<MsgResult> {MsgResult::No, MsgResult::No}));
    // With no file manager to show the file selected, the folder is opened.
    s.desktop.registro.clear();
    // The fake now answers that no file manager responded. The command then opens the folder that
    // holds the photo, raiz/a, and not the root of the list.
    s.desktop.bolGestorArchivos = false;
    s.commands->fAbrirCarpeta();
    EXPECT_EQ(s.desktop.registro,
        (QStringList {"MostrarEnCarpeta " + s.list.path(1) + " (sin respuesta)",
            "Abrir " + s.dir.path() + "/raiz/a/"}));
}

TEST(FileCommands, HelpIsWrittenAndOpenedOrOnlyOpenedOnAReadOnlyRoot)
{
    {
        Session s;
        s.commands->fGenerarAyuda();
        EXPECT_EQ(readFile(s.dir.path() + "/raiz/Ayuda_Lumetra.htm"), helpPageBytes());
        EXPECT_EQ(s.desktop.registro, QStringList {"Abrir " + s.dir.path() + "/raiz/Ayuda_Lumetra.htm"});
    }
    {
        // On a read-only root the existing page must keep its bytes and still be opened.
        Session s(false);
        writeFile(s.dir.path() + "/raiz/Ayuda_Lumetra.htm", "the page that is there");
        s.commands->fGenerarAyuda();
        EXPECT_EQ(readFile(s.dir.path() + "/raiz/Ayuda_Lumetra.htm"), "the page that is there");
        EXPECT_EQ(s.desktop.registro, QStringList {"Abrir " + s.dir.path() + "/raiz/Ayuda_Lumetra.htm"});
    }
    {
        Session s;
        // A folder in the page's place makes the write fail with error 21. The record then holds
        // the error alone, so nothing is opened after a failed write.
        QDir().mkpath(s.dir.path() + "/raiz/Ayuda_Lumetra.htm");
        s.commands->fGenerarAyuda();
        EXPECT_EQ(s.desktop.registro,
            QStringList {
                "MsgBox[Exclamation,Ok] 21: Is a directory\r\n" + s.dir.path() + "/raiz/Ayuda_Lumetra.htm"});
    }
}

TEST(FileCommands, AnEmptyListRunsNothing)
{
    Session s;
    s.commands->fAnadir();
    s.commands->fCopiarA();
    s.commands->fAbrirArchivo();
    s.commands->fAbrirCarpeta();
    // Not even the folder chooser appears: the commands stop before they ask anything.
    EXPECT_TRUE(s.desktop.registro.isEmpty());
    // A cancelled copy shows the row again, but an empty list has no row to show.
    EXPECT_EQ(s.list.shows, 0);
}
