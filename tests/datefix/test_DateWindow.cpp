// SPDX-License-Identifier: GPL-3.0-or-later
// The date commands in the main window: W corrects the selected file and the list follows it, the
// "Opciones" menu undoes it, E lands on a wrong date, and a crash's leftover is resolved at start-up.
#include "DatefixFixture.h"
#include "app/MainWindow.h"
#include "catalogue/CatalogueModel.h"
#include "catalogue/EarlyCatalogueRead.h"
#include "catalogue/IniFile.h"
#include "commands/frmFecha.h"
#include "viewer/CatalogueView.h"
#include "viewer/MainMenu.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>

using namespace lumetra;
using test::DatefixRoot;

namespace {

QAction* undoEntry(frmMain& v)
{
    return v.menu().mnuOpciones->findChild<QAction*>(QStringLiteral("mnuOpcionesDeshacerFechas"));
}

class DateWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::useMadridTime();
        platform.carpetaTemporal = temporal.path() + '/';
    }

    // The window on r's root, loaded; early, when given, is the catalogue read begun before it.
    std::unique_ptr<MainWindow> load(DatefixRoot& r, EarlyCatalogueRead* early = nullptr)
    {
        r.checkAccessTime = false;
        auto v = std::make_unique<MainWindow>(
            platform, QStringList {QStringLiteral("___") + r.root}, QStringLiteral("/nonexistent/program"));
        if (early)
            v->setEarlyRead(early);
        EXPECT_TRUE(v->fCargar());
        return v;
    }

    std::unique_ptr<MainWindow> start(DatefixRoot& r)
    {
        auto v = load(r);
        v->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(v.get()));
        return v;
    }

    QStringList messages() const
    {
        QStringList out;
        for (const QString& s : platform.registro)
            if (s.startsWith("MsgBox[") && !s.contains("Thumbnail"))
                out << s;
        return out;
    }

    QTemporaryDir temporal;
    test::FakePlatform platform;
};

TEST_F(DateWindow, WCorrectsTheSelectedFileAndTheMenuUndoesIt)
{
    DatefixRoot r(3);
    auto v = start(r);
    ASSERT_EQ(v->lista().rowTotal(), 3);
    v->fMostrarFila(0, true, true);
    EXPECT_FALSE(undoEntry(*v)->isEnabled());
    platform.ahora = QDateTime(QDate(2026, 5, 4), QTime(10, 20, 30));

    QTimer::singleShot(50, [] {
        auto* d = qobject_cast<frmFecha*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        QTest::keyClicks(d->txtDateTime(), "15/03/2011");
        d->cmdAceptar(1)->click();
    });
    QTest::keyClick(v->lstFotos(), Qt::Key_W);
    const QString moved = prefixedPath(r.paths[0], *dateTextToEpoch(u"15/03/2011 12:00:00"));
    // "Cambiar y moverse": the list, reloaded in date order, has the file at its new place, current.
    EXPECT_EQ(v->fCelda(v->lngActual() + 1, Cell::Path), moved);
    EXPECT_EQ(v->lngActual(), 2);
    EXPECT_EQ(v->fCelda(3, Cell::Date), "2011/03/15 12:00:00");
    EXPECT_TRUE(undoEntry(*v)->isEnabled());

    // The undo asks first, naming how many files and when they were corrected; "No" changes nothing.
    const QString pregunta = "MsgBox[Question,YesNo] ¿Deshacer la última corrección de fechas?\r\n\r\nSe "
                             "devolverá 1 archivo a su nombre y su fecha anteriores (corrección del "
                             "04/05/2026 10:20:30).";
    platform.fResponder(MsgResult::No);
    undoEntry(*v)->trigger();
    EXPECT_EQ(messages(), QStringList {pregunta});
    EXPECT_TRUE(QFile::exists(moved));
    EXPECT_TRUE(undoEntry(*v)->isEnabled());

    platform.registro.clear();
    platform.fResponder(MsgResult::Yes);
    undoEntry(*v)->trigger();
    r.expectAsBefore();
    EXPECT_EQ(v->fCelda(v->lngActual() + 1, Cell::Path), r.paths[0]);
    EXPECT_FALSE(undoEntry(*v)->isEnabled());
    EXPECT_EQ(messages(),
        (QStringList {
            pregunta, "MsgBox[Information,Ok] Se ha devuelto 1 archivo a su nombre y su fecha anteriores."}));
}

// "Desplazar fechas de los marcados...": the offset asked in an input box (asked again after one that
// is no offset), the ticked files moved by it and renamed, the list following the selected one.
TEST_F(DateWindow, TheFotoMenuShiftsTheTickedFiles)
{
    DatefixRoot r(3);
    auto v = start(r);
    ASSERT_EQ(v->lista().rowTotal(), 3);
    v->setTicked(0, true);
    v->setTicked(2, true);
    v->fMostrarFila(2, true, true);
    QAction* shift = v->menu().mnuFoto->findChild<QAction*>(QStringLiteral("mnuFotoDesplazarFechas"));
    ASSERT_NE(shift, nullptr);
    EXPECT_EQ(shift->text(), "Desplazar fechas de los marcados...");
    ASSERT_TRUE(shift->isEnabled());
    platform.fResponderTexto("3:00");
    platform.fResponderTexto("-1d03:00");
    platform.registro.clear();
    shift->trigger();
    const QString question = "InputBox{} Desplazamiento de las fechas de 2 ficheros, [+|-][Nd]HH:MM[:SS] "
                             "(+1d02:00, -03:00): ";
    const QStringList asked = platform.registro.filter("InputBox") + messages();
    EXPECT_EQ(asked,
        QStringList({question + "[]", question + "[3:00]",
            "MsgBox[Exclamation,Ok] '3:00' no es un desplazamiento válido."}));
    // 01/05 and 03/05/2010 12:00 become 30/04 and 02/05 09:00; the list, in date order, follows the
    // selected file to its new name and place.
    const QString first = r.root + "a/20100430_IMG_0001.JPG", third = r.root + "a/20100502_IMG_0003.JPG";
    EXPECT_EQ(v->fCelda(1, Cell::Path), first);
    EXPECT_EQ(v->fCelda(1, Cell::Date), "2010/04/30 09:00:00");
    EXPECT_EQ(v->fCelda(2, Cell::Path), third);
    EXPECT_EQ(v->fCelda(3, Cell::Path), r.paths[1]);
    EXPECT_EQ(v->lngActual(), 1);
    EXPECT_EQ(test::onDisk(third).mtime.nsec, r.before[r.paths[2]].mtime.nsec);
    ASSERT_TRUE(undoEntry(*v)->isEnabled());
    platform.fResponder(MsgResult::Yes); // the undo asks first
    undoEntry(*v)->trigger();
    r.expectAsBefore();
}

TEST_F(DateWindow, StartUpResolvesACorrectionLeftUnfinished)
{
    DatefixRoot r(3);
    const std::vector<FileCorrection> plan = r.plan(*dateTextToEpoch(u"15/03/2008 12:00:00"));
    ASSERT_TRUE(r.crashedCorrection(plan, "fechas-renombrado:1"));

    auto v = start(r);
    ASSERT_FALSE(messages().isEmpty());
    EXPECT_EQ(messages().front(),
        "MsgBox[Information,Ok] La última corrección de fechas no terminó. Ficheros que quedan cambiados: 1. "
        "Ficheros devueltos a su estado anterior: 2.");
    // The list loaded after the recovery shows the disk as it is.
    QStringList listed;
    for (qint64 i = 1; i <= v->lngUltimaFila() + 1; ++i)
        listed << v->fCelda(i, Cell::Path);
    EXPECT_TRUE(listed.contains(plan[0].newPath));
    EXPECT_TRUE(listed.contains(r.paths[1]));
    EXPECT_EQ(r.expectConsistent(plan), 1);
    EXPECT_TRUE(undoEntry(*v)->isEnabled());
}

TEST_F(DateWindow, ELandsOnTheNearestWrongDateAbove)
{
    DatefixRoot r(3);
    // The two later files get their own day as a name prefix: from then on their dates are right.
    std::vector<FileCorrection> own;
    for (int i = 1; i < 3; ++i) {
        const std::int64_t t = r.before[r.paths[size_t(i)]].mtime.sec;
        own.push_back({r.paths[size_t(i)], prefixedPath(r.paths[size_t(i)], t), {t, 0}});
    }
    ASSERT_EQ(r.correction().correct(own)->doneCount(), 2);
    auto v = start(r);
    ASSERT_EQ(v->lista().rowTotal(), 3);
    v->fMostrarFila(2, true, true);
    QTest::keyClick(v->lstFotos(), Qt::Key_E);
    EXPECT_EQ(v->lngActual(), 0);
    EXPECT_EQ(v->fCelda(1, Cell::Path), r.paths[0]);
    EXPECT_FALSE(v->bolNavegando());
    EXPECT_EQ(v->intOcupado(), 0);
}

// Another Lumetra at work on the root (its writers' lock held, as a correction holds it): the start-up
// recovery and F5 wait for it, then say so plainly, and the catalogue stays as it was.
TEST_F(DateWindow, AnotherLumetraAtWorkIsSaidPlainly)
{
    DatefixRoot r(3);
    const std::vector<FileCorrection> plan = r.plan(*dateTextToEpoch(u"15/03/2008 12:00:00"));
    ASSERT_TRUE(r.crashedCorrection(plan, "fechas-renombrado:1")); // an entry left for the start-up recovery
    const QByteArray catalogue = test::onDisk(r.catalogueFile()).bytes;
    const int other = ::open(QFile::encodeName(r.root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    auto v = start(r);
    v->fCargarLista(true, QString()); // F5
    const QStringList said = messages();
    ::close(other);
    // The list names the file the cut correction renamed: the stale-list warning comes too.
    const QStringList busy
        = said.filter(QStringLiteral("MsgBox[Exclamation,Ok] Otra ventana u orden de Lumetra está cambiando "
                                     "esta carpeta.\r\n"));
    EXPECT_EQ(busy.size(), 2) << said.join('|').toStdString();
    EXPECT_TRUE(said.filter("Resource temporarily unavailable").isEmpty()) << said.join('|').toStdString();
    EXPECT_EQ(test::onDisk(r.catalogueFile()).bytes, catalogue);

    // Once it is free, the next start resolves the entry and F5 rebuilds.
    v.reset();
    platform.registro.clear();
    v = start(r);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].contains("La última corrección de fechas no terminó."))
        << messages()[0].toStdString();
    EXPECT_EQ(r.expectConsistent(plan), 1);
    platform.registro.clear();
    v->fCargarLista(true, QString());
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
    EXPECT_NE(test::onDisk(r.catalogueFile()).bytes, catalogue);
}

} // namespace

namespace {

// The catalogue read begun before the window: the rows the window lists are those of the disk as it
// is once the start-up recovery has run, whatever happened between the early read and the window.
class EarlyRead : public DateWindow {
protected:
    // The rows in display order, then the current file.
    static QStringList shown(frmMain& v)
    {
        QStringList out;
        for (qint64 i = 1; i <= v.lngUltimaFila() + 1; ++i)
            out << v.fCelda(i, Cell::Path) + ' ' + v.fCelda(i, Cell::Date) + ' ' + v.fCelda(i, Cell::Size);
        out << "current " + v.fCelda(v.lngActual() + 1, Cell::Path);
        return out;
    }

    // A correction of the first file cut by a crash after its rename: an entry the recovery resolves.
    static constexpr const char* kTrasElRenombrado = "fechas-renombrado:2";
};

// Untouched between the read and the window, the early rows are taken and the window shows what a
// start without them shows: the same rows, the same current file, the same messages.
TEST_F(EarlyRead, TakenRowsShowWhatAReadShows)
{
    for (const char* ini : {"", "[GENERAL]\r\nFOTOVIDEO=0\r\nSELEC=%1\r\n", "[GENERAL]\r\nFOTOVIDEO=1\r\n"}) {
        SCOPED_TRACE(ini);
        DatefixRoot r(4);
        QFile f(r.root + "Lumetra.ini");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QString::fromLatin1(ini).arg(r.paths[1]).toUtf8());
        f.close();
        platform.registro.clear();
        const QStringList plain = shown(*load(r, nullptr));
        const QStringList plainSaid = messages();

        platform.registro.clear();
        const std::unique_ptr<EarlyCatalogueRead> early = EarlyCatalogueRead::start(r.root);
        ASSERT_EQ(early->wait(), EarlyCatalogueRead::Outcome::Read);
        EXPECT_EQ(shown(*load(r, early.get())), plain);
        EXPECT_EQ(messages(), plainSaid);
        EXPECT_TRUE(early->taken());
    }
}

// What changed after the early read is what the window lists: a correction cut by a crash that the
// start-up recovery resolves, a correction another window made, the media kind changed meanwhile.
TEST_F(EarlyRead, ChangesAfterTheReadAreListed)
{
    enum class Change { Crash, Correction, MediaKind };
    for (const Change change : {Change::Crash, Change::Correction, Change::MediaKind}) {
        SCOPED_TRACE(int(change));
        DatefixRoot r(3);
        const std::vector<FileCorrection> plan = r.plan(*dateTextToEpoch(u"15/03/2008 12:00:00"));
        const std::unique_ptr<EarlyCatalogueRead> early = EarlyCatalogueRead::start(r.root);
        ASSERT_EQ(early->wait(), EarlyCatalogueRead::Outcome::Read);
        if (change == Change::Crash)
            ASSERT_TRUE(r.crashedCorrection(plan, kTrasElRenombrado));
        else if (change == Change::Correction)
            ASSERT_EQ(r.correction().correct(plan)->doneCount(), 3);
        else
            ASSERT_TRUE(IniFile(r.root, true).fEscribirFotoVideo(1));
        platform.registro.clear();
        const QStringList listed = shown(*load(r, early.get()));
        EXPECT_FALSE(early->taken());
        if (change == Change::Crash) {
            ASSERT_FALSE(messages().isEmpty());
            EXPECT_TRUE(messages().front().contains("La última corrección de fechas no terminó."));
            EXPECT_EQ(r.expectConsistent(plan), 2);
        }
        if (change == Change::MediaKind) {
            EXPECT_EQ(listed, QStringList {"current "});
            continue;
        }
        // Every row names a file as it is on disk now.
        ASSERT_EQ(listed.size(), 4);
        for (qsizetype i = 0; i + 1 < listed.size(); ++i) {
            const QString path = listed[i].section(' ', 0, 0);
            EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
        }
        EXPECT_TRUE(listed.join('|').contains(plan[0].newPath));
    }
}

// Nothing is read early when the journal holds an entry for the recovery, or while another writer
// holds the root: the window then reads after the recovery, as without an early read.
TEST_F(EarlyRead, NothingIsReadEarlyBeforeARecoveryOrDuringAWrite)
{
    DatefixRoot r(3);
    const std::vector<FileCorrection> plan = r.plan(*dateTextToEpoch(u"15/03/2008 12:00:00"));
    ASSERT_TRUE(r.crashedCorrection(plan, kTrasElRenombrado));
    const QByteArray catalogue = test::onDisk(r.catalogueFile()).bytes;
    {
        const int other = ::open(QFile::encodeName(r.root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(other, 0);
        ASSERT_EQ(::flock(other, LOCK_EX), 0);
        EXPECT_EQ(EarlyCatalogueRead::start(r.root)->wait(), EarlyCatalogueRead::Outcome::Skipped);
        ::close(other);
    }
    const std::unique_ptr<EarlyCatalogueRead> early = EarlyCatalogueRead::start(r.root);
    EXPECT_EQ(early->wait(), EarlyCatalogueRead::Outcome::Skipped);
    EXPECT_EQ(test::onDisk(r.catalogueFile()).bytes, catalogue); // the read changes nothing
    const QStringList listed = shown(*load(r, early.get()));
    EXPECT_FALSE(early->taken());
    EXPECT_EQ(r.expectConsistent(plan), 2);
    EXPECT_TRUE(listed.join('|').contains(plan[0].newPath));
    EXPECT_TRUE(listed.join('|').contains(plan[1].newPath));
    EXPECT_FALSE(listed.join('|').contains(plan[2].newPath));

    // No catalogue: nothing read, and the window's first run says it will make one.
    ASSERT_TRUE(QFile::remove(r.catalogueFile()));
    EXPECT_EQ(EarlyCatalogueRead::start(r.root)->wait(), EarlyCatalogueRead::Outcome::Skipped);
    EXPECT_EQ(EarlyCatalogueRead::forArguments({QStringLiteral("sin raiz")}), nullptr);
}

} // namespace
