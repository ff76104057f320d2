// SPDX-License-Identifier: GPL-3.0-or-later
// lumetra-cli corregir and deshacer, run as a user runs them.
#include "DatefixFixture.h"
#include "catalogue/DateShift.h"
#include "datefix/CliRun.h"
#include "support/ExifBuilder.h"
#include "support/SmallTmpfs.h"
#include "support/VideoBuilder.h"

#include <QDirIterator>
#include <QProcess>
#include <QSet>
#include <csignal>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>

using namespace lumetra;
using test::cli;
using test::CliRun;
using test::DatefixRoot;
using test::onDisk;

namespace {

// Runs the built lumetra-cli as a child process and checks its exit status, its tab-separated
// lines and the files it leaves on disk. A typical test makes a temporary root, works out the
// expected names and times in-process, runs corregir, compares, then runs deshacer and expects the
// root as it was. Status 0 means done, 1 that a file was omitted or failed, 2 that the command was
// refused, and -1 that the child was killed. The later tests kill or stop the child at a named
// point, and the next command or an in-process recovery must finish from the journal on disk.
class CliCorregir : public ::testing::Test {
protected:
    // Expected dates are turned into epochs here and compared with what the child prints, so the
    // zone must be fixed. The tests also rely on Madrid's summer offset and on the hour it skips
    // on 30/03/2008.
    void SetUp() override { test::useMadridTime(); }
};

// A dry run prints one line for each file: old path, new path and date, separated by tabs. The
// date is given without an hour, and the expected text shows that it is read as noon.
TEST_F(CliCorregir, WithoutAplicarItOnlySaysWhatItWouldDo)
{
    DatefixRoot r(2);
    const CliRun run = cli({"corregir", "--raiz", r.root, "--fecha", "15/03/2008", r.paths[0], r.paths[1]});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    ASSERT_EQ(run.lines.size(), 2);
    EXPECT_EQ(run.lines[0],
        r.paths[0] + '\t' + prefixedPath(r.paths[0], *dateTextToEpoch(u"15/03/2008 12:00:00"))
            + "\t15/03/2008 12:00:00");
    r.expectAsBefore();
    // The journal is what an applied correction leaves behind for its undo, so its absence shows
    // that the dry run stopped before the writing stage.
    EXPECT_FALSE(QFile::exists(r.root + kJournalName));
}

TEST_F(CliCorregir, AppliesThenUndoes)
{
    DatefixRoot r(3);
    // The command line gives 10:30 without seconds, which must count as 10:30:00.
    const std::int64_t t = *dateTextToEpoch(u"15/03/2008 10:30:00");
    const CliRun run = cli({"corregir", "--raiz", r.root, "--fecha", "15/03/2008 10:30", "--aplicar",
        r.paths[0], r.paths[1], r.paths[2]});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.lines, QStringList({"ok " + r.paths[0], "ok " + r.paths[1], "ok " + r.paths[2]}));
    EXPECT_EQ(r.expectConsistent(r.plan(t)), 3);

    const CliRun undo = cli({"deshacer", r.root});
    EXPECT_EQ(undo.status, 0) << undo.err.toStdString();
    EXPECT_EQ(undo.lines.size(), 3);
    r.expectAsBefore();
    // The undo above used up the one correction there was, so a second one has nothing to act on
    // and is refused with 2 rather than reported as a success with no files.
    EXPECT_EQ(cli({"deshacer", r.root}).status, 2); // one level
}

TEST_F(CliCorregir, AFileThatFailsIsListedWithItsReason)
{
    DatefixRoot r(2);
    const std::int64_t t = *dateTextToEpoch(u"15/03/2008 12:00:00");
    const std::vector<FileCorrection> plan = r.plan(t);
    // An empty file already holds the second photo's new name, so its rename must fail with errno
    // 17 while the first photo is still corrected.
    QFile taken(plan[1].newPath);
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();
    const CliRun run
        = cli({"corregir", "--raiz", r.root, "--fecha", "15/03/2008", "--aplicar", r.paths[0], r.paths[1]});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.lines, QStringList({"ok " + r.paths[0], "fallo " + r.paths[1] + "\t17: File exists"}));
    // The failed file must keep its old time as well as its old name: a new time under an old name
    // would be half a correction.
    EXPECT_EQ(onDisk(r.paths[1]).mtime, r.before[r.paths[1]].mtime);
}

// Each row of the table is run dry, then applied, then undone, so the next row finds the file
// under its original name and time. A row with an empty new path expects the file to be omitted
// and goes no further than the dry run.
TEST_F(CliCorregir, EachFileGetsItsOwnExifOrNameDate)
{
    DatefixRoot r(1);
    const QString photo = r.root + "a/DSC_0001.JPG";
    const QString video = r.root + "b/VID_20090716_101500.mp4";
    // Day first: the first reading (year 1503) gives no day, the second one does.
    const QString dayFirst = r.root + "b/15032008_abuela.jpg";
    // A video's own date stands for the EXIF date: 18:30 UTC, 20:30 in Madrid.
    const QString clip = r.root + "b/clip.mov";
    // A photo whose date is only in its Google Takeout sidecar: 18:30 UTC.
    const QString chat = r.root + "b/chat.jpg";
    {
        QFile sidecar(chat + ".json");
        ASSERT_TRUE(sidecar.open(QIODevice::WriteOnly));
        sidecar.write(R"({"photoTakenTime": {"timestamp": "1247682600", "formatted": ""}})");
    }
    for (const QString& p : {photo, video, dayFirst, clip, chat}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Just the photo gets EXIF data and just the clip gets a movie header. The others hold
        // plain text, so a date found for them can come from nowhere but the name or the sidecar.
        const std::string bytes = p == photo ? exifbuild::fCameraPhoto({})
            : p == clip ? videobuild::box("moov", videobuild::mvhd(videobuild::quickTime(1247682600)))
                        : std::string("not a photo");
        f.write(bytes.data(), qsizetype(bytes.size()));
    }
    struct Case {
        QStringList options;
        QString file;
        QString newPath; // empty: skipped
        const char16_t* date;
    };
    // The photo's 18:30 is already local time. The clip and the sidecar both store 1247682600,
    // which is 18:30 UTC, so they must come out as 20:30 in July. Dates taken from a name carry no
    // hour here and become noon, even for the video whose name goes on with 101500.
    const Case cases[] = {
        {{"--desde", "exif"}, photo, r.root + "a/20090715_DSC_0001.JPG", u"15/07/2009 18:30:00"},
        {{"--desde", "exif", "--solo-fecha"}, photo, photo, u"15/07/2009 18:30:00"},
        {{"--desde", "exif"}, video, {}, nullptr},
        {{"--desde", "exif"}, clip, r.root + "b/20090715_clip.mov", u"15/07/2009 20:30:00"},
        {{"--desde", "takeout", "--solo-fecha"}, chat, chat, u"15/07/2009 20:30:00"},
        {{"--desde", "takeout"}, chat, r.root + "b/20090715_chat.jpg", u"15/07/2009 20:30:00"},
        {{"--desde", "takeout", "--solo-fecha"}, photo, {}, nullptr},
        {{"--desde", "nombre"}, video, r.root + "b/20090716_VID_20090716_101500.mp4", u"16/07/2009 12:00:00"},
        {{"--desde", "nombre", "--solo-fecha"}, video, video, u"16/07/2009 12:00:00"},
        {{"--desde", "nombre"}, photo, {}, nullptr}, // 0001: fewer than 8 digits
        {{"--desde", "nombre"}, dayFirst, r.root + "b/20080315_15032008_abuela.jpg", u"15/03/2008 12:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.options.join(' ') + ' ' + c.file).toStdString());
        // Read before anything runs, since the time is compared again after the undo and the bytes
        // after the rename.
        const test::DiskFile was = onDisk(c.file);
        CliRun run = cli(QStringList {"corregir", "--raiz", r.root} << c.options << c.file);
        if (c.newPath.isEmpty()) {
            EXPECT_EQ(run.status, 1);
            ASSERT_EQ(run.lines.size(), 1);
            EXPECT_TRUE(run.lines[0].startsWith("omitido " + c.file + '\t'));
            continue;
        }
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_EQ(run.lines, QStringList(c.file + '\t' + c.newPath + '\t' + QString::fromUtf16(c.date)));
        run = cli(QStringList {"corregir", "--raiz", r.root, "--aplicar"} << c.options << c.file);
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_EQ(onDisk(c.newPath).mtime, (FileTime {*dateTextToEpoch(c.date), 0}));
        EXPECT_EQ(onDisk(c.newPath).bytes, was.bytes);
        // A sidecar goes with its photo's name, and back with it.
        if (c.file == chat) {
            EXPECT_TRUE(QFile::exists(c.newPath + ".json"));
            // With --solo-fecha the new path is the old one, so the sidecar must still be at its
            // old name. In the renaming row the two paths differ and the old sidecar name must be
            // gone.
            EXPECT_EQ(QFile::exists(chat + ".json"), c.newPath == chat);
        }
        // One correction can be undone, so this has to happen in each row: after the next row's
        // correction, this one could no longer be taken back.
        EXPECT_EQ(cli({"deshacer", r.root}).status, 0);
        EXPECT_EQ(onDisk(c.file).mtime, was.mtime);
        // Reads as "if this is the chat photo, its sidecar is back"; for the other files it holds
        // at once.
        EXPECT_TRUE(c.file != chat || QFile::exists(chat + ".json"));
    }
}

TEST_F(CliCorregir, ShiftsEachFilesOwnDate)
{
    DatefixRoot r(3);
    std::vector<FileCorrection> plan;
    // The expected result comes from the same shiftFile function, fed with the time recorded
    // before the run: minus 97,200 seconds, or 27 hours. The texts checked below are written out
    // by hand, so an error in that function would still show.
    for (int i = 0; i < 2; ++i)
        plan.push_back(
            *shiftFile(r.paths[i], r.before[r.paths[i]].mtime, -(86400 + 3 * 3600), false).correction);
    // 01/05/2010 12:00 and 02/05/2010 12:00, a day and three hours earlier.
    const CliRun dry = cli({"corregir", "--raiz", r.root, "--desplazar", "-1d03:00", r.paths[0], r.paths[1]});
    EXPECT_EQ(dry.status, 0) << dry.err.toStdString();
    EXPECT_EQ(dry.lines,
        QStringList({r.paths[0] + '\t' + r.root + "a/20100430_IMG_0001.JPG\t30/04/2010 09:00:00",
            r.paths[1] + '\t' + r.root + "b/20100501_IMG_0002.JPG\t01/05/2010 09:00:00"}));
    r.expectAsBefore();
    EXPECT_FALSE(QFile::exists(r.root + kJournalName));

    // Here the value is joined with an equals sign, while the dry run passed it as a separate
    // argument. Both must work although the value starts with a dash and could be taken for an
    // option.
    CliRun run
        = cli({"corregir", "--raiz", r.root, "--desplazar=-1d03:00", "--aplicar", r.paths[0], r.paths[1]});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.lines, QStringList({"ok " + r.paths[0], "ok " + r.paths[1]}));
    EXPECT_EQ(r.expectConsistent(plan), 2); // the nanoseconds too
    run = cli({"deshacer", r.root});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    r.expectAsBefore();

    // Shifted again, a file named for its day gets the new day in place of the old one.
    ASSERT_EQ(
        cli({"corregir", "--raiz", r.root, "--desplazar", "-1d03:00", "--aplicar", r.paths[0]}).status, 0);
    // The first shift leaves the photo at 30/04/2010 09:00 and named 20100430. A day more gives
    // 01/05/2010 09:00, so the prefix must become 20100501 instead of a second prefix being put
    // before the first.
    const QString once = r.root + "a/20100430_IMG_0001.JPG", twice = r.root + "a/20100501_IMG_0001.JPG";
    run = cli({"corregir", "--raiz", r.root, "--desplazar", "+1d00:00", "--aplicar", once});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    // Minus 27 hours and plus 24 leave the file 3 hours before its original time.
    EXPECT_EQ(onDisk(twice).mtime.sec, r.before[r.paths[0]].mtime.sec - 3 * 3600);
    EXPECT_FALSE(QFile::exists(once));
    // This takes back the second shift alone: the photo returns to its 20100430 name, not to the
    // name it had at first.
    EXPECT_EQ(cli({"deshacer", r.root}).status, 0);
    EXPECT_TRUE(QFile::exists(once));
    EXPECT_FALSE(QFile::exists(twice));
}

TEST_F(CliCorregir, AShiftIntoTheSkippedHourOmitsThatFile)
{
    DatefixRoot r(2);
    // One day after 29/03/2008 02:30 the clock would read 02:30 on the 30th, an hour Madrid skips.
    // The shift therefore works on the clock reading: adding 86,400 elapsed seconds would give
    // 03:30, which exists, and nothing would be omitted.
    test::setTimes(r.paths[1], {*dateTextToEpoch(u"29/03/2008 02:30:00"), 0}, {0, 0});
    const CliRun run = cli({"corregir", "--raiz", r.root, "--desplazar", "+1d00:00", r.paths[0], r.paths[1]});
    EXPECT_EQ(run.status, 1);
    // The files left out are said as they are met, before the plan.
    EXPECT_EQ(run.lines,
        QStringList({"omitido " + r.paths[1]
                + "\tLa hora 02:30 del 30/03/2008 no existe en la zona horaria local (cambio de hora).",
            r.paths[0] + '\t' + r.root + "a/20100502_IMG_0001.JPG\t02/05/2010 12:00:00"}));
    // The first value has a one-digit hour, the second has 24 hours where a day should be written
    // with d, and the third combines a shift with a fixed date. They are faults of the command,
    // not of a file, hence status 2.
    for (const QStringList& bad : {QStringList {"--desplazar", "3:00"}, QStringList {"--desplazar", "+24:00"},
             QStringList {"--desplazar", "01:00", "--fecha", "15/03/2008"}}) {
        const CliRun refused
            = cli(QStringList {"corregir", "--raiz", r.root} << bad << "--aplicar" << r.paths[0]);
        EXPECT_EQ(refused.status, 2) << bad.join(' ').toStdString();
        EXPECT_TRUE(refused.err.contains("--desplazar")) << refused.err.toStdString();
    }
    // The refused commands asked for --aplicar, so this shows that the options are checked before
    // anything is written.
    EXPECT_FALSE(QFile::exists(r.root + kJournalName));
}

TEST_F(CliCorregir, CannotRunOnABadDateOrACorruptJournal)
{
    DatefixRoot r(1);
    // In turn: a month of one digit, a day that February does not have, and a date made of zeros.
    for (const char* bad : {"15/3/2008", "31/02/2008", "00/00/0000 00:00:00"}) {
        const CliRun run = cli({"corregir", "--raiz", r.root, "--fecha", bad, "--aplicar", r.paths[0]});
        EXPECT_EQ(run.status, 2) << bad;
        EXPECT_TRUE(run.err.contains("no es una fecha válida")) << run.err.toStdString();
    }
    // A date in the right form whose hour Madrid skips is refused for that reason.
    const CliRun skipped
        = cli({"corregir", "--raiz", r.root, "--fecha", "30/03/2008 02:30", "--aplicar", r.paths[0]});
    EXPECT_EQ(skipped.status, 2);
    EXPECT_TRUE(skipped.err.contains(
        "La hora 02:30 del 30/03/2008 no existe en la zona horaria local (cambio de hora)."))
        << skipped.err.toStdString();
    EXPECT_FALSE(skipped.err.contains("no es una fecha válida"));
    QFile j(r.root + kJournalName);
    ASSERT_TRUE(j.open(QIODevice::WriteOnly));
    // The journal starts like a real one and then has a line that cannot be read. A new correction
    // must be refused too, not just the undo, because going on would replace a journal that may
    // describe unfinished changes.
    j.write("lumetra-fechas 1\nC 1\nnonsense\n");
    j.close();
    EXPECT_EQ(
        cli({"corregir", "--raiz", r.root, "--fecha", "15/03/2008", "--aplicar", r.paths[0]}).status, 2);
    EXPECT_EQ(cli({"deshacer", r.root}).status, 2);
    r.expectAsBefore();
    EXPECT_EQ(cli({"corregir", "--raiz", r.root + "nope/", "--fecha", "15/03/2008", r.paths[0]}).status, 2);
}

// With renameat2 taken away by the preloaded library, a move is made by giving the file its second
// name and then removing the first. For a moment the file has both names, and the kills below aim
// at that moment.
TEST_F(CliCorregir, WithoutRenameat2ANameStillNeverReplacesAFile)
{
    const QString preload = QStringLiteral("LD_PRELOAD=" NO_RENAMEAT2);
    // A sanitizer build wants its runtime first; the stand-in uses nothing of it.
    const QString asan = QStringLiteral("ASAN_OPTIONS=verify_asan_link_order=0");
    {
        DatefixRoot r(3);
        const std::vector<FileCorrection> plan = r.plan(*dateTextToEpoch(u"15/03/2008 12:00:00"));
        QFile taken(plan[1].newPath);
        ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
        // The file has contents so that the check below can tell a file left alone from one that
        // was replaced.
        taken.write("taken");
        taken.close();
        const CliRun run = cli({"corregir", "--raiz", r.root, "--fecha", "15/03/2008", "--aplicar",
                                   r.paths[0], r.paths[1], r.paths[2]},
            {preload, asan});
        EXPECT_EQ(run.status, 1) << run.err.toStdString();
        EXPECT_EQ(run.lines,
            QStringList(
                {"ok " + r.paths[0], "fallo " + r.paths[1] + "\t17: File exists", "ok " + r.paths[2]}));
        EXPECT_EQ(onDisk(plan[1].newPath).bytes, "taken");
        // Removed before the count, since the foreign file at that name would look like a second
        // corrected photo.
        QFile::remove(plan[1].newPath);
        EXPECT_EQ(r.expectConsistent(plan), 2);
    }
    {
        // Killed between the second name and the removal of the first: the next run finishes the move.
        DatefixRoot r(3);
        const std::vector<FileCorrection> plan = r.plan(*dateTextToEpoch(u"15/03/2008 12:00:00"));
        // Killed at the second link: the first photo is fully moved, the second has both names and
        // the third has not been renamed.
        const CliRun killed = cli({"corregir", "--raiz", r.root, "--fecha", "15/03/2008", "--aplicar",
                                      r.paths[0], r.paths[1], r.paths[2]},
            {preload, asan, QStringLiteral("LUMETRA_KILL_AT=fechas-enlazado:2")});
        EXPECT_EQ(killed.status, -1);
        EXPECT_TRUE(QFile::exists(plan[1].path) && QFile::exists(plan[1].newPath)); // two names, one file
        const CliRun undo = cli({"deshacer", r.root}, {preload, asan});
        EXPECT_EQ(undo.status, 0) << undo.err.toStdString();
        // The recovery inside deshacer runs first and completes the second move, so two files
        // count as changed and the third as put back. The undo itself then returns those two.
        EXPECT_TRUE(undo.err.contains(
            "Ficheros que quedan cambiados: 2. Ficheros devueltos a su estado anterior: 1."))
            << undo.err.toStdString();
        r.expectAsBefore();
        for (const FileCorrection& f : plan)
            EXPECT_FALSE(QFile::exists(f.newPath));
    }
    // With Takeout sidecars, killed halfway through each move, a photo's or a sidecar's: the next
    // run finishes it, keeps each pair whole, and the undo puts both back.
    for (int k = 1; k <= 6; ++k) {
        SCOPED_TRACE(k);
        DatefixRoot r(3);
        const std::vector<FileCorrection> plan = r.plan(*dateTextToEpoch(u"15/03/2008 12:00:00"));
        for (const QString& p : r.paths) {
            QFile side(p + ".json");
            ASSERT_TRUE(side.open(QIODevice::WriteOnly));
            side.write("{}");
        }
        const CliRun killed = cli({"corregir", "--raiz", r.root, "--fecha", "15/03/2008", "--aplicar",
                                      r.paths[0], r.paths[1], r.paths[2]},
            {preload, asan, QStringLiteral("LUMETRA_KILL_AT=fechas-enlazado:%1").arg(k)});
        EXPECT_EQ(killed.status, -1);
        // For k = 4 the index is 3 / 2 = 1 and k is even, so the second photo's sidecar is the one
        // with two names.
        const FileCorrection& cut = plan[size_t(k - 1) / 2];
        const QString both = k % 2 ? cut.path : cut.path + ".json";
        const QString bothNew = k % 2 ? cut.newPath : cut.newPath + ".json";
        EXPECT_TRUE(QFile::exists(both) && QFile::exists(bothNew)); // two names, one file
        const CliRun undo = cli({"deshacer", r.root}, {preload, asan});
        EXPECT_EQ(undo.status, 0) << undo.err.toStdString();
        r.expectAsBefore();
        for (const FileCorrection& f : plan) {
            EXPECT_TRUE(QFile::exists(f.path + ".json"));
            EXPECT_FALSE(QFile::exists(f.newPath));
            EXPECT_FALSE(QFile::exists(f.newPath + ".json"));
        }
    }
}

// Gives the arguments for applying one date to the files in r.paths, in that order, which the
// tests that stop at a given rename share.
QStringList corregirArgs(const DatefixRoot& r, const char* date)
{
    QStringList a {"corregir", "--raiz", r.root, "--fecha", date, "--aplicar"};
    for (const QString& p : r.paths)
        a << p;
    return a;
}

// An undo killed half-way (at its 1,000th of 2,000 renames) is finished by the next deshacer, and by
// the next start. The recovery's message counts the files the undo put back as such; a file it could
// not put back (its old name taken meanwhile) stays corrected and the next deshacer tries it again.
TEST_F(CliCorregir, AnUndoKilledHalfWayIsFinished)
{
    DatefixRoot r(2000);
    const std::vector<FileCorrection> plan = r.plan(*dateTextToEpoch(u"15/03/2008 12:00:00"));
    ASSERT_EQ(cli(corregirArgs(r, "15/03/2008")).status, 0);
    const QStringList kill1000 {QStringLiteral("LUMETRA_KILL_AT=fechas-renombrado:1000")};
    EXPECT_EQ(cli({"deshacer", r.root}, kill1000).status, -1);
    CliRun again = cli({"deshacer", r.root});
    EXPECT_EQ(again.status, 0) << again.err.toStdString();
    // The count covers the whole undo, including the files the killed run had already put back, so
    // it must be 2000 and not just the remainder.
    EXPECT_TRUE(again.err.contains("Ficheros devueltos a su estado anterior: 2000."))
        << again.err.toStdString();
    EXPECT_FALSE(again.err.contains("quedan cambiados")) << again.err.toStdString();
    r.expectAsBefore();

    // The next start: the window's recovery finishes it too; here one file's old name is taken first.
    ASSERT_EQ(cli(corregirArgs(r, "15/03/2008")).status, 0);
    EXPECT_EQ(cli({"deshacer", r.root}, kill1000).status, -1);
    const QString blocked = r.paths[1999];
    // Makes sure that the killed undo had not yet reached this file. Otherwise the file created
    // next would overwrite the restored photo instead of blocking its return.
    ASSERT_FALSE(QFile::exists(blocked));
    QFile taker(blocked);
    ASSERT_TRUE(taker.open(QIODevice::WriteOnly));
    taker.close();
    Result<std::optional<DateCorrection::Recovery>> rec = r.correction().recover();
    ASSERT_TRUE(rec && *rec);
    const QString message = recoveryMessage(**rec);
    // The 1999 files put back and the one still corrected add up to 2000: a blocked file is
    // reported and does not stop the rest.
    EXPECT_TRUE(message.contains("Ficheros devueltos a su estado anterior: 1999.")) << message.toStdString();
    EXPECT_TRUE(message.contains("siguen corregidos")) << message.toStdString();
    EXPECT_TRUE(message.contains(": 1.")) << message.toStdString();
    EXPECT_TRUE(QFile::exists(plan[1999].newPath));
    CliRun retry = cli({"deshacer", r.root});
    EXPECT_EQ(retry.status, 1);
    // The line gives the new path because that is where the file still is. Just this one is
    // listed, as the others are already back.
    EXPECT_EQ(retry.lines, QStringList("fallo " + plan[1999].newPath + "\t17: File exists"));
    QFile::remove(blocked);
    retry = cli({"deshacer", r.root});
    EXPECT_EQ(retry.status, 0) << retry.err.toStdString();
    EXPECT_EQ(retry.lines, QStringList("ok " + plan[1999].newPath));
    r.expectAsBefore();
    EXPECT_EQ(cli({"deshacer", r.root}).status, 2); // one level
}

// The same kill from outside the program, at the system call: strace stops it at its 1,000th rename.
TEST_F(CliCorregir, AnUndoKilledAtARenameByStraceIsFinished)
{
    // strace may be absent or not allowed to trace in this environment; tracing a trivial command
    // first turns that into a skip rather than a failure.
    if (QProcess::execute("strace", {"-o", "/dev/null", "true"}) != 0)
        GTEST_SKIP() << "strace cannot run here";
    DatefixRoot r(2000);
    ASSERT_EQ(cli(corregirArgs(r, "15/03/2008")).status, 0);
    QProcess p;
    // strace sends SIGKILL at the 1,000th renameat2 call, so the program is cut without any help
    // from its own kill points.
    p.start("strace",
        {"-f", "-o", "/dev/null", "-e", "inject=renameat2:signal=KILL:when=1000", QStringLiteral(LUMETRA_CLI),
            "deshacer", r.root});
    ASSERT_TRUE(p.waitForFinished(60000));
    Result<std::optional<DateCorrection::Recovery>> rec = r.correction().recover();
    ASSERT_TRUE(rec && *rec);
    EXPECT_TRUE((*rec)->undo);
    // When the recovery finishes an undo, this counts the files carried through in the undo's
    // direction. Here 2000 means that they are all back, not that they are still corrected.
    EXPECT_EQ((*rec)->keptChanged, 2000);
    r.expectAsBefore();
}

// A correction cut before its first change leaves the correction before it the one to undo.
TEST_F(CliCorregir, ACorrectionCutBeforeItsFirstChangeLeavesTheLastOneToUndo)
{
    for (const char* point : {"fechas-diario", "fechas-diario-sellado"}) {
        SCOPED_TRACE(point);
        DatefixRoot r(2);
        ASSERT_EQ(
            cli({"corregir", "--raiz", r.root, "--fecha", "15/03/2008", "--aplicar", r.paths[0]}).status, 0);
        // The second correction dies while its journal is being prepared, before a photo is
        // touched. The undo must then act on the first correction; if the new journal had already
        // displaced it, the first photo would keep its 2008 date.
        EXPECT_EQ(cli({"corregir", "--raiz", r.root, "--fecha", "16/03/2008", "--aplicar", r.paths[1]},
                      {QStringLiteral("LUMETRA_KILL_AT=") + point})
                      .status,
            -1);
        const CliRun undo = cli({"deshacer", r.root});
        EXPECT_EQ(undo.status, 0) << undo.err.toStdString();
        r.expectAsBefore();
    }
}

// A child lumetra-cli that the test can see stop at a LUMETRA_STOP_AT point and let go on.
struct Stoppable {
    pid_t pid = -1;
    explicit Stoppable(const QStringList& args, const QString& stopAt)
    {
        // These strings own the bytes that argv points to. The pointers are taken once the vector
        // is complete, because a growing vector moves its strings and would leave earlier pointers
        // dangling.
        std::vector<std::string> a {LUMETRA_CLI};
        for (const QString& s : args)
            a.push_back(QFile::encodeName(s).toStdString());
        std::vector<char*> argv;
        for (std::string& s : a)
            argv.push_back(s.data());
        argv.push_back(nullptr);
        std::vector<std::string> e;
        // The child's environment is a copy of this process's with the stop point added, so
        // settings such as the time zone still reach it.
        for (char** v = environ; *v; ++v)
            e.emplace_back(*v);
        e.push_back("LUMETRA_STOP_AT=" + stopAt.toStdString());
        std::vector<char*> envp;
        for (std::string& s : e)
            envp.push_back(s.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        // The value of pid is unspecified when the spawn fails, so it is set back to -1.
        if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&fa);
    }
    // True once it has stopped at its point (false when it ended first).
    bool stopped()
    {
        // WUNTRACED makes waitpid return when the child stops as well as when it ends. Without it
        // this would wait forever for a child that is waiting for SIGCONT.
        int status = 0;
        return ::waitpid(pid, &status, WUNTRACED) == pid && WIFSTOPPED(status);
    }
    // To be called after stopped() has returned true. Returns the child's exit status, -1 when a
    // signal ended it, or -2 when it could not be waited for.
    int finish()
    {
        ::kill(pid, SIGCONT);
        int status = 0;
        if (::waitpid(pid, &status, 0) != pid)
            return -2;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

// The photos the catalogue lists are exactly the photos on disk.
void expectCatalogueMatchesDisk(const DatefixRoot& r)
{
    QStringList listed, onDiskNow;
    for (const test::Record& rec : test::readCatalogue(r.catalogueFile()))
        if (rec.path.endsWith(".JPG"))
            listed << rec.path;
    QDirIterator it(r.root, {"*.JPG"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        onDiskNow << it.next();
    // A set drops repeats, so comparing the list's size with the set's reveals a file listed
    // twice. Subtracting in both directions then tells stale entries from missing ones.
    const QSet<QString> a(listed.begin(), listed.end()), b(onDiskNow.begin(), onDiskNow.end());
    EXPECT_EQ(listed.size(), a.size()) << "a file listed twice";
    EXPECT_EQ(QSet<QString>(a).subtract(b).size(), 0) << "listed, not on disk";
    EXPECT_EQ(QSet<QString>(b).subtract(a).size(), 0) << "on disk, not listed";
}

// A rebuild racing a correction, both the real program: whichever holds the root first goes on, the
// other waits, then says so and changes nothing; the catalogue ends listing the names on disk.
TEST_F(CliCorregir, ARebuildAndACorrectionNeverInterleave)
{
    DatefixRoot r(2000);
    ASSERT_EQ(cli({"escanear", r.root, r.catalogueFile()}).status, 0);
    // Taken again because escanear has just written the catalogue anew.
    r.catalogueBefore = test::readCatalogue(r.catalogueFile());
    const QString busy = QStringLiteral("Otra ventana u orden de Lumetra está cambiando esta carpeta.");
    {
        SCOPED_TRACE("a rebuild that walked the tree, about to put its catalogue in place");
        // The rebuild has read the old names but has not yet published its catalogue. A correction
        // let through now would rename the photos and then have its catalogue replaced by one
        // listing names that are gone.
        Stoppable scan({"escanear", r.root, r.catalogueFile()}, "atomic-before-rename");
        ASSERT_TRUE(scan.stopped());
        const CliRun fix = cli(corregirArgs(r, "15/03/2008"));
        EXPECT_EQ(fix.status, 2);
        EXPECT_TRUE(fix.err.contains(busy)) << fix.err.toStdString();
        r.expectAsBefore();
        EXPECT_EQ(scan.finish(), 0);
        expectCatalogueMatchesDisk(r);
    }
    {
        SCOPED_TRACE("a correction half-way");
        Stoppable fix(corregirArgs(r, "15/03/2008"), "fechas-renombrado:1000");
        ASSERT_TRUE(fix.stopped());
        // At this point half the photos have new names and half old ones, so a rebuild would
        // record a mixture. The bytes are kept to show that the refused rebuild did not touch the
        // catalogue.
        const QByteArray catalogue = onDisk(r.catalogueFile()).bytes;
        const CliRun scan = cli({"escanear", r.root, r.catalogueFile()});
        EXPECT_EQ(scan.status, 2);
        EXPECT_TRUE(scan.err.contains(busy)) << scan.err.toStdString();
        EXPECT_EQ(onDisk(r.catalogueFile()).bytes, catalogue);
        EXPECT_EQ(fix.finish(), 0);
        // Checked first as the correction itself left the catalogue, then after a full rebuild,
        // which must also work now that the root is free again.
        expectCatalogueMatchesDisk(r);
        EXPECT_EQ(cli({"escanear", r.root, r.catalogueFile()}).status, 0);
        expectCatalogueMatchesDisk(r);
    }
}

// Refusals say what happened, and a run that changes nothing writes nothing.
TEST_F(CliCorregir, RefusalsSayWhatHappenedAndWriteNothing)
{
    DatefixRoot r(2);
    DatefixRoot other(1);
    // A named pipe with a photo's extension. Opening one to read can block until a writer appears,
    // so it has to be turned away by its type before its contents are looked at.
    const QString fifo = r.root + "a/CANAL.JPG";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    const struct {
        QStringList options;
        QString file;
        QString reason;
    } cases[] = {
        {{"--desde", "exif"}, fifo, "no es un fichero normal"},
        {{"--desde", "nombre"}, fifo, "no es un fichero normal"},
        {{"--fecha", "15/03/2008"}, fifo, "no es un fichero normal"},
        {{"--fecha", "15/03/2008"}, other.paths[0], "no está dentro de la carpeta raíz"},
        {{"--fecha", "15/03/2008"}, r.root + "a/FALTA.JPG", "2: No such file or directory"},
        {{"--desde", "nombre"}, r.paths[0], "sin fecha en el nombre"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.options.join(' ') + ' ' + c.file).toStdString());
        const CliRun run
            = cli(QStringList {"corregir", "--raiz", r.root, "--aplicar"} << c.options << c.file);
        // Status 1 and not 2: the command is valid and it is the file that is left out. With no
        // file remaining there is nothing to apply, so not even a journal may appear.
        EXPECT_EQ(run.status, 1) << run.err.toStdString();
        EXPECT_EQ(run.lines, QStringList("omitido " + c.file + '\t' + c.reason));
        EXPECT_FALSE(QFile::exists(r.root + kJournalName));
    }
    r.expectAsBefore();
    other.expectAsBefore();
}

TEST_F(CliCorregir, AReadOnlyRootIsSaidSo)
{
    test::SmallTmpfs fs(4 << 20);
    if (!fs.valid())
        GTEST_SKIP() << "no tmpfs";
    DatefixRoot r(2, QString::fromStdString(fs.path()));
    // Leaves something to undo. Otherwise deshacer would also return 2 for having nothing to do,
    // and the status would say little about the read-only root.
    ASSERT_EQ(
        cli({"corregir", "--raiz", r.root, "--fecha", "15/03/2008", "--aplicar", r.paths[0]}).status, 0);
    ASSERT_EQ(::mount(nullptr, fs.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    const QString refusal = "No se puede escribir en la carpeta raíz (30: Read-only file system).";
    for (const QStringList& args :
        {QStringList {"corregir", "--raiz", r.root, "--fecha", "15/03/2008", "--aplicar", r.paths[1]},
            QStringList {"deshacer", r.root}}) {
        SCOPED_TRACE(args.first().toStdString());
        const CliRun run = cli(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.err.startsWith("lumetra-cli: ") && run.err.contains(refusal))
            << run.err.toStdString();
        // The message must speak of the root folder, which the user knows, and not of the journal
        // file that could not be written.
        EXPECT_FALSE(run.err.contains(kJournalName)) << run.err.toStdString();
    }
    ASSERT_EQ(::mount(nullptr, fs.path().c_str(), nullptr, MS_REMOUNT, nullptr), 0);
    // Once the root is writable again the first correction can still be undone, so the refused
    // commands did not damage its journal.
    EXPECT_EQ(cli({"deshacer", r.root}).status, 0);
    r.expectAsBefore();
}

} // namespace
