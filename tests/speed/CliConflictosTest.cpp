// SPDX-License-Identifier: GPL-3.0-or-later
// lumetra-cli conflictos on all CPUs writes what it writes on one: the same lines, the same messages
// between the same lines, the same status.
#include "TestUtil.h"
#include "support/ExifBuilder.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace lumetra::test;

namespace {

struct CliRun {
    int status = -1;
    QByteArray output; // standard output and standard error, as one reader sees both
};

// Runs the command with the given CPUs (empty: those of the test), as "nobody" when asked and the
// test runs as root, with both output streams into one file.
CliRun runCli(const QString& root, const QString& outFile, int cpus, bool unprivileged)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    sched_getaffinity(0, sizeof allowed, &allowed);
    const QByteArray out = QFile::encodeName(outFile);
    const QByteArray rootArg = QFile::encodeName(root);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (cpus > 0) {
            cpu_set_t use;
            CPU_ZERO(&use);
            for (int c = 0, n = 0; c < CPU_SETSIZE && n < cpus; ++c)
                if (CPU_ISSET(c, &allowed))
                    CPU_SET(c, &use), ++n;
            sched_setaffinity(0, sizeof use, &use);
        }
        if (unprivileged && ::geteuid() == 0
            && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(120);
        const int fd = ::open(out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (fd < 0 || ::dup2(fd, 1) < 0 || ::dup2(fd, 2) < 0)
            ::_exit(121);
        ::execl(LUMETRA_CLI, LUMETRA_CLI, "conflictos", rootArg.constData(), static_cast<char*>(nullptr));
        ::_exit(122);
    }
    int st = 0;
    ::waitpid(pid, &st, 0);
    CliRun r;
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    r.output = readFile(outFile);
    return r;
}

} // namespace

TEST(CliConflictosOnAllCpus, SameOutputAsOneCpu)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    sched_getaffinity(0, sizeof allowed, &allowed);
    if (CPU_COUNT(&allowed) < 2)
        GTEST_SKIP() << "one CPU only";

    // Twelve hundred listed files in a dozen folders: right and wrong dates by EXIF and by name,
    // files gone since the listing, files that cannot be read, files without EXIF.
    QTemporaryDir dir;
    QTemporaryDir outDir;
    const QString root = dir.path() + "/";
    fAbrirATodos(dir.path());
    fAbrirATodos(outDir.path());
    QByteArray catalogue;
    int wrong = 0, unreadable = 0;
    const QDateTime base(QDate(2009, 7, 15), QTime(18, 30));
    for (int k = 0; k < 1200; ++k) {
        const int kind = k % 10;
        const QDateTime taken = base.addSecs(qint64(k) * 3607);
        QString name = QString("IMG_%1.jpg").arg(k);
        if (kind == 6)
            name = taken.toString("yyyyMMdd") + QString("_%1.jpg").arg(k);
        else if (kind == 9)
            name = QString("MVI_%1.mp4").arg(k);
        const QString path = root + QString("d%1/").arg(k % 12) + name;
        const bool late = kind <= 5 && k % 3 != 0;
        if (kind != 7) {
            exifbuild::CameraPhoto c;
            c.intel = k % 2 == 0;
            c.dateTimeOriginal = taken.toString("yyyy:MM:dd HH:mm:ss").toStdString();
            const std::string bytes = kind == 9 ? std::string("RIFF") : exifbuild::fCameraPhoto(c);
            writeFile(path, QByteArray(bytes.data(), qsizetype(bytes.size())),
                taken.addSecs(late || kind >= 8 ? 3 * 3600 : 600));
            fAbrirATodos(QFileInfo(path).path(), 0755);
            if (kind == 8) {
                QFile::setPermissions(path, {});
                ++unreadable;
            }
        }
        wrong += late || kind >= 7;
        catalogue += QFile::encodeName(path) + "\r\n" + taken.toString("yyyy/MM/dd HH:mm:ss").toLatin1()
            + "\r\n 100 \r\n";
    }
    writeFile(root + "Lumetra.dat", catalogue);

    const bool asRoot = fSomosRoot();
    const CliRun one = runCli(root, outDir.filePath("one.txt"), 1, true);
    const CliRun many = runCli(root, outDir.filePath("many.txt"), 0, true);
    EXPECT_EQ(one.status, 1);
    EXPECT_EQ(many.status, one.status);
    EXPECT_TRUE(many.output == one.output) << "the outputs differ";
    const QList<QByteArray> lines = one.output.split('\n');
    EXPECT_EQ(one.output.count("no se puede leer"), unreadable) << (asRoot ? "run as nobody" : "");
    EXPECT_EQ(lines.size() - 1, wrong + unreadable);
}
