// lumetra-cli baul, run as users run it.
#include "FilesTestUtil.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <pwd.h>

using namespace lumetra::test;

namespace {

struct CliRun {
    int exit;
    QString out;
};

CliRun cli(const QString& tmp, const QStringList& args, const QString& cwd)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", tmp);
    env.insert("LC_ALL", "C.UTF-8");
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(cwd);
    p.start(LUMETRA_CLI, QStringList {"baul"} + args);
    p.waitForFinished(30000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
        QString::fromUtf8(p.readAllStandardOutput())};
}

} // namespace

TEST(CliBaul, AddsListsAndEmptiesWithTheProgramsExitRule)
{
    QTemporaryDir dir;
    const QString tmp = dir.path() + "/tmp";
    QDir().mkpath(tmp);
    writeFile(dir.path() + "/fotos/IMG_1.JPG", "one", QDateTime(QDate(2009, 7, 15), QTime(10, 0)));
    const QString baul = tmp + "/Lumetra-" + QString::fromLocal8Bit(::getpwuid(::getuid())->pw_name) + '/';

    CliRun r = cli(tmp, {}, dir.path());
    EXPECT_EQ(r.exit, 0);
    EXPECT_EQ(r.out, baul + "\t0\n");

    r = cli(tmp, {"fotos/IMG_1.JPG", "fotos/borrada.jpg"}, dir.path());
    EXPECT_EQ(r.exit, 1);
    EXPECT_EQ(r.out, "ok fotos/IMG_1.JPG\nfallo fotos/borrada.jpg\t2: No such file or directory\n");
    EXPECT_EQ(readFile(baul + "2009.07.15.IMG_1.JPG"), "one");

    r = cli(tmp, {"fotos/IMG_1.JPG"}, dir.path());
    EXPECT_EQ(r.exit, 0);
    EXPECT_EQ(cli(tmp, {}, dir.path()).out, baul + "\t1\n");

    EXPECT_EQ(cli(tmp, {"--vaciar", "fotos/IMG_1.JPG"}, dir.path()).exit, 2);
    EXPECT_EQ(cli(tmp, {"--vaciar"}, dir.path()).exit, 0);
    EXPECT_EQ(cli(tmp, {}, dir.path()).out, baul + "\t0\n");
}

TEST(CliBaul, ABaulTakenByALinkCannotRunAndNothingIsWrittenThrough)
{
    QTemporaryDir dir;
    const QString tmp = dir.path() + "/tmp";
    QDir().mkpath(tmp);
    QDir().mkpath(dir.path() + "/theirs");
    writeFile(dir.path() + "/fotos/IMG_1.JPG", "one");
    const QString baul = tmp + "/Lumetra-" + QString::fromLocal8Bit(::getpwuid(::getuid())->pw_name);
    ASSERT_EQ(::symlink(enc(dir.path() + "/theirs").c_str(), enc(baul).c_str()), 0);
    EXPECT_EQ(cli(tmp, {"fotos/IMG_1.JPG"}, dir.path()).exit, 2);
    EXPECT_EQ(cli(tmp, {}, dir.path()).exit, 2);
    EXPECT_EQ(cli(tmp, {"--vaciar"}, dir.path()).exit, 2);
    EXPECT_TRUE(names(dir.path() + "/theirs").isEmpty());
}
