// SPDX-License-Identifier: GPL-3.0-or-later
// The E and W commands, the "Fechas" dialog and undo, on real files, with a recorded desktop and a
// list that is a plain vector.
#include "DatefixFixture.h"
#include "commands/DateCommands.h"
#include "commands/frmFecha.h"

#include "catalogue/CatalogueModel.h"
#include "catalogue/clsFile.h"
#include "viewer/BusyState.h"
#include "viewer/ListContext.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/wait.h>

using namespace lumetra;
using test::DatefixRoot;
using test::onDisk;

namespace {

// Stands in for the main window: it gives DateCommands a real model and list context, and writes
// the calls it receives into log as short texts, in order, for the tests to compare. rows,
// window_, state and context stay in this order, because state is built on window_ and context on
// rows and state.
struct FakeList : DateCommandsHost {
    CatalogueModel rows;
    QWidget window_;
    BusyState state {window_, nullptr};
    ListContext context {rows, state};
    qint64 selected = 0;
    int busy = 0, maxBusy = 0;
    QStringList log;

    FakeList()
    {
        // The context asks for the selected row through this callback, so a test moves the
        // selection by assigning selected.
        context.setSelectedRow([this] { return selected; });
        QObject::connect(&context, &ListContext::tickChanged,
            [this](qint64 row, bool t) { log << QStringLiteral("tick %1 %2").arg(row).arg(t); });
        QObject::connect(&context, &ListContext::busyLevelChanged, [this](int level) {
            busy = level;
            // The peak is kept because busy is back to 0 when a command returns; without it a test
            // could not tell that the command had run busy.
            maxBusy = std::max(maxBusy, level);
        });
    }
    // The rows, in this order, all unticked or all ticked.
    void setPaths(const std::vector<QString>& paths, bool ticked = false)
    {
        rows.fColumnas();
        for (const QString& p : paths) {
            // The date and size are the same filler in every row; the tests judge the files by
            // their times on disk.
            rows.fAgregarFila(p, QStringLiteral("2010/05/01 08:00:00"), QStringLiteral("1"));
            rows.setTicked(rows.lngUltimaFila(), ticked);
        }
    }
    QString path(qint64 row) const { return context.path(row); }
    std::vector<QString> paths() const
    {
        std::vector<QString> r;
        for (qint64 i = 0; i < rows.rowTotal(); ++i)
            r.push_back(path(i));
        return r;
    }
    qint64 tickCount() const { return rows.fContarMarcados(); }

    ListContext& list() override { return context; }
    void showRow(qint64 row) override
    {
        // A row may be shown only after the scan has released its busy level.
        EXPECT_EQ(busy, 0);
        log << QStringLiteral("show %1").arg(row);
        // The selection follows the shown row, so a test can read selected to see where a search
        // landed.
        selected = row;
    }
    void clearViewPanel() override { log << QStringLiteral("clear"); }
    void showProgress(const QString& text) override
    {
        EXPECT_EQ(busy, 1); // the scan runs busy
        log << QStringLiteral("progress ") + text;
    }
    void reloadList(const QString& path) override { log << QStringLiteral("reload ") + path; }
    void rebuildList(const QString& path) override { log << QStringLiteral("rebuild ") + path; }
    bool rootWritable() const override { return true; }
    QWidget* window() override { return &window_; }
};

// A file whose name carries its own day (correct) or a day after it (wrong).
QString makePhoto(const QString& folder, int i, bool correct)
{
    const QString p = folder + QString::asprintf("20100501_%04d.jpg", i);
    QFile f(p);
    f.open(QIODevice::WriteOnly);
    f.write("x");
    f.close();
    // The name says 1 May 2010 in both cases, so the modification time alone decides: 1 May agrees
    // with it and 3 May does not.
    const std::int64_t t = *dateTextToEpoch(correct ? u"01/05/2010 08:00:00" : u"03/05/2010 08:00:00");
    test::setTimes(p, {t, 0}, {t, 0});
    return p;
}

class DateCommandsWithoutWindow : public ::testing::Test {
protected:
    // The expected texts and epochs below are Madrid times, so the zone is set before each test.
    void SetUp() override { test::useMadridTime(); }
};

// The neighbour is the row to stay on when the ticked ones go. With ticks on rows 0 and 2 of four,
// the last ticked is 2 and the answer is 3; with ticks on 1 and 3 nothing lies below, so it is 2.
// With no tick, or with no unticked row, there is none.
TEST_F(DateCommandsWithoutWindow, TheNeighbourRow)
{
    const struct {
        std::vector<bool> ticks;
        std::optional<qint64> neighbour;
    } cases[] = {
        {{false, true, false, false}, 2}, // below the last ticked row
        {{true, false, true, false}, 3},
        {{false, false, true, true}, 1}, // last ticked: the nearest unticked above
        {{false, true, false, true}, 2},
        {{true, true, true}, std::nullopt},
        {{false, false}, std::nullopt},
    };
    for (const auto& c : cases) {
        // vector<bool> packs its values into bits and has no array of bool to point at, so the
        // flags are copied into one that a span can view.
        const std::unique_ptr<bool[]> t = std::make_unique<bool[]>(c.ticks.size());
        std::copy(c.ticks.begin(), c.ticks.end(), t.get());
        EXPECT_EQ(neighbourRow(std::span<const bool>(t.get(), c.ticks.size())), c.neighbour);
    }
}

// Only row 1 is wrong. From row 4 the search climbs past 3 and 2 and stops at 1; from row 1 it
// stops at once, since the selected row is examined too; from row 0 it finds nothing and ends on
// row 0.
TEST_F(DateCommandsWithoutWindow, ESearchesUpwardsFromTheSelectedRow)
{
    QTemporaryDir dir;
    FakeList list;
    const bool correct[] = {true, false, true, true, true};
    std::vector<QString> paths;
    for (int i = 0; i < 5; ++i)
        paths.push_back(makePhoto(dir.path() + '/', i, correct[i]));
    list.setPaths(paths);
    test::FakePlatform platform;
    DateCommands cmds(list, platform, dir.path() + '/', [](auto) { return Status {}; });

    const struct {
        qint64 selected;
        qint64 lands;
    } cases[] = {{4, 1}, {1, 1}, {0, 0}};
    for (const auto& c : cases) {
        list.selected = c.selected;
        list.log.clear();
        cmds.fBuscarFechaIncorrecta();
        EXPECT_EQ(list.log.front(), "clear");
        // The progress text counts from 1: with row 4 selected the first one reads "5 de 5".
        EXPECT_EQ(list.log.at(1), QStringLiteral("progress %1 de 5").arg(c.selected + 1));
        EXPECT_EQ(list.log.back(), QStringLiteral("show %1").arg(c.lands));
        // The move and the busy level both have to be released by the end, or the next command
        // would find the list still occupied.
        EXPECT_FALSE(list.context.moving());
        EXPECT_EQ(list.busy, 0);
        EXPECT_EQ(list.maxBusy, 1);
    }
    // A file that no longer exists counts as wrong; a move running makes E do nothing.
    QFile::remove(list.path(3));
    // Row 4 is correct and row 3 is now missing, so the search stops at 3 instead of going on to
    // row 1.
    list.selected = 4;
    cmds.fBuscarFechaIncorrecta();
    EXPECT_EQ(list.selected, 3);
    // The guard lives until the end of the test, so the next call finds a move in progress.
    const ListContext::MoveGuard enCurso(list.context);
    list.log.clear();
    cmds.fBuscarFechaIncorrecta();
    EXPECT_TRUE(list.log.isEmpty());
    EXPECT_EQ(platform.fMensajes(), 0);
}

// Runs f once the "Fechas" dialog is up (the command lets events run before it opens it).
void whenDialogOpens(std::function<void(frmFecha&)> f, int tries = 200)
{
    // The command blocks while its dialog is open, so this is called before it and works from
    // timers. The first look comes as soon as events run, then up to 200 more at 5 ms steps, about
    // a second in all. f is captured by value because this function has returned by then.
    QTimer::singleShot(tries == 200 ? 0 : 5, [f, tries] {
        auto* d = qobject_cast<frmFecha*>(QApplication::activeModalWidget());
        if (!d && tries > 0)
            return whenDialogOpens(f, tries - 1);
        // Reached without a dialog once the tries have run out; the test then fails here instead
        // of using a null pointer.
        ASSERT_NE(d, nullptr);
        f(*d);
    });
}

TEST_F(DateCommandsWithoutWindow, WWithoutShiftOpensOnlyWhenEveryFileIsWrong)
{
    QTemporaryDir dir;
    FakeList list;
    std::vector<QString> paths;
    for (int i = 0; i < 3; ++i)
        paths.push_back(makePhoto(dir.path() + '/', i, i == 1));
    list.setPaths(paths, true);
    test::FakePlatform platform;
    DateCommands cmds(list, platform, dir.path() + '/', [](auto) { return Status {}; });

    bool opened = false;
    // No handler is queued yet, on purpose: a dialog opened by this call would have nobody to
    // close it.
    cmds.fModificarFecha(0); // one of three is correct: nothing at all
    whenDialogOpens([&](frmFecha& d) {
        opened = true;
        // With several files the label gives their number on yellow instead of one file's date.
        EXPECT_EQ(d.lblActual()->text(), "(3 FICHEROS)");
        EXPECT_EQ(d.lblActual()->palette().color(QPalette::Window).rgb(), frmFecha::kAmarillo);
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    // The argument 1 stands for Shift held: the dialog opens although the middle file is correct.
    // Escape then leaves the files and the list alone.
    cmds.fModificarFecha(1);
    EXPECT_TRUE(opened);
    EXPECT_EQ(platform.fMensajes(), 0);
    EXPECT_FALSE(list.log.join(' ').contains("reload"));
    for (const QString& p : list.paths())
        EXPECT_TRUE(QFile::exists(p));
}

TEST_F(DateCommandsWithoutWindow, WWithNothingTickedCorrectsTheSelectedFileAndLeavesNoTick)
{
    DatefixRoot r(3);
    FakeList list;
    list.setPaths(r.paths);
    list.selected = 1;
    DateCommands cmds(list, r.platform, r.root, r.rewrite());
    whenDialogOpens([&](frmFecha& d) {
        EXPECT_EQ(d.lblActual()->text(), formatDialog(epochToLocal(r.before[r.paths[1]].mtime.sec)));
        EXPECT_EQ(d.lblActual()->palette().color(QPalette::Window).rgb(), frmFecha::kRojo);
        // Only the day is typed; the dialog completes it with 12:00:00, which is why t below is
        // noon.
        QTest::keyClicks(d.txtDateTime(), "15/03/2008");
        // Button 1 accepts and moves the list to the corrected file; button 0 accepts and stays.
        d.cmdAceptar(1)->click();
    });
    cmds.fModificarFecha(0);
    const std::int64_t t = *dateTextToEpoch(u"15/03/2008 12:00:00");
    // The new name carries the new day in front: b/IMG_0002.JPG becomes b/20080315_IMG_0002.JPG.
    const QString moved = prefixedPath(r.paths[1], t);
    EXPECT_EQ(list.log.back(), "reload " + moved); // "Cambiar y moverse" follows the file
    EXPECT_EQ(list.tickCount(), 0);
    EXPECT_EQ(onDisk(moved).mtime, (FileTime {t, 0}));
    EXPECT_TRUE(cmds.fPuedeDeshacer());

    // Undo from the menu: names, times and catalogue as before, and the list follows the file back.
    std::vector<QString> after = r.paths;
    // FakeList merely logs a reload, so the new name is put into the list by hand before the undo.
    after[1] = moved;
    list.setPaths(after);
    // The answer is queued first because fDeshacer asks before it undoes anything.
    r.platform.fResponder(MsgResult::Yes);
    cmds.fDeshacer();
    EXPECT_EQ(list.log.back(), "reload " + r.paths[1]);
    r.expectAsBefore();
    // There was a single correction, so nothing is left to undo.
    EXPECT_FALSE(cmds.fPuedeDeshacer());
}

TEST_F(DateCommandsWithoutWindow, WOnAFileThatIsGoneSaysSoAndChangesNothing)
{
    DatefixRoot r(2);
    FakeList list;
    list.setPaths(r.paths);
    list.selected = 0;
    // Removed after the list was filled, so the row still names a file that is not on disk.
    QFile::remove(r.paths[0]);
    DateCommands cmds(list, r.platform, r.root, r.rewrite());
    cmds.fModificarFecha(1);
    ASSERT_EQ(r.platform.registro.size(), 1);
    EXPECT_EQ(r.platform.registro[0],
        "MsgBox[Exclamation,Ok] Hay algún problema con el fichero: \r\n" + r.paths[0]);
    EXPECT_FALSE(list.context.isTicked(0));
}

TEST_F(DateCommandsWithoutWindow, TheDialogOffersTheFilesDates)
{
    QTemporaryDir dir;
    test::FakePlatform platform;
    DateCorrection fix(dir.path() + '/', [](auto) { return Status {}; });
    const QString good = makePhoto(dir.path() + '/', 1, true);
    std::vector<clsFile> one(1);
    one[0].fCargar(good);
    frmFecha d(platform, fix);
    QString sel;
    // Queued before fbolShow, the checks run inside the dialog's own event loop, while it is
    // visible.
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(d.lblActual()->text(), "01/05/2010 08:00:00");
        EXPECT_EQ(d.lblActual()->palette().color(QPalette::Window).rgb(), frmFecha::kVerde);
        EXPECT_FALSE(d.cmdDateTime(0)->isEnabled()); // no EXIF
        EXPECT_EQ(d.cmdDateTime(0)->text(), "(no válida)");
        EXPECT_EQ(d.lblExif()->text(), "Fecha EXIF:");
        // The name holds a day and no hour, so 20100501 is offered as noon of 1 May 2010.
        EXPECT_EQ(d.cmdDateTime(1)->text(), "01/05/2010 12:00:00");
        EXPECT_TRUE(d.cmdDateTime(1)->isEnabled());
        // Read as day 20, month 10 and year 0501, the same eight digits make a valid date as well.
        EXPECT_EQ(d.cmdDateTime(2)->text(), "20/10/0501 12:00:00"); // the digits read as DDMMYYYY
        d.cmdDateTime(1)->click();
        EXPECT_EQ(d.txtDateTime()->text(), "01/05/2010 12:00:00");
        // The copied date is left fully selected, so that typing replaces it.
        EXPECT_EQ(d.txtDateTime()->selectedText(), "01/05/2010 12:00:00");
        d.txtDateTime()->clear();
        QTest::keyClicks(d.txtDateTime(), "1a5/0b3:x 2.-9");
        // The field drops the letters, the dot and the hyphen, and keeps digits, slashes, colons
        // and spaces.
        EXPECT_EQ(d.txtDateTime()->text(), "15/03: 29");
        d.cmdCancelar()->click();
    });
    EXPECT_FALSE(d.fbolShow(one, sel));
    EXPECT_TRUE(sel.isEmpty());
}

// Without an EXIF date, the date of the photo's Google Takeout sidecar is offered, and said to be.
TEST_F(DateCommandsWithoutWindow, TheDialogOffersATakeoutSidecarsDateWithoutExif)
{
    QTemporaryDir dir;
    test::FakePlatform platform;
    DateCorrection fix(dir.path() + '/', [](auto) { return Status {}; });
    const QString photo = makePhoto(dir.path() + '/', 2, false);
    // The sidecar's name is the whole photo name, extension included, plus this suffix.
    QFile sidecar(photo + ".supplemental-metadata.json");
    ASSERT_TRUE(sidecar.open(QIODevice::WriteOnly));
    sidecar.write(R"({"photoTakenTime": {"timestamp": "1272700800"}})"); // 01/05/2010 08:00 UTC
    sidecar.close();
    std::vector<clsFile> one(1);
    one[0].fCargar(photo);
    EXPECT_FALSE(one[0].bolFechaCorrecta());
    frmFecha d(platform, fix);
    QString sel;
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(d.lblExif()->text(), "Fecha Takeout:");
        EXPECT_TRUE(d.cmdDateTime(0)->isEnabled());
        // 08:00 UTC is 10:00 in Madrid, which is two hours ahead in May.
        EXPECT_EQ(d.cmdDateTime(0)->text(), "01/05/2010 10:00:00");
        d.cmdCancelar()->click();
    });
    EXPECT_FALSE(d.fbolShow(one, sel));
}

TEST_F(DateCommandsWithoutWindow, AnInvalidDateKeepsTheDialogOpenWithTheCompletedText)
{
    DatefixRoot r(1);
    std::vector<clsFile> one(1);
    one[0].fCargar(r.paths[0]);
    DateCorrection fix = r.correction();
    frmFecha d(r.platform, fix);
    // "15/3/2008" lacks a digit, so it is left as typed. "32/03/2008" and "29/02/2009" have the
    // shape of a date, so noon is added before the day is found not to exist. The zeros already
    // have an hour and stay as they are.
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {{"15/3/2008", "15/3/2008"}, {"32/03/2008", "32/03/2008 12:00:00"},
        {"29/02/2009", "29/02/2009 12:00:00"}, {"00/00/0000 00:00:00", "00/00/0000 00:00:00"}};
    QString sel;
    QTimer::singleShot(0, [&] {
        for (const auto& c : cases) {
            // Emptied in each round, so that the one message expected below belongs to this text.
            r.platform.registro.clear();
            d.txtDateTime()->setText(QString::fromLatin1(c.typed));
            d.cmdAceptar(0)->click();
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(d.txtDateTime()->text(), c.shown);
            ASSERT_EQ(r.platform.registro.size(), 1);
            EXPECT_EQ(r.platform.registro[0],
                QStringLiteral("MsgBox[Exclamation,Ok] '") + c.shown
                    + "' no es una fecha válida.\r\n\r\nFormatos permitidos:\r\n- 'dd/mm/yyyy hh:mm:ss'\r\n- "
                      "'dd/mm/yyyy hh:mm'\r\n- 'dd/mm/yyyy'");
        }
        // The same dialog has stayed open through all the cases; Escape closes it and makes
        // fbolShow return false.
        QTest::keyClick(d.txtDateTime(), Qt::Key_Escape);
    });
    EXPECT_FALSE(d.fbolShow(one, sel));
    r.expectAsBefore();
}

TEST_F(DateCommandsWithoutWindow, AnHourTheZoneSkipsIsRefusedForThatReason)
{
    // 02:00 to 03:00 of 30/03/2008 never happened in Madrid; 02:30 of 26/10/2008 happened twice and
    // is taken (its first moment), as any other hour.
    DatefixRoot r(1);
    std::vector<clsFile> one(1);
    one[0].fCargar(r.paths[0]);
    DateCorrection fix = r.correction();
    frmFecha d(r.platform, fix);
    // The message shows the seconds when they are not zero: 02:30 is written without them and
    // 02:00:01 with them.
    const struct {
        const char* typed;
        const char* message;
    } cases[] = {
        {"30/03/2008 02:30",
            "La hora 02:30 del 30/03/2008 no existe en la zona horaria local (cambio de hora)."},
        {"30/03/2008 02:00:01",
            "La hora 02:00:01 del 30/03/2008 no existe en la zona horaria local (cambio de hora)."},
    };
    QString sel;
    QTimer::singleShot(0, [&] {
        for (const auto& c : cases) {
            r.platform.registro.clear();
            d.txtDateTime()->setText(QString::fromLatin1(c.typed));
            d.cmdAceptar(0)->click();
            EXPECT_TRUE(d.isVisible());
            ASSERT_EQ(r.platform.registro.size(), 1);
            EXPECT_EQ(r.platform.registro[0], QStringLiteral("MsgBox[Exclamation,Ok] ") + c.message);
        }
        // Two refusals have left the file, its times and the catalogue alone, and the same dialog
        // can still accept a good hour.
        r.expectAsBefore();
        r.platform.registro.clear();
        d.txtDateTime()->setText(QStringLiteral("26/10/2008 02:30"));
        d.cmdAceptar(1)->click();
    });
    EXPECT_TRUE(d.fbolShow(one, sel));
    EXPECT_TRUE(r.platform.registro.isEmpty()) << r.platform.registro.join('\n').toStdString();
    const std::int64_t t = *dateTextToEpoch(u"26/10/2008 02:30:00");
    // The second 02:30, in winter time, would be an hour later: 1224984600.
    EXPECT_EQ(t, std::int64_t(1224981000)); // 00:30 UTC: summer time, the first of the two
    EXPECT_EQ(onDisk(prefixedPath(r.paths[0], t)).mtime, (FileTime {t, 0}));
}

TEST_F(DateCommandsWithoutWindow, AcceptListsTheFilesThatFailedAndStaysOnTheNeighbour)
{
    DatefixRoot r(2);
    std::vector<clsFile> two(2);
    two[0].fCargar(r.paths[0]);
    two[1].fCargar(r.paths[1]);
    const std::vector<FileCorrection> plan = r.plan(*dateTextToEpoch(u"15/03/2008 10:30:00"));
    // An empty file takes the name the first photo is to get, so that photo cannot be renamed
    // while the second one can.
    QFile taken(plan[0].newPath);
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();
    DateCorrection fix = r.correction();
    frmFecha d(r.platform, fix);
    // Starts with a text in it, so that finding it empty afterwards shows the dialog cleared it.
    QString sel = "x";
    QTimer::singleShot(0, [&] {
        QTest::keyClicks(d.txtDateTime(), "15/03/2008 10:30");
        d.cmdAceptar(0)->click();
    });
    // The result is true although one of the two files failed.
    EXPECT_TRUE(d.fbolShow(two, sel));
    EXPECT_TRUE(sel.isEmpty()); // "Cambiar y quedarse"
    ASSERT_EQ(r.platform.registro.size(), 1);
    EXPECT_EQ(r.platform.registro[0],
        "MsgBox[Exclamation,Ok] No se ha podido cambiar la fecha de 1 de 2 ficheros:\r\n\r\n17: File "
        "exists\r\n"
            + plan[0].newPath);
    // The obstacle goes first: expectConsistent takes a file found under both its old and its new
    // name as an error. The 1 it returns is the second photo.
    QFile::remove(plan[0].newPath);
    EXPECT_EQ(r.expectConsistent(plan), 1);
}

// A shift that would put one of the files in the hour the zone skips changes none of them; a cancelled
// question changes nothing either.
TEST_F(DateCommandsWithoutWindow, AShiftIntoTheSkippedHourIsRefusedForEveryFile)
{
    DatefixRoot r(2);
    // One day after 02:30 on 29/03/2008 is 02:30 on 30/03/2008, inside the skipped hour; the other
    // photo could be shifted without trouble.
    test::setTimes(r.paths[1], {*dateTextToEpoch(u"29/03/2008 02:30:00"), 0}, {0, 0});
    // The snapshot dates from the constructor, so it is taken again after changing the times.
    r.before[r.paths[1]] = onDisk(r.paths[1]);
    FakeList list;
    list.setPaths(r.paths, true);
    DateCommands cmds(list, r.platform, r.root, r.rewrite());
    // Two answers wait in order: the first call reads the shift, the second an empty text, which
    // cancels. The first call leaves two entries in registro, the question and the refusal; the
    // second adds just its question.
    r.platform.fResponderTexto("+1d00:00");
    r.platform.fResponderTexto("");
    cmds.fDesplazarFechas();
    ASSERT_EQ(r.platform.registro.size(), 2);
    EXPECT_EQ(r.platform.registro[1],
        "MsgBox[Exclamation,Ok] La hora 02:30 del 30/03/2008 no existe en la zona horaria local (cambio de "
        "hora).\r\n"
            + r.paths[1]);
    cmds.fDesplazarFechas();
    EXPECT_EQ(r.platform.registro.size(), 3);
    EXPECT_TRUE(list.log.isEmpty()) << list.log.join('|').toStdString();
    // No journal means that the refusal came before any correction was begun, for the valid photo
    // too.
    EXPECT_FALSE(QFile::exists(r.root + kJournalName));
    for (const QString& p : r.paths)
        EXPECT_EQ(onDisk(p).mtime, r.before[p].mtime);
}

TEST_F(DateCommandsWithoutWindow, StartUpRecoverySaysWhatWasKeptAndWhatWentBack)
{
    DatefixRoot r(3);
    const std::vector<FileCorrection> plan = r.plan(*dateTextToEpoch(u"15/03/2008 12:00:00"));
    // The child dies at the second rename, leaving its journal and its changes on disk for this
    // process to recover. Two photos keep their new name and time, and the third goes back.
    ASSERT_TRUE(r.crashedCorrection(plan, "fechas-renombrado:2"));
    FakeList list;
    DateCommands cmds(list, r.platform, r.root, r.rewrite());
    cmds.fRecuperar();
    ASSERT_EQ(r.platform.registro.size(), 1);
    EXPECT_EQ(r.platform.registro[0],
        "MsgBox[Information,Ok] La última corrección de fechas no terminó. Ficheros que quedan cambiados: 2. "
        "Ficheros devueltos a su estado anterior: 1.");
    EXPECT_EQ(r.expectConsistent(plan), 2);
    // The part that was kept counts as a correction, and can be undone like a finished one.
    EXPECT_TRUE(cmds.fPuedeDeshacer());

    // A journal damaged before its end is refused at start-up, and nothing is touched.
    QFile j(r.root + kJournalName);
    ASSERT_TRUE(j.open(QIODevice::Append));
    // The line after the rubbish puts the damage in the middle of the journal and not at its tail.
    j.write("rubbish\nC 1\n");
    j.close();
    r.platform.registro.clear();
    cmds.fRecuperar();
    ASSERT_EQ(r.platform.registro.size(), 1);
    EXPECT_TRUE(r.platform.registro[0].startsWith("MsgBox[Exclamation,Ok] No se puede leer el registro de "
                                                  "correcciones de fechas; no se ha cambiado ningún "
                                                  "fichero.\r\n74: Bad message\r\n"));
    // A journal that cannot be read offers no undo, and the files stay as the first recovery left
    // them.
    EXPECT_FALSE(cmds.fPuedeDeshacer());
    EXPECT_EQ(r.expectConsistent(plan), 2);
}

} // namespace

TEST(UndoTexts, TheQuestionNamesTheFilesAndWhenTheyWereCorrectedWhenTheJournalKnows)
{
    ::setenv("TZ", "Europe/Madrid", 1);
    ::tzset();
    // The state is filled in by hand, with no journal on disk; lastMadeAt keeps its default at
    // first, so the question carries no time.
    JournalState s;
    s.canUndo = true;
    s.lastFileCount = 3;
    // A journal written before entries carried their time says only how many.
    EXPECT_EQ(fPreguntaDeshacer(s),
        "¿Deshacer la última corrección de fechas?\r\n\r\nSe devolverán 3 archivos a "
        "su nombre y su fecha anteriores.");
    s.lastMadeAt = *dateTextToEpoch(u"15/07/2009 18:30:00");
    EXPECT_TRUE(fPreguntaDeshacer(s).endsWith("anteriores (corrección del 15/07/2009 18:30:00)."));
    EXPECT_EQ(fAvisoDeshecho(3), "Se han devuelto 3 archivos a su nombre y su fecha anteriores.");
    // One file takes the singular, in the verb as well as in the noun.
    EXPECT_EQ(fAvisoDeshecho(1), "Se ha devuelto 1 archivo a su nombre y su fecha anteriores.");
}
