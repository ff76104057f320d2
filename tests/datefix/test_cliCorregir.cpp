// SPDX-License-Identifier: GPL-3.0-or-later
// lumetra-cli corregir and deshacer, run as a user runs them.
#include "DatefixFixture.h"
#include "ExifBuilder.h"
#include "VideoBuilder.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace lumetra;
using test::DatefixRoot;
using test::onDisk;

namespace {

struct CliRun {
    int status = -1;
    QStringList lines;
    QString err;
};

CliRun cli(const QStringList& args, const QStringList& env = {})
{
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const QString& kv : env)
        e.insert(kv.section('=', 0, 0), kv.section('=', 1));
    p.setProcessEnvironment(e);
    p.start(QStringLiteral(LUMETRA_CLI), args);
    p.waitForFinished(60000);
    CliRun r;
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

class CliCorregir : public ::testing::Test {
protected:
    void SetUp() override { test::useMadridTime(); }
};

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
    EXPECT_FALSE(QFile::exists(r.root + kJournalName));
}

TEST_F(CliCorregir, AppliesThenUndoes)
{
    DatefixRoot r(3);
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
    EXPECT_EQ(cli({"deshacer", r.root}).status, 2); // one level
}

TEST_F(CliCorregir, AFileThatFailsIsListedWithItsReason)
{
    DatefixRoot r(2);
    const std::int64_t t = *dateTextToEpoch(u"15/03/2008 12:00:00");
    const std::vector<FileCorrection> plan = r.plan(t);
    QFile taken(plan[1].newPath);
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();
    const CliRun run
        = cli({"corregir", "--raiz", r.root, "--fecha", "15/03/2008", "--aplicar", r.paths[0], r.paths[1]});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.lines, QStringList({"ok " + r.paths[0], "fallo " + r.paths[1] + "\t17: File exists"}));
    EXPECT_EQ(onDisk(r.paths[1]).mtime, r.before[r.paths[1]].mtime);
}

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
    const Case cases[] = {
        {{"--desde", "exif"}, photo, r.root + "a/20090715_DSC_0001.JPG", u"15/07/2009 18:30:00"},
        {{"--desde", "exif", "--solo-fecha"}, photo, photo, u"15/07/2009 18:30:00"},
        {{"--desde", "exif"}, video, {}, nullptr},
        {{"--desde", "exif"}, clip, r.root + "b/20090715_clip.mov", u"15/07/2009 20:30:00"},
        {{"--desde", "takeout", "--solo-fecha"}, chat, chat, u"15/07/2009 20:30:00"},
        {{"--desde", "takeout", "--solo-fecha"}, photo, {}, nullptr},
        {{"--desde", "nombre"}, video, r.root + "b/20090716_VID_20090716_101500.mp4", u"16/07/2009 12:00:00"},
        {{"--desde", "nombre", "--solo-fecha"}, video, video, u"16/07/2009 12:00:00"},
        {{"--desde", "nombre"}, photo, {}, nullptr}, // 0001: fewer than 8 digits
        {{"--desde", "nombre"}, dayFirst, r.root + "b/20080315_15032008_abuela.jpg", u"15/03/2008 12:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.options.join(' ') + ' ' + c.file).toStdString());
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
        EXPECT_EQ(cli({"deshacer", r.root}).status, 0);
        EXPECT_EQ(onDisk(c.file).mtime, was.mtime);
    }
}

TEST_F(CliCorregir, CannotRunOnABadDateOrACorruptJournal)
{
    DatefixRoot r(1);
    for (const char* bad : {"15/3/2008", "31/02/2008", "00/00/0000 00:00:00"}) {
        const CliRun run = cli({"corregir", "--raiz", r.root, "--fecha", bad, "--aplicar", r.paths[0]});
        EXPECT_EQ(run.status, 2) << bad;
        EXPECT_TRUE(run.err.contains("no es una fecha válida")) << run.err.toStdString();
    }
    // A sidecar's date is applied to the time alone, so that the photo keeps the name it is paired by.
    const CliRun renaming
        = cli({"corregir", "--raiz", r.root, "--desde", "takeout", "--aplicar", r.paths[0]});
    EXPECT_EQ(renaming.status, 2);
    EXPECT_TRUE(renaming.err.contains("--solo-fecha")) << renaming.err.toStdString();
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
    j.write("lumetra-fechas 1\nC 1\nnonsense\n");
    j.close();
    EXPECT_EQ(
        cli({"corregir", "--raiz", r.root, "--fecha", "15/03/2008", "--aplicar", r.paths[0]}).status, 2);
    EXPECT_EQ(cli({"deshacer", r.root}).status, 2);
    r.expectAsBefore();
    EXPECT_EQ(cli({"corregir", "--raiz", r.root + "nope/", "--fecha", "15/03/2008", r.paths[0]}).status, 2);
}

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
        QFile::remove(plan[1].newPath);
        EXPECT_EQ(r.expectConsistent(plan), 2);
    }
    {
        // Killed between the second name and the removal of the first: the next run finishes the move.
        DatefixRoot r(3);
        const std::vector<FileCorrection> plan = r.plan(*dateTextToEpoch(u"15/03/2008 12:00:00"));
        const CliRun killed = cli({"corregir", "--raiz", r.root, "--fecha", "15/03/2008", "--aplicar",
                                      r.paths[0], r.paths[1], r.paths[2]},
            {preload, asan, QStringLiteral("LUMETRA_KILL_AT=fechas-enlazado:2")});
        EXPECT_EQ(killed.status, -1);
        EXPECT_TRUE(QFile::exists(plan[1].path) && QFile::exists(plan[1].newPath)); // two names, one file
        const CliRun undo = cli({"deshacer", r.root}, {preload, asan});
        EXPECT_EQ(undo.status, 0) << undo.err.toStdString();
        EXPECT_TRUE(undo.err.contains(
            "Ficheros que quedan cambiados: 2. Ficheros devueltos a su estado anterior: 1."))
            << undo.err.toStdString();
        r.expectAsBefore();
        for (const FileCorrection& f : plan)
            EXPECT_FALSE(QFile::exists(f.newPath));
    }
}

} // namespace
