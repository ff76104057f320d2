// SPDX-License-Identifier: GPL-3.0-or-later
#include "launcher/LaunchEnvironment.h"
#include "FilesTestUtil.h"
#include "catalogue/RootChoice.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumetra;
using namespace lumetra::test;

namespace {

// Checks what is settled before the program starts: its locale variables, the argument naming its
// root, and whether the user must be asked for a folder. The locale tests build their input here
// from a few variables, so the locale of the machine running them does not leak in, and pass it
// through launchEnvironment. The root tests use real folders, links and modes under a temporary
// folder, because the answers depend on what the file system says.
QProcessEnvironment envOf(std::initializer_list<std::pair<const char*, const char*>> vars)
{
    QProcessEnvironment env;
    env.insert("PATH", "/usr/bin");
    for (const auto& [k, v] : vars)
        env.insert(k, v);
    return env;
}

} // namespace

TEST(LaunchEnvironment, TheDatePatternIsFixedOnlyWhenTheProgramWouldRefuseIt)
{
    struct Case {
        const char* what;
        QProcessEnvironment env;
        bool changed;
    };
    // The time locale is taken from LC_ALL, then LC_TIME, then LANG. So French LC_TIME over
    // Spanish LANG needs no change, and neither does British LC_ALL, while Spanish LC_TIME under
    // British LANG does.
    const Case cases[] = {
        {"Spanish", envOf({{"LANG", "es_ES.UTF-8"}}), true},
        {"Spanish time only", envOf({{"LANG", "en_GB.UTF-8"}, {"LC_TIME", "es_ES.UTF-8"}}), true},
        {"nothing set (C)", envOf({}), true},
        {"British", envOf({{"LANG", "en_GB.UTF-8"}}), false},
        {"French time", envOf({{"LANG", "es_ES.UTF-8"}, {"LC_TIME", "fr_FR.UTF-8"}}), false},
        {"British LC_ALL over Spanish", envOf({{"LANG", "es_ES.UTF-8"}, {"LC_ALL", "en_GB.UTF-8"}}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QProcessEnvironment out = launchEnvironment(c.env);
        // The whole environment is compared, so an accepted locale must come back with no variable
        // added or removed.
        EXPECT_EQ(out != c.env, c.changed);
        if (c.changed) {
            EXPECT_EQ(out.value("LC_TIME"), "en_GB.UTF-8");
            EXPECT_EQ(shortDatePattern(out).toUpper(), "DD/MM/YYYY");
            EXPECT_EQ(out.value("LANG"), c.env.value("LANG"));
        }
    }
}

TEST(LaunchEnvironment, LcAllIsHandedToEachCategorySoOnlyTheDateChanges)
{
    // LC_ALL overrides LC_TIME, so a new LC_TIME has no effect until LC_ALL is gone. LANG is
    // German here so that a category which was not given the old LC_ALL value, and fell back to
    // LANG, would be wrong.
    const QProcessEnvironment out
        = launchEnvironment(envOf({{"LC_ALL", "es_ES.UTF-8"}, {"LANG", "de_DE.UTF-8"}}));
    EXPECT_FALSE(out.contains("LC_ALL"));
    EXPECT_EQ(out.value("LC_TIME"), "en_GB.UTF-8");
    for (const char* c :
        {"LC_CTYPE", "LC_NUMERIC", "LC_COLLATE", "LC_MONETARY", "LC_MESSAGES", "LC_PAPER", "LC_MEASUREMENT"})
        EXPECT_EQ(out.value(c), "es_ES.UTF-8") << c;
    EXPECT_EQ(out.value("PATH"), "/usr/bin");
    EXPECT_EQ(shortDatePattern(out).toUpper(), "DD/MM/YYYY");
}

TEST(LaunchEnvironment, RootArgumentAndTheLastFolderChosen)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + "/fotos");
    QFile f(dir.path() + "/fotos/IMG_1.JPG");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(rootArgument(dir.path() + "/fotos"), "___" + dir.path() + "/fotos");
    // A file stands for the folder that holds it, so this gives the same argument as the folder
    // itself.
    EXPECT_EQ(rootArgument(dir.path() + "/fotos/IMG_1.JPG"), "___" + dir.path() + "/fotos");
    // Test mode keeps this inside a test folder, not the user's configuration.
    ASSERT_TRUE(RootChoice::rememberFolder(dir.path() + "/fotos"));
    EXPECT_EQ(RootChoice::lastFolder(), dir.path() + "/fotos");
    EXPECT_EQ(RootChoice::startFolder(), dir.path() + "/fotos");
    // A folder that has gone since: the browser begins at home.
    QDir(dir.path() + "/fotos").removeRecursively();
    EXPECT_EQ(RootChoice::startFolder(), QDir::homePath());
}

// Without "___" the program's own folder is the root, unless it is the bindir it was installed into
// (through a link too) or one the user cannot write.
TEST(RootChoice, AsksOnlyWhenTheProgramsFolderIsItsBindirOrNotWritable)
{
    QTemporaryDir dir;
    const QString bin = dir.path() + "/usr/bin";
    const QString tree = dir.path() + "/fotos";
    const QString locked = dir.path() + "/locked";
    for (const QString& d : {bin, tree, locked})
        ASSERT_TRUE(QDir().mkpath(d));
    // Reachable by the ordinary user the cases run as; the tree writable by them.
    ASSERT_EQ(::chmod(enc(dir.path()).c_str(), 0755), 0);
    ASSERT_EQ(::chmod(enc(tree).c_str(), 0777), 0);
    // The link makes the program's path differ from the bindir as text while both lead to one
    // folder, so comparing strings is not enough.
    ASSERT_EQ(::symlink(enc(dir.path() + "/usr/bin").c_str(), enc(dir.path() + "/bin").c_str()), 0);
    ASSERT_EQ(::chmod(enc(locked).c_str(), 0555), 0);
    // An empty bindir leaves only the state of the program's folder to decide: a writable tree is
    // not asked about, a missing folder is. An argument without the "___" prefix does not count as
    // a root, so the question is still put.
    struct Case {
        const char* what;
        QStringList args;
        QString program;
        QString bindir;
        bool ask;
    } cases[] = {
        {"installed", {}, bin, bin, true},
        {"installed, reached through a link", {}, dir.path() + "/bin", bin, true},
        {"installed, the bindir given with a slash", {}, bin, bin + "/", true},
        {"installed, a root given", {"___" + tree}, bin, bin, false},
        {"installed, another command line", {tree}, bin, bin, true},
        {"a copy in a photo tree", {}, tree, bin, false},
        {"a copy in a tree, no bindir compiled in", {}, tree, QString(), false},
        {"a folder the user cannot write", {}, locked, bin, true},
        {"a folder that is not there", {}, dir.path() + "/gone", QString(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // As an ordinary user, for whom permissions count.
        EXPECT_EQ(asUnprivileged([&] { return RootChoice::mustAsk(c.args, c.program, c.bindir) ? 1 : 0; }),
            c.ask ? 1 : 0);
    }
}
