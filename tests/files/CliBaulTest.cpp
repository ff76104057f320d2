// SPDX-License-Identifier: GPL-3.0-or-later
// lumetra-cli baul, run as users run it.
#include "FilesTestUtil.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>

using namespace lumetra::test;

namespace {

// Runs the real lumetra-cli with "baul" in child processes and judges it by exit code, output and
// the files left on disk. Each test makes its own temporary folder and hands its tmp to the child
// as TMPDIR, so the Baúl appears there as Lumetra- plus the login name. The exit rule checked is 0
// for done, 1 when a photo failed and 2 when the command could not run. The kill and sync tests
// start the process themselves because they need further environment variables.
struct CliRun {
    // Holds -1 when the program was ended by a signal, a value that matches none of the expected
    // codes.
    int exit;
    QString out;
    QString err;
};

// Blocks until the program ends, for up to 30 seconds. Relative arguments such as
// "fotos/IMG_1.JPG" are resolved against cwd, and the program echoes them as they were typed.
CliRun cli(const QString& tmp, const QStringList& args, const QString& cwd)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", tmp);
    // The tests compare whole messages: the system's error texts must stay in English and "Baúl"
    // must come out as UTF-8, which is how the output is decoded below.
    env.insert("LC_ALL", "C.UTF-8");
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(cwd);
    p.start(LUMETRA_CLI, QStringList {"baul"} + args);
    p.waitForFinished(30000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
        QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

TEST(CliBaul, AddsListsAndEmptiesWithTheProgramsExitRule)
{
    QTemporaryDir dir;
    const QString tmp = dir.path() + "/tmp";
    QDir().mkpath(tmp);
    writeFile(dir.path() + "/fotos/IMG_1.JPG", "one", QDateTime(QDate(2009, 7, 15), QTime(10, 0)));
    // The name comes from the password database, and the slash at the end is part of what the
    // program prints.
    const QString baul = tmp + "/Lumetra-" + QString::fromLocal8Bit(::getpwuid(::getuid())->pw_name) + '/';

    CliRun r = cli(tmp, {}, dir.path());
    EXPECT_EQ(r.exit, 0);
    // Without arguments the program prints the folder, a tab and the number of files in it, 0
    // here.
    EXPECT_EQ(r.out, baul + "\t0\n");

    r = cli(tmp, {"fotos/IMG_1.JPG", "fotos/borrada.jpg"}, dir.path());
    // One missing photo turns the exit code into 1, but the good one before it is still copied and
    // reported as ok.
    EXPECT_EQ(r.exit, 1);
    EXPECT_EQ(r.out, "ok fotos/IMG_1.JPG\nfallo fotos/borrada.jpg\t2: No such file or directory\n");
    // The photo's day, 15 July 2009, becomes the prefix "2009.07.15." of the copy's name.
    EXPECT_EQ(readFile(baul + "2009.07.15.IMG_1.JPG"), "one");

    r = cli(tmp, {"fotos/IMG_1.JPG"}, dir.path());
    // The photo is already there: that counts as success, and the number of files stays at 1.
    EXPECT_EQ(r.exit, 0);
    EXPECT_EQ(cli(tmp, {}, dir.path()).out, baul + "\t1\n");

    // Emptying takes no file arguments. The mixed form is refused with 2, and the plain form on
    // the next line does the work.
    EXPECT_EQ(cli(tmp, {"--vaciar", "fotos/IMG_1.JPG"}, dir.path()).exit, 2);
    EXPECT_EQ(cli(tmp, {"--vaciar"}, dir.path()).exit, 0);
    EXPECT_EQ(cli(tmp, {}, dir.path()).out, baul + "\t0\n");
}

// Two folders' photos of one name and day both get a copy; the same photo again adds none.
TEST(CliBaul, ADifferentFileOfTheSameNameAndDayGetsAFreeName)
{
    QTemporaryDir dir;
    const QString tmp = dir.path() + "/tmp";
    QDir().mkpath(tmp);
    const QDateTime dia(QDate(2009, 7, 15), QTime(10, 0));
    writeFile(dir.path() + "/a/IMG_1.JPG", "one", dia);
    // One hour later is still the same day, so both photos ask for the name 2009.07.15.IMG_1.JPG.
    writeFile(dir.path() + "/b/IMG_1.JPG", "other", dia.addSecs(3600));
    const QString baul = tmp + "/Lumetra-" + QString::fromLocal8Bit(::getpwuid(::getuid())->pw_name) + '/';

    // The third argument repeats the first. It is reported as ok although it adds no file.
    CliRun r = cli(tmp, {"a/IMG_1.JPG", "b/IMG_1.JPG", "a/IMG_1.JPG"}, dir.path());
    EXPECT_EQ(r.exit, 0);
    EXPECT_EQ(r.out, "ok a/IMG_1.JPG\nok b/IMG_1.JPG\nok a/IMG_1.JPG\n");
    EXPECT_EQ(readFile(baul + "2009.07.15.IMG_1.JPG"), "one");
    EXPECT_EQ(readFile(baul + "2009.07.15.IMG_1 (2).JPG"), "other");
    // This photo sits under the "(2)" name, so the search for an equal file has to go on past the
    // first name, which holds other bytes. If it stopped there, a third copy would appear and the
    // count below would be 3.
    r = cli(tmp, {"b/IMG_1.JPG"}, dir.path());
    EXPECT_EQ(r.exit, 0);
    EXPECT_EQ(cli(tmp, {}, dir.path()).out, baul + "\t2\n");
}

TEST(CliBaul, ABaulTakenByALinkCannotRunAndNothingIsWrittenThrough)
{
    QTemporaryDir dir;
    const QString tmp = dir.path() + "/tmp";
    QDir().mkpath(tmp);
    QDir().mkpath(dir.path() + "/theirs");
    writeFile(dir.path() + "/fotos/IMG_1.JPG", "one");
    // No slash at the end here: the link has to be created at the bare name, and the error message
    // prints the path that way too.
    const QString baul = tmp + "/Lumetra-" + QString::fromLocal8Bit(::getpwuid(::getuid())->pw_name);
    ASSERT_EQ(::symlink(enc(dir.path() + "/theirs").c_str(), enc(baul).c_str()), 0);
    const CliRun r = cli(tmp, {"fotos/IMG_1.JPG"}, dir.path());
    EXPECT_EQ(r.exit, 2);
    EXPECT_EQ(r.err,
        "lumetra-cli: No se puede usar el Baúl: " + baul + " es un enlace simbólico, no una carpeta tuya.\n");
    // Listing and emptying refuse the link as well, so neither counts nor deletes files in the
    // folder behind it.
    EXPECT_EQ(cli(tmp, {}, dir.path()).exit, 2);
    EXPECT_EQ(cli(tmp, {"--vaciar"}, dir.path()).exit, 2);
    EXPECT_TRUE(names(dir.path() + "/theirs").isEmpty());
}

// The Baúl holds other files of the copies' names ("old copy"): they are never touched, and each
// copy, under its free name, is missing or whole.
TEST(CliBaul, AKillAtAnyStepOfASeriesLeavesEachCopyOldOrWhole)
{
    QTemporaryDir dir;
    const QString tmp = dir.path() + "/tmp";
    QDir().mkpath(tmp);
    const QString baul = tmp + "/Lumetra-" + QString::fromLocal8Bit(::getpwuid(::getuid())->pw_name) + '/';
    const QDateTime day(QDate(2009, 7, 15), QTime(10, 0));
    QStringList files;
    for (int i = 1; i <= 3; ++i) {
        const QString name = QString("fotos/IMG_%1.JPG").arg(i);
        // The sizes are 2 MiB plus 1, 2 and 3 bytes, filled with b, c and d. A truncated copy, or
        // one with another photo's bytes, therefore differs from its source.
        writeFile(dir.path() + '/' + name, QByteArray((2 << 20) + i, char('a' + i)), day);
        files << name;
    }
    // Each name is a step of the copy at which the program can be told to kill itself through
    // LUMETRA_KILL_AT.
    for (const char* point : {"copy-data", "atomic-before-sync", "copy-before-link", "copy-after-link"}) {
        int kills = 0;
        // One Baúl for every run of a point: each killed run starts from what the one before left.
        QDir(baul).removeRecursively();
        // Made by hand because the old copies must be in place before the first run; mode 0700
        // keeps it a folder the program accepts.
        QDir().mkpath(baul);
        ::chmod(enc(baul).c_str(), 0700);
        for (int i = 1; i <= 3; ++i)
            writeFile(baul + QString("2009.07.15.IMG_%1.JPG").arg(i), "old copy");
        // The kill moves on with n, from "copy-data:1" to "copy-data:2" and so forth, until a run
        // gets to its end unharmed. The bound of 100 stops the loop if that does not happen.
        for (int n = 1; n < 100; ++n) {
            SCOPED_TRACE(std::string(point) + ":" + std::to_string(n));
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("TMPDIR", tmp);
            env.insert("LUMETRA_KILL_AT", QString("%1:%2").arg(point).arg(n));
            p.setProcessEnvironment(env);
            p.setWorkingDirectory(dir.path());
            p.start(LUMETRA_CLI, QStringList {"baul"} + files);
            ASSERT_TRUE(p.waitForFinished(30000));
            // QProcess reports death by a signal as CrashExit, which tells the wanted kill from an
            // ordinary error exit.
            const bool killed = p.exitStatus() == QProcess::CrashExit;
            for (int i = 1; i <= 3; ++i) {
                EXPECT_EQ(readFile(baul + QString("2009.07.15.IMG_%1.JPG").arg(i)), "old copy") << i;
                const QString copy = baul + QString("2009.07.15.IMG_%1 (2).JPG").arg(i);
                // A copy that exists must be whole even after a kill; one that is missing is
                // accepted from a killed run and from no other.
                if (QFileInfo::exists(copy)) {
                    EXPECT_EQ(readFile(copy), readFile(dir.path() + '/' + files[i - 1])) << i;
                } else {
                    EXPECT_TRUE(killed) << i;
                }
            }
            if (!killed) {
                EXPECT_EQ(p.exitCode(), 0);
                // What the killed runs left is gone after this whole one.
                EXPECT_EQ(names(baul).size(), 6) << names(baul).join(' ').toStdString();
                break;
            }
            ++kills;
        }
        // Without a single kill the checks above would pass while testing nothing, for example
        // after a step was renamed in the program.
        EXPECT_GE(kills, 1) << point << " was never reached";
    }
}

// A copy waits for its own files only: each copy and the Baúl folder are synced, and never a whole
// file system, whose sync would also wait for every other program's unwritten data.
TEST(CliBaul, EachCopyIsSyncedByItsOwnFilesAndNoFileSystemIsSynced)
{
#ifndef LUMETRA_SYNC_TRACE
    GTEST_SKIP() << "no sync trace module in this build";
#else
    QTemporaryDir dir;
    const QString tmp = dir.path() + "/tmp";
    QDir().mkpath(tmp);
    const QString baul = tmp + "/Lumetra-" + QString::fromLocal8Bit(::getpwuid(::getuid())->pw_name) + '/';
    const QDateTime day(QDate(2009, 7, 15), QTime(10, 0));
    QStringList files;
    for (int i = 1; i <= 3; ++i) {
        files << QString("fotos/IMG_%1.JPG").arg(i);
        writeFile(dir.path() + '/' + files.last(), QByteArray((1 << 20) + i, char('a' + i)), day);
    }
    const QString trace = dir.path() + "/trace";
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", tmp);
    // Set in the child's environment alone, so the module is loaded into the program and the
    // test's own syncs stay out of the trace.
    env.insert("LD_PRELOAD", LUMETRA_SYNC_TRACE);
    env.insert("LUMETRA_SYNC_TRACE", trace);
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir.path());
    p.start(LUMETRA_CLI, QStringList {"baul"} + files);
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();

    const QStringList lines = QString::fromUtf8(readFile(trace)).split('\n', Qt::SkipEmptyParts);
    // Matches by device and inode, not by name: a file synced under a temporary name keeps its
    // inode when it is linked or renamed to the final one. A path that does not exist counts as
    // not synced.
    const auto synced = [&lines](const QString& path) {
        struct stat st;
        if (::stat(enc(path).c_str(), &st) != 0)
            return false;
        return lines.contains(QString("fsync %1 %2").arg(quint64(st.st_dev)).arg(quint64(st.st_ino)));
    };
    // Any other kind of line in the trace, such as one for a whole file system, fails here.
    for (const QString& line : lines)
        EXPECT_TRUE(line.startsWith("fsync ")) << line.toStdString();
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(synced(baul + QString("2009.07.15.IMG_%1.JPG").arg(i))) << i;
    // Syncing a file does not by itself make its name durable; the entry in the folder needs the
    // folder's own sync.
    EXPECT_TRUE(synced(baul));
#endif
}
