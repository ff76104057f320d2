// SPDX-License-Identifier: GPL-3.0-or-later
#include "LaunchEnvironment.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumetra;

namespace {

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
    EXPECT_EQ(rootArgument(dir.path() + "/fotos/IMG_1.JPG"), "___" + dir.path() + "/fotos");
    // Test mode keeps this inside a test folder, not the user's configuration.
    ASSERT_TRUE(writeLastFolder(dir.path() + "/fotos"));
    EXPECT_EQ(readLastFolder(), dir.path() + "/fotos");
}
