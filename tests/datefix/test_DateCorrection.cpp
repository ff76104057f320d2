// SPDX-License-Identifier: GPL-3.0-or-later
#include "DatefixFixture.h"
#include "catalogue/ErrorText.h"
#include "catalogue/FolderWalk.h"
#include "catalogue/RootLock.h"
#include "support/SmallTmpfs.h"
#include "support/TestFiles.h"

#include <QDirIterator>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace lumetra;
using test::DatefixRoot;
using test::onDisk;

namespace {

std::int64_t at(const char16_t* text)
{
    const std::optional<std::int64_t> t = dateTextToEpoch(text);
    EXPECT_TRUE(t);
    return t.value_or(0);
}

QStringList backups(const QString& root)
{
    return QDir(root).entryList({QStringLiteral("Lumetra.dat.*")}, QDir::Files);
}

class DateCorrectionCore : public ::testing::Test {
protected:
    void SetUp() override { test::useMadridTime(); }
};

TEST_F(DateCorrectionCore, CorrectsNamesTimesAndCatalogueThenUndoesThem)
{
    DatefixRoot r(3);
    const std::int64_t t = at(u"15/03/2008 10:30:00");
    const std::vector<FileCorrection> plan = r.plan(t);
    DateCorrection fix = r.correction();
    Result<CorrectionReport> report = fix.correct(plan);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->doneCount(), 3);
    EXPECT_FALSE(report->catalogueError);
    EXPECT_EQ(r.expectConsistent(plan), 3);
    EXPECT_TRUE(plan[0].newPath.endsWith(QStringLiteral("/a/20080315_IMG_0001.JPG")));
    EXPECT_EQ(backups(r.root).size(), 1);
    Result<JournalState> s = fix.state();
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->canUndo);

    Result<CorrectionReport> undo = fix.undoLast();
    ASSERT_TRUE(undo);
    EXPECT_EQ(undo->doneCount(), 3);
    r.expectAsBefore(); // nanoseconds included
    EXPECT_EQ(backups(r.root).size(), 2); // one rewrite for the undo, though every file had its own time
    s = fix.state();
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->canUndo); // one level
    EXPECT_FALSE(fix.undoLast());
}

TEST_F(DateCorrectionCore, AFileThatFailsKeepsItsNameAndTimeAndTheOthersAreDone)
{
    // Each case spoils the second of three files between the plan and the accept.
    struct Case {
        const char* name;
        int errnum;
        std::function<void(DatefixRoot&, std::vector<FileCorrection>&)> spoil;
    };
    const std::int64_t t = at(u"15/03/2008 12:00:00");
    const Case cases[] = {
        {"new name taken", EEXIST,
            [](DatefixRoot&, std::vector<FileCorrection>& p) {
                QFile f(p[1].newPath);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write("someone else's");
            }},
        {"deleted after W", ENOENT,
            [](DatefixRoot&, std::vector<FileCorrection>& p) { QFile::remove(p[1].path); }},
        {"moved after W", ENOENT,
            [](DatefixRoot& r, std::vector<FileCorrection>& p) {
                QFile::rename(p[1].path, r.root + "moved.jpg");
            }},
        {"name over 255 bytes", ENAMETOOLONG,
            [&](DatefixRoot&, std::vector<FileCorrection>& p) {
                const QString longName
                    = p[1].path + QString(248 - QFileInfo(p[1].path).fileName().size(), 'x');
                ASSERT_TRUE(QFile::rename(p[1].path, longName)); // 248 bytes: fine until the prefix
                p[1].path = longName;
                p[1].newPath = prefixedPath(longName, t);
            }},
        {"time ext4 cannot keep", EOVERFLOW,
            [](DatefixRoot&, std::vector<FileCorrection>& p) {
                p[1].newTime = {*dateTextToEpoch(u"31/12/9999 23:59:59"), 0};
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DatefixRoot r(3);
        std::vector<FileCorrection> plan = r.plan(t);
        const QByteArray takenBytes = "someone else's";
        c.spoil(r, plan);
        const bool moved = !QFile::exists(plan[1].path);
        const bool longName = plan[1].path != r.paths[1];
        if (longName) {
            r.before[plan[1].path] = r.before[r.paths[1]];
        }
        if (c.errnum == EOVERFLOW) {
            // Only where the file system clamps such a time: probe a scratch file.
            const QString probe = r.root + "probe";
            QFile(probe).open(QIODevice::WriteOnly);
            test::setTimes(probe, plan[1].newTime, {0, 0});
            const bool clamps = onDisk(probe).mtime != plan[1].newTime;
            QFile::remove(probe);
            if (!clamps) {
                std::cout << "[ skipped case ] this file system keeps year 9999\n";
                continue;
            }
        }
        DateCorrection fix = r.correction();
        Result<CorrectionReport> report = fix.correct(plan);
        ASSERT_TRUE(report);
        EXPECT_TRUE(report->files[0].done);
        EXPECT_TRUE(report->files[2].done);
        ASSERT_FALSE(report->files[1].done);
        ASSERT_TRUE(report->files[1].error);
        EXPECT_EQ(report->files[1].error->errnum, c.errnum) << report->files[1].error->description();
        if (c.errnum == EEXIST) {
            EXPECT_EQ(onDisk(plan[1].newPath).bytes, takenBytes); // never replaced
            QFile::remove(plan[1].newPath);
        }
        if (!moved) {
            const test::DiskFile d = onDisk(plan[1].path);
            EXPECT_TRUE(d.exists);
            EXPECT_EQ(d.mtime, r.before[plan[1].path].mtime); // the old time is back
        }
        if (!moved && !longName)
            r.expectConsistent(plan);
        // Undo puts back exactly the two that were done.
        Result<CorrectionReport> undo = fix.undoLast();
        ASSERT_TRUE(undo);
        EXPECT_EQ(undo->files.size(), 2u);
        EXPECT_EQ(undo->doneCount(), 2);
    }
}

TEST_F(DateCorrectionCore, ARenameNeverReplacesAFile)
{
    // The correction looks for a taken name first; this is the rename that still holds when another
    // program takes the name in between.
    QTemporaryDir dir;
    const std::string a = QFile::encodeName(dir.path() + "/a").toStdString();
    const std::string b = QFile::encodeName(dir.path() + "/b").toStdString();
    for (const auto& [path, bytes] : {std::pair {a, "A"}, std::pair {b, "B"}}) {
        QFile f(QFile::decodeName(path.c_str()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const Status s = renameWithoutReplacing(a, b);
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error().errnum, EEXIST);
    EXPECT_EQ(onDisk(QFile::decodeName(a.c_str())).bytes, "A");
    EXPECT_EQ(onDisk(QFile::decodeName(b.c_str())).bytes, "B");
    ASSERT_TRUE(renameWithoutReplacing(a, b + "2"));
    EXPECT_FALSE(QFile::exists(QFile::decodeName(a.c_str())));
    EXPECT_EQ(onDisk(QFile::decodeName((b + "2").c_str())).bytes, "A");
}

// The cases that need the kernel's help: an immutable file, a read-only mount, a read-only folder.
TEST_F(DateCorrectionCore, ProtectedFilesFailUnchanged)
{
    const std::int64_t t = at(u"15/03/2008 12:00:00");
    {
        SCOPED_TRACE("immutable");
        DatefixRoot r(2);
        const std::vector<FileCorrection> plan = r.plan(t);
        const QByteArray cmd = "chattr +i '" + QFile::encodeName(plan[0].path) + "' 2>/dev/null";
        if (std::system(cmd.constData()) != 0) {
            std::cout << "[ skipped case ] chattr +i not possible here\n";
        } else {
            Result<CorrectionReport> report = r.correction().correct(plan);
            (void)!std::system(("chattr -i '" + QFile::encodeName(plan[0].path) + "'").constData());
            ASSERT_TRUE(report);
            EXPECT_FALSE(report->files[0].done);
            EXPECT_EQ(report->files[0].error->errnum, EPERM);
            EXPECT_TRUE(report->files[1].done);
            r.expectConsistent(plan);
        }
    }
    {
        SCOPED_TRACE("read-only folder");
        DatefixRoot r(2);
        // The root and its catalogue writable, folder a/ (the first file's) not: as its owner, the
        // time could be set, but the name cannot change.
        for (const QString& p : {r.root, r.root + "a", r.root + "b"})
            ::chmod(QFile::encodeName(p).constData(), 0755);
        (void)!std::system(("chown -R 65534:65534 '" + QFile::encodeName(r.root) + "'").constData());
        ::chmod(QFile::encodeName(r.root + "a").constData(), 0555);
        const std::vector<FileCorrection> plan = r.plan(t);
        const int result = test::asNobody([&] {
            Result<CorrectionReport> report = r.correction().correct(plan);
            if (!report)
                return 10;
            if (report->files[0].done || !report->files[0].error || report->files[0].error->errnum != EACCES)
                return 11;
            return report->files[1].done ? 0 : 12;
        });
        ::chmod(QFile::encodeName(r.root + "a").constData(), 0755);
        if (result < 0)
            GTEST_SKIP() << "cannot run as another user";
        EXPECT_EQ(result, 0);
        r.expectConsistent(plan);
    }
}

TEST_F(DateCorrectionCore, AReadOnlyMountChangesNothing)
{
    test::SmallTmpfs fs(4 << 20);
    if (!fs.valid())
        GTEST_SKIP() << "no tmpfs";
    DatefixRoot r(2, QString::fromStdString(fs.path()));
    // The photos on a read-only mount of their own, the root (catalogue, journal) writable.
    const QByteArray a = QFile::encodeName(r.root + "a");
    ASSERT_EQ(::mount(a.constData(), a.constData(), nullptr, MS_BIND, nullptr), 0);
    ASSERT_EQ(::mount(nullptr, a.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0);
    const std::vector<FileCorrection> plan = r.plan(at(u"15/03/2008 12:00:00"));
    Result<CorrectionReport> report = r.correction().correct(plan);
    ::umount2(a.constData(), MNT_DETACH);
    ASSERT_TRUE(report);
    EXPECT_FALSE(report->files[0].done);
    EXPECT_EQ(report->files[0].error->errnum, EROFS);
    EXPECT_TRUE(report->files[1].done);
    r.expectConsistent(plan);
}

TEST_F(DateCorrectionCore, AFullDiskLeavesEverythingAsItWas)
{
    test::SmallTmpfs fs(1 << 20);
    if (!fs.valid())
        GTEST_SKIP() << "no tmpfs";
    const std::int64_t t = at(u"15/03/2008 12:00:00");
    {
        SCOPED_TRACE("no room for the journal");
        DatefixRoot r(20, QString::fromStdString(fs.path()));
        fs.fill();
        Result<CorrectionReport> report = r.correction().correct(r.plan(t));
        fs.unfill();
        ASSERT_FALSE(report);
        EXPECT_EQ(report.error().errnum, ENOSPC);
        r.expectAsBefore();
        const QFileInfo journal(r.root + kJournalName);
        EXPECT_TRUE(!journal.exists() || journal.size() == 0);
    }
    {
        SCOPED_TRACE("room for the journal, not for the new catalogue");
        DatefixRoot r(20, QString::fromStdString(fs.path()));
        QByteArray big(8 << 10, 'x');
        {
            // A catalogue big enough that its rewrite does not fit either.
            QFile c(r.catalogueFile());
            ASSERT_TRUE(c.open(QIODevice::Append));
            for (int i = 0; i < 3; ++i)
                c.write("/nowhere/" + big + "\r\n2001/01/01 00:00:00\r\n 1 \r\n");
        }
        r.catalogueBefore = test::readCatalogue(r.catalogueFile());
        fs.fill(16 << 10); // the journal entry fits in the 4 KiB pages left; a second catalogue does not
        const std::vector<FileCorrection> plan = r.plan(t);
        DateCorrection fix = r.correction();
        Result<CorrectionReport> report = fix.correct(plan);
        fs.unfill();
        ASSERT_TRUE(report) << report.error().description();
        ASSERT_TRUE(report->catalogueError);
        EXPECT_EQ(report->catalogueError->errnum, ENOSPC);
        EXPECT_EQ(report->doneCount(), 0);
        r.expectAsBefore();
        Result<JournalState> s = fix.state();
        ASSERT_TRUE(s);
        EXPECT_FALSE(s->unfinished);
        EXPECT_FALSE(s->canUndo); // nothing left to undo
    }
}

// Only the last correction can be undone, so the journal keeps only it: it does not grow with every
// correction. When the disk has no room for the new entry, the one before stays and can be undone.
TEST_F(DateCorrectionCore, TheJournalKeepsTheLastEntryOnly)
{
    test::SmallTmpfs fs(1 << 20);
    if (!fs.valid())
        GTEST_SKIP() << "no tmpfs";
    DatefixRoot r(40, QString::fromStdString(fs.path()));
    DateCorrection fix = r.correction();
    const auto entries = [&] {
        QFile j(fix.journalPath());
        EXPECT_TRUE(j.open(QIODevice::ReadOnly));
        int n = 0;
        for (const QByteArray& line : j.readAll().split('\n'))
            n += line.startsWith("C ") || line.startsWith("U ");
        return n;
    };
    ASSERT_TRUE(fix.correct(r.plan(at(u"15/03/2008 12:00:00"), 1)));
    ASSERT_TRUE(fix.undoLast());
    EXPECT_EQ(entries(), 1);
    const std::vector<FileCorrection> one = r.plan(at(u"16/03/2008 12:00:00"), 1);
    ASSERT_TRUE(fix.correct(one));
    EXPECT_EQ(entries(), 1);

    fs.fill(); // the entry for 40 files does not fit where the entry for one was
    Result<CorrectionReport> report = fix.correct(r.plan(at(u"17/03/2008 12:00:00")));
    fs.unfill();
    ASSERT_FALSE(report);
    EXPECT_EQ(report.error().errnum, ENOSPC);
    r.expectConsistent(one);
    Result<JournalState> s = fix.state();
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->canUndo);
    ASSERT_TRUE(fix.undoLast());
    r.expectAsBefore();
}

TEST_F(DateCorrectionCore, ATornLastEntryIsDroppedAndACorruptJournalIsRefused)
{
    const std::int64_t t = at(u"15/03/2008 12:00:00");
    DatefixRoot r(2);
    DateCorrection fix = r.correction();
    ASSERT_TRUE(fix.correct(r.plan(t, 1)));
    QFile j(fix.journalPath());
    ASSERT_TRUE(j.open(QIODevice::ReadOnly));
    const QByteArray whole = j.readAll();
    j.close();

    const auto writeJournal = [&](const QByteArray& bytes) {
        QFile w(fix.journalPath());
        ASSERT_TRUE(w.open(QIODevice::WriteOnly | QIODevice::Truncate));
        w.write(bytes);
    };
    // An entry cut while it was being written: its file lines, no seal, the last line half written.
    const QByteArray torn = "C 1\nF " + QFile::encodeName(r.paths[1]) + "\t"
        + QFile::encodeName(r.paths[1] + "x") + "\t1.000000000\t2.0000";
    for (const QByteArray& tail : {torn, QByteArray("C 1\n"), QByteArray("C")}) {
        writeJournal(whole + tail);
        Result<std::optional<DateCorrection::Recovery>> rec = fix.recover();
        ASSERT_TRUE(rec) << rec.error().description();
        EXPECT_FALSE(*rec); // nothing was begun
        QFile back(fix.journalPath());
        ASSERT_TRUE(back.open(QIODevice::ReadOnly));
        EXPECT_EQ(back.readAll(), whole);
    }
    EXPECT_EQ(onDisk(r.paths[1]).mtime, r.before[r.paths[1]].mtime);

    // Damage before the end, or a seal that does not match: refused, nothing touched.
    QByteArray flipped = whole;
    flipped[flipped.indexOf("\t") + 3] ^= 1;
    for (const QByteArray& bad : {flipped, QByteArray("garbage\n") + whole, whole + "Z 1\n", whole + "D\n"}) {
        writeJournal(bad);
        const QByteArray catalogue = test::readCatalogue(r.catalogueFile()).front().path.toUtf8();
        EXPECT_FALSE(fix.recover());
        EXPECT_FALSE(fix.state());
        EXPECT_FALSE(fix.undoLast());
        Result<CorrectionReport> refused = fix.correct(r.plan(t));
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().errnum, EBADMSG);
        EXPECT_EQ(onDisk(r.paths[1]).mtime, r.before[r.paths[1]].mtime);
        EXPECT_EQ(test::readCatalogue(r.catalogueFile()).front().path.toUtf8(), catalogue);
    }
}

// The accept on 100 files, the process killed at every step of it; then the start-up recovery, and
// undo. After each kill the names, the times and the catalogue agree, and undo brings back the state
// before the correction.
struct KillRun {
    std::unique_ptr<DatefixRoot> root;
    std::vector<FileCorrection> plan;
    int kept = 0, putBack = 0, runs = 0;
};

int correctInChild(void* arg)
{
    auto* k = static_cast<KillRun*>(arg);
    Result<CorrectionReport> report = k->root->correction().correct(k->plan);
    return report && report->doneCount() == int(k->plan.size()) ? 0 : 1;
}

void recoverAndUndo(int n, bool killed, void* arg)
{
    auto* k = static_cast<KillRun*>(arg);
    SCOPED_TRACE(n);
    ++k->runs;
    DateCorrection fix = k->root->correction();
    Result<std::optional<DateCorrection::Recovery>> rec = fix.recover();
    ASSERT_TRUE(rec) << rec.error().description();
    if (!killed) {
        EXPECT_FALSE(*rec);
    }
    const int changed = k->root->expectConsistent(k->plan);
    if (*rec) {
        EXPECT_EQ((*rec)->keptChanged, changed);
        EXPECT_EQ((*rec)->keptChanged + (*rec)->putBack, int(k->plan.size()));
        EXPECT_FALSE((*rec)->catalogueError);
        k->kept += (*rec)->keptChanged;
        k->putBack += (*rec)->putBack;
    }
    if (changed > 0) {
        Result<CorrectionReport> undo = fix.undoLast();
        ASSERT_TRUE(undo);
        EXPECT_EQ(undo->doneCount(), changed);
    }
    k->root->expectAsBefore();
    // A fresh tree for the next step.
    k->root = std::make_unique<DatefixRoot>(100);
    k->plan = k->root->plan(at(u"15/03/2008 12:00:00"));
}

// A file the recovery cannot put right (its old time cannot be set back: the file was made
// immutable after the crash) is counted as such, not as put back, and the entry stays open; once
// the file can be changed again, the next start puts it back and closes the entry.
void recoverAnImmutableFile(int, bool killed, void* arg)
{
    auto* k = static_cast<KillRun*>(arg);
    ASSERT_TRUE(killed);
    const QByteArray file = QFile::encodeName(k->plan[0].path);
    if (std::system(("chattr +i '" + file + "' 2>/dev/null").constData()) != 0) {
        std::cout << "[ skipped case ] chattr +i not possible here\n";
        return;
    }
    DateCorrection fix = k->root->correction();
    Result<std::optional<DateCorrection::Recovery>> rec = fix.recover();
    (void)!std::system(("chattr -i '" + file + "'").constData());
    ASSERT_TRUE(rec && *rec);
    EXPECT_EQ((*rec)->failed, 1);
    EXPECT_EQ((*rec)->putBack, 0);
    ASSERT_TRUE((*rec)->fileError);
    EXPECT_EQ((*rec)->fileError->errnum, EPERM);
    EXPECT_TRUE(recoveryMessage(**rec).contains(QStringLiteral("no se han podido arreglar")));
    Result<JournalState> s = fix.state();
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->unfinished);

    rec = fix.recover();
    ASSERT_TRUE(rec && *rec);
    EXPECT_EQ((*rec)->failed, 0);
    EXPECT_EQ((*rec)->putBack, 1);
    k->root->expectAsBefore();
    s = fix.state();
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->unfinished);
}

TEST_F(DateCorrectionCore, ARecoveryThatCannotPutAFileRightSaysSoAndTriesAgain)
{
    KillRun k;
    k.root = std::make_unique<DatefixRoot>(1);
    k.plan = k.root->plan(at(u"15/03/2008 12:00:00"));
    EXPECT_EQ(
        test::killAtEachStep("fechas-hora-puesta", correctInChild, &k, recoverAnImmutableFile, &k, 1), 1);
}

TEST_F(DateCorrectionCore, KilledAtEveryStepThenRecoveredThenUndone)
{
    // With history: the journal already holds a correction and its undo, which the new entry replaces.
    const struct {
        const char* point;
        int expectedKills;
        bool history = false;
    } points[] = {{"fechas-diario", 1}, {"fechas-diario", 1, true}, {"fechas-diario-sellado", 1},
        {"fechas-diario-sellado", 1, true}, {"fechas-antes-archivo", 100}, {"fechas-hora-puesta", 100},
        {"fechas-renombrado", 100}, {"fechas-antes-catalogo", 1},
        // Inside the catalogue rewrite: its temporary file, its sync, its rename.
        {"atomic-write", -1}, {"atomic-before-sync", -1}, {"atomic-before-rename", -1},
        {"atomic-after-rename", -1}, {"fechas-antes-marca", 1}};
    for (const auto& p : points) {
        SCOPED_TRACE(std::string(p.point) + (p.history ? " with history" : ""));
        KillRun k;
        k.root = std::make_unique<DatefixRoot>(100);
        if (p.history) {
            DateCorrection fix = k.root->correction();
            ASSERT_TRUE(fix.correct(k.root->plan(at(u"01/01/2001 12:00:00"), 3)));
            ASSERT_TRUE(fix.undoLast());
        }
        k.plan = k.root->plan(at(u"15/03/2008 12:00:00"));
        const int kills = test::killAtEachStep(p.point, correctInChild, &k, recoverAndUndo, &k);
        if (p.expectedKills < 0)
            EXPECT_GE(kills, 1);
        else
            EXPECT_EQ(kills, p.expectedKills);
        EXPECT_EQ(k.runs, kills + 1);
        if (std::string(p.point) == "fechas-antes-marca" || std::string(p.point) == "atomic-after-rename") {
            EXPECT_EQ(k.putBack, 0); // the catalogue had been rewritten: every file stays changed
            EXPECT_EQ(k.kept, 100);
        }
    }
}

// An undo killed at every step: the recovery finishes it (or, cut before its entry was whole, leaves
// the correction to undo), so every file ends as it was before the correction.
struct UndoKillRun {
    std::unique_ptr<DatefixRoot> root;
    std::vector<FileCorrection> plan;
    int runs = 0, finishedByRecovery = 0;

    void fresh()
    {
        root = std::make_unique<DatefixRoot>(100);
        plan = root->plan(at(u"15/03/2008 12:00:00"));
        ASSERT_TRUE(root->correction().correct(plan));
    }
};

int undoInChild(void* arg)
{
    Result<CorrectionReport> report = static_cast<UndoKillRun*>(arg)->root->correction().undoLast();
    return report && report->doneCount() == 100 ? 0 : 1;
}

void recoverTheUndo(int n, bool killed, void* arg)
{
    auto* k = static_cast<UndoKillRun*>(arg);
    SCOPED_TRACE(n);
    ++k->runs;
    DateCorrection fix = k->root->correction();
    Result<std::optional<DateCorrection::Recovery>> rec = fix.recover();
    ASSERT_TRUE(rec) << rec.error().description();
    if (*rec) {
        EXPECT_TRUE((*rec)->undo);
        EXPECT_EQ((*rec)->keptChanged, 100);
        EXPECT_EQ((*rec)->putBack, 0);
        EXPECT_FALSE((*rec)->catalogueError);
        ++k->finishedByRecovery;
    } else if (killed) {
        // Cut before its entry was sealed, or after it was done: the correction is undone or undoable.
        Result<JournalState> s = fix.state();
        ASSERT_TRUE(s);
        if (s->canUndo) {
            EXPECT_EQ(s->lastFileCount, 100);
            ASSERT_TRUE(fix.undoLast());
        }
    }
    k->root->expectAsBefore();
    Result<JournalState> s = fix.state();
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->canUndo);
    EXPECT_FALSE(s->unfinished);
    k->fresh();
}

TEST_F(DateCorrectionCore, AnUndoKilledAtEveryStepIsFinishedByTheRecovery)
{
    const struct {
        const char* point;
        int expectedKills; // -1: at least one
        bool recovered; // every kill leaves an undo for the recovery to finish
    } points[] = {{"fechas-diario", 1, false}, {"fechas-diario-sellado", 1, true},
        {"fechas-antes-archivo", 100, true}, {"fechas-hora-puesta", 100, true},
        {"fechas-renombrado", 100, true}, {"fechas-antes-catalogo", 1, true},
        {"atomic-before-rename", -1, false}, {"fechas-antes-marca", 1, true}};
    for (const auto& p : points) {
        SCOPED_TRACE(p.point);
        UndoKillRun k;
        k.fresh();
        const int kills = test::killAtEachStep(p.point, undoInChild, &k, recoverTheUndo, &k);
        if (p.expectedKills < 0) {
            EXPECT_GE(kills, 1);
        } else {
            EXPECT_EQ(kills, p.expectedKills);
        }
        if (p.recovered) {
            EXPECT_EQ(k.finishedByRecovery, kills);
        }
    }
}

// A correction that changed no file leaves the correction before it the one to undo: cut before its
// entry was whole, before its first file, or rolled back whole; so does an undo cut before its entry
// was whole or rolled back (one cut later is finished by the recovery, as above).
struct SecondRun {
    DatefixRoot* root;
    std::function<void()> run;
};

int secondInChild(void* arg)
{
    static_cast<SecondRun*>(arg)->run();
    return 0;
}

void ignoreStep(int, bool, void*) { }

TEST_F(DateCorrectionCore, WhatChangedNoFileLeavesTheLastCorrectionToUndo)
{
    const std::int64_t t1 = at(u"15/03/2008 12:00:00");
    const std::int64_t t2 = at(u"16/03/2008 12:00:00");
    const auto failingRewrite = [](std::span<const CatalogueChange>) -> Status {
        return SysError {EIO, "write", "Lumetra.dat"};
    };
    const struct {
        const char* name;
        const char* killAt; // nullptr: not killed
        bool undo; // the second run is an undo, not a correction
        bool catalogueFails = false;
    } cases[] = {{"correction cut before its seal", "fechas-diario", false},
        {"correction cut before its first file", "fechas-diario-sellado", false},
        {"correction cut at its first file", "fechas-antes-archivo", false},
        {"correction rolled back: catalogue not written", nullptr, false, true},
        {"undo cut before its seal", "fechas-diario", true},
        {"undo rolled back: catalogue not written", nullptr, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DatefixRoot r(6);
        const std::vector<FileCorrection> all = r.plan(t1);
        const std::vector<FileCorrection> first(all.begin(), all.begin() + 3);
        ASSERT_TRUE(r.correction().correct(first));
        std::vector<FileCorrection> second;
        for (size_t i = 3; i < 6; ++i)
            second.push_back({r.paths[i], prefixedPath(r.paths[i], t2), {t2, 0}});
        SecondRun run {&r, [&] {
                           DateCorrection fix
                               = c.catalogueFails ? DateCorrection(r.root, failingRewrite) : r.correction();
                           if (c.undo)
                               (void)fix.undoLast();
                           else
                               (void)fix.correct(second);
                       }};
        if (c.killAt) {
            EXPECT_EQ(test::killAtEachStep(c.killAt, secondInChild, &run, ignoreStep, nullptr, 1), 1);
        } else {
            run.run();
        }
        DateCorrection fix = r.correction();
        ASSERT_TRUE(fix.recover());
        Result<JournalState> s = fix.state();
        ASSERT_TRUE(s);
        EXPECT_TRUE(s->canUndo);
        EXPECT_EQ(s->lastFileCount, 3);
        Result<CorrectionReport> undo = fix.undoLast();
        ASSERT_TRUE(undo) << undo.error().description();
        EXPECT_EQ(undo->doneCount(), 3);
        r.expectAsBefore();
    }
}

TEST_F(DateCorrectionCore, ACorrectionThatChangesNothingWritesNothingAndAFileOutsideTheRootIsRefused)
{
    const std::int64_t t = at(u"15/03/2008 12:00:00");
    DatefixRoot r(2);
    DatefixRoot other(1);
    std::vector<FileCorrection> plan = r.plan(t);
    QFile::remove(plan[0].path);
    QFile::remove(plan[1].path);
    plan.push_back({other.paths[0], prefixedPath(other.paths[0], t), {t, 0}});
    Result<CorrectionReport> report = r.correction().correct(plan);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->doneCount(), 0);
    ASSERT_TRUE(report->files[2].error);
    EXPECT_EQ(report->files[2].error->operation, kOpFueraDeRaiz);
    EXPECT_EQ(fTextoError(*report->files[2].error),
        "No está dentro de la carpeta raíz\r\n" + QFile::encodeName(other.paths[0]));
    other.expectAsBefore();
    EXPECT_FALSE(QFile::exists(r.root + kJournalName));
    EXPECT_TRUE(backups(r.root).isEmpty());

    // Every file fails after the entry was written (the catalogue cannot be rewritten): the journal
    // goes again, and one that was there is left byte for byte.
    DatefixRoot q(2);
    const auto failing = [](std::span<const CatalogueChange>) -> Status {
        return SysError {EIO, "write", "x"};
    };
    ASSERT_TRUE(DateCorrection(q.root, failing).correct(q.plan(t)));
    EXPECT_FALSE(QFile::exists(q.root + kJournalName));
    ASSERT_TRUE(q.correction().correct(q.plan(t, 1)));
    const test::DiskFile journal = onDisk(q.root + kJournalName);
    std::vector<FileCorrection> rest = q.plan(t);
    rest.erase(rest.begin());
    ASSERT_TRUE(DateCorrection(q.root, failing).correct(rest));
    EXPECT_EQ(onDisk(q.root + kJournalName).bytes, journal.bytes);
}

// Every writer of the root's catalogue and journal waits for the root's lock, then says plainly that
// another Lumetra is at work, having changed nothing.
TEST_F(DateCorrectionCore, EveryWriterWaitsForTheRootsLockAndSaysSo)
{
    const std::int64_t t = at(u"15/03/2008 12:00:00");
    DatefixRoot r(3);
    const std::vector<FileCorrection> plan = r.plan(t);
    // A correction cut after its first file: an entry for the recovery.
    ASSERT_TRUE(r.crashedCorrection(plan, "fechas-renombrado:1"));
    const auto snapshot = [&] {
        std::vector<QByteArray> v {onDisk(r.catalogueFile()).bytes, onDisk(r.root + kJournalName).bytes};
        for (const FileCorrection& f : plan)
            v.push_back(
                QByteArray::number(onDisk(f.path).mtime.sec) + QByteArray::number(QFile::exists(f.newPath)));
        return v;
    };
    const std::vector<QByteArray> before = snapshot();
    Result<RootLock> held = RootLock::acquire(r.root);
    ASSERT_TRUE(held);
    const struct {
        const char* name;
        std::function<std::optional<SysError>()> write;
    } writers[] = {
        {"correction",
            [&]() -> std::optional<SysError> {
                Result<CorrectionReport> x = r.correction().correct(plan);
                return x ? std::nullopt : std::optional(x.error());
            }},
        {"undo",
            [&]() -> std::optional<SysError> {
                Result<CorrectionReport> x = r.correction().undoLast();
                return x ? std::nullopt : std::optional(x.error());
            }},
        {"recovery",
            [&]() -> std::optional<SysError> {
                auto x = r.correction().recover();
                return x ? std::nullopt : std::optional(x.error());
            }},
        {"catalogue build",
            [&]() -> std::optional<SysError> {
                WalkParams p;
                p.folder = r.root;
                p.outputFile = r.catalogueFile();
                std::optional<SysError> e;
                WalkObserver d;
                d.onError = [&](const SysError& x) { e = x; };
                return fEjecutarBusqueda(p, d) ? std::nullopt : e;
            }},
    };
    for (const auto& w : writers) {
        SCOPED_TRACE(w.name);
        const std::optional<SysError> e = w.write();
        ASSERT_TRUE(e);
        EXPECT_TRUE(isRootBusy(*e));
        EXPECT_EQ(
            fTextoMotivo(*e), QStringLiteral("Otra ventana u orden de Lumetra está cambiando esta carpeta."));
        EXPECT_EQ(QDir::cleanPath(QFile::decodeName(e->path.c_str())), QDir::cleanPath(r.root));
        EXPECT_EQ(snapshot(), before);
    }
    held->release();
    Result<std::optional<DateCorrection::Recovery>> rec = r.correction().recover();
    ASSERT_TRUE(rec && *rec);
    EXPECT_EQ((*rec)->keptChanged, 1);
    EXPECT_EQ(r.expectConsistent(plan), 1);
}

} // namespace

namespace {

// The journal's seal of one entry: FNV-1a (64 bits) over its lines, as the program writes it.
QByteArray sealOf(const QByteArray& lines)
{
    quint64 h = 0xcbf29ce484222325ULL;
    for (const char c : lines) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ULL;
    }
    return "P " + QByteArray::number(h, 16).rightJustified(16, '0');
}

} // namespace

// A journal that names a file outside its own root (planted by someone who can write the root) is
// never acted on: the undo would have moved that file into the tree.
TEST_F(DateCorrectionCore, AJournalNamingAFileOutsideItsRootIsRefused)
{
    DatefixRoot r(1);
    const std::int64_t t = at(u"15/03/2008 10:30:00");
    const std::vector<FileCorrection> plan = r.plan(t);
    DateCorrection fix = r.correction();
    ASSERT_TRUE(fix.correct(plan));

    QTemporaryDir otra;
    const QString victima = otra.filePath(QStringLiteral("victima.JPG"));
    test::writeFile(victima, "mine", QDateTime::fromSecsSinceEpoch(t));
    const QString diario = r.root + QLatin1String(kJournalName);
    QByteArray texto = test::readFile(diario);
    const QByteArray nuevo = QFile::encodeName(plan[0].newPath);
    ASSERT_TRUE(texto.contains(nuevo));
    // The entry: its head line and its F line, sealed again after the change.
    const qsizetype cabeza = texto.indexOf("\nC ") + 1;
    const qsizetype sello = texto.indexOf("\nP ", cabeza) + 1;
    QByteArray lineas = texto.mid(cabeza, sello - cabeza);
    lineas.replace(nuevo, QFile::encodeName(victima));
    texto = texto.left(cabeza) + lineas + sealOf(lineas) + texto.mid(texto.indexOf('\n', sello));
    test::writeFile(diario, texto);

    const Result<CorrectionReport> undo = fix.undoLast();
    EXPECT_FALSE(undo);
    EXPECT_EQ(test::readFile(victima), "mine");
    EXPECT_TRUE(QFile::exists(plan[0].newPath));
    EXPECT_FALSE(QFile::exists(plan[0].path));
    EXPECT_FALSE(fix.recover());
}
