// SPDX-License-Identifier: GPL-3.0-or-later
// The date commands in the main window: W corrects the selected file and the list follows it, the
// "Opciones" menu undoes it, E lands on a wrong date, and a crash's leftover is resolved at start-up.
#include "CatalogueModel.h"
#include "CatalogueView.h"
#include "DatefixFixture.h"
#include "MainMenu.h"
#include "frmFecha.h"
#include "frmMain.h"

#include <QAction>
#include <QApplication>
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

class DateWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::useMadridTime();
        platform.carpetaTemporal = temporal.path() + '/';
    }

    std::unique_ptr<frmMain> start(DatefixRoot& r)
    {
        r.checkAccessTime = false;
        auto v = std::make_unique<frmMain>(
            platform, QStringList {QStringLiteral("___") + r.root}, QStringLiteral("/nonexistent/program"));
        EXPECT_TRUE(v->fCargar());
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

TEST_F(DateWindowTest, WCorrectsTheSelectedFileAndTheMenuUndoesIt)
{
    DatefixRoot r(3);
    auto v = start(r);
    ASSERT_EQ(v->lista().fFilas(), 3);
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

TEST_F(DateWindowTest, StartUpResolvesACorrectionLeftUnfinished)
{
    DatefixRoot r(3);
    const std::vector<FileCorrection> plan = r.plan(*dateTextToEpoch(u"15/03/2008 12:00:00"));
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("LUMETRA_KILL_AT", "fechas-renombrado:1", 1);
        (void)r.correction().correct(plan);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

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

TEST_F(DateWindowTest, ELandsOnTheNearestWrongDateAbove)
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
    ASSERT_EQ(v->lista().fFilas(), 3);
    v->fMostrarFila(2, true, true);
    QTest::keyClick(v->lstFotos(), Qt::Key_E);
    EXPECT_EQ(v->lngActual(), 0);
    EXPECT_EQ(v->fCelda(1, Cell::Path), r.paths[0]);
    EXPECT_FALSE(v->bolNavegando());
    EXPECT_EQ(v->intOcupado(), 0);
}

// Another Lumetra at work on the root (its writers' lock held, as a correction holds it): the start-up
// recovery and F5 wait for it, then say so plainly, and the catalogue stays as it was.
TEST_F(DateWindowTest, AnotherLumetraAtWorkIsSaidPlainly)
{
    DatefixRoot r(3);
    const std::vector<FileCorrection> plan = r.plan(*dateTextToEpoch(u"15/03/2008 12:00:00"));
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("LUMETRA_KILL_AT", "fechas-renombrado:1", 1);
        (void)r.correction().correct(plan);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)); // an entry left for the start-up recovery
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
