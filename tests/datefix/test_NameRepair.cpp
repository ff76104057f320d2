// SPDX-License-Identifier: GPL-3.0-or-later
// The mending of names that are not UTF-8: the plan, and lumetra-cli nombres run as a user runs it,
// killed at each step of the journal and put right afterwards.
#include "catalogue/DateCorrection.h"
#include "catalogue/NameRepair.h"
#include "datefix/CliRun.h"

#include <QProcess>
#include <QTemporaryDir>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace lumetra;
using lumetra::test::cli;
using lumetra::test::CliRun;

namespace {

// Every path under root, relative, as bytes ("/" after a folder), leaving out Lumetra's own files.
void listInto(const std::string& root, const std::string& rel, std::set<std::string>& out)
{
    DIR* d = ::opendir((root + rel).c_str());
    ASSERT_NE(d, nullptr) << root + rel;
    while (const dirent* e = ::readdir(d)) {
        const std::string n = e->d_name;
        if (n == "." || n == ".." || (rel.empty() && n.rfind("Lumetra", 0) == 0))
            continue;
        struct stat st;
        ASSERT_EQ(::lstat((root + rel + n).c_str(), &st), 0);
        if (S_ISDIR(st.st_mode)) {
            out.insert(rel + n + '/');
            listInto(root, rel + n + '/', out);
        } else {
            out.insert(rel + n);
        }
    }
    ::closedir(d);
}

std::set<std::string> listing(const std::string& root)
{
    std::set<std::string> out;
    listInto(root, "", out);
    return out;
}

// A tree of old names: a Latin-1 folder holding a Latin-1 folder and file, a name with a byte the
// code page leaves undefined, a name whose mended form is taken, and names that are fine.
struct OldTree {
    QTemporaryDir dir;
    std::string root = dir.path().toStdString() + '/';
    OldTree()
    {
        for (const char* d : {"Fotos a\xF1o",
                 "Fotos a\xF1o/d\xED"
                 "a",
                 "bien"})
            ::mkdir((root + d).c_str(), 0755);
        for (const char* f : {"Fotos a\xF1o/d\xED"
                              "a/caf\xE9.jpg",
                 "Fotos a\xF1o/ni\xF1o.jpg", "mal\x81.jpg", "Se\xF1or.jpg", "Se\xC3\xB1or.jpg",
                 "bien/ya_utf8_\xC3\xB1.jpg", "ok.jpg"}) {
            const int fd = ::open((root + f).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            EXPECT_GE(fd, 0) << f;
            EXPECT_EQ(::write(fd, f, 1), 1);
            ::close(fd);
        }
    }
    // Qt cannot remove a name that is not UTF-8 (it decodes it first), so the tree goes by its bytes.
    ~OldTree() { std::filesystem::remove_all(root); }
    QString qroot() const { return dir.path() + '/'; }
};

const std::set<std::string> kMended {"Fotos a\xC3\xB1o/",
    "Fotos a\xC3\xB1o/d\xC3\xAD"
    "a/",
    "Fotos a\xC3\xB1o/d\xC3\xAD"
    "a/caf\xC3\xA9.jpg",
    "Fotos a\xC3\xB1o/ni\xC3\xB1o.jpg", "mal\x81.jpg", "Se\xF1or.jpg", "Se\xC3\xB1or.jpg", "bien/",
    "bien/ya_utf8_\xC3\xB1.jpg", "ok.jpg"};

} // namespace

TEST(NameRepair, PlansDeepestFirstSkippingUndefinedBytesAndTakenNames)
{
    OldTree t;
    const NameRepairPlan plan = planNameRepair(t.qroot());
    std::vector<std::pair<std::string, std::string>> renames;
    for (const NameRepairItem& i : plan.renames)
        renames.push_back({i.path.substr(t.root.size()), i.newPath.substr(t.root.size())});
    // Each path as the rename finds it: under its folders' old names, the folders after their entries.
    const auto pos = [&](const std::string& from) {
        for (size_t k = 0; k < renames.size(); ++k)
            if (renames[k].first == from)
                return int(k);
        return -1;
    };
    ASSERT_EQ(renames.size(), 4u);
    EXPECT_EQ(renames[size_t(pos("Fotos a\xF1o/d\xED"
                                 "a/caf\xE9.jpg"))]
                  .second,
        "Fotos a\xF1o/d\xED"
        "a/caf\xC3\xA9.jpg");
    EXPECT_EQ(renames[size_t(pos("Fotos a\xF1o"))].second, "Fotos a\xC3\xB1o");
    EXPECT_LT(pos("Fotos a\xF1o/d\xED"
                  "a/caf\xE9.jpg"),
        pos("Fotos a\xF1o/d\xED"
            "a"));
    EXPECT_LT(pos("Fotos a\xF1o/d\xED"
                  "a"),
        pos("Fotos a\xF1o"));
    EXPECT_LT(pos("Fotos a\xF1o/ni\xF1o.jpg"), pos("Fotos a\xF1o"));
    EXPECT_EQ(plan.undefinedByte, std::vector<std::string> {t.root + "mal\x81.jpg"});
    EXPECT_EQ(plan.taken, std::vector<std::string> {t.root + "Se\xF1or.jpg"});
    const QStringList lines = nameRepairLines(plan);
    EXPECT_TRUE(lines.contains(t.qroot() + "Fotos a\\xF1o  ->  Fotos año")) << lines.join('\n').toStdString();
    EXPECT_TRUE(
        lines.contains("no se cambia: " + t.qroot() + "mal\\x81.jpg (un byte que Windows-1252 no define)"));
}

TEST(NameRepair, CliDryRunThenApplyThenUndoTakingThePlaceOfTheLastCorrection)
{
    OldTree t;
    const std::set<std::string> before = listing(t.root);
    // A catalogue, and a date correction before the mending: the mending's undo takes its place.
    ASSERT_EQ(cli({"escanear", t.qroot(), t.qroot() + "Lumetra.dat"}).status, 1); // names left out
    ASSERT_EQ(cli({"corregir", "--raiz", t.qroot(), "--fecha", "15/03/2008", "--solo-fecha", "--aplicar",
                      t.qroot() + "ok.jpg"})
                  .status,
        0);

    const CliRun dry = cli({"nombres", t.qroot()});
    EXPECT_EQ(dry.status, 1); // two names are left as they are
    EXPECT_TRUE(dry.lines.contains(t.qroot() + "Fotos a\\xF1o\tFotos año"))
        << dry.lines.join('\n').toStdString();
    EXPECT_TRUE(dry.lines.contains("omitido " + t.qroot() + "Se\\xF1or.jpg\tel nombre nuevo ya existe"));
    EXPECT_EQ(listing(t.root), before);

    const CliRun run = cli({"nombres", t.qroot(), "--aplicar"});
    EXPECT_EQ(run.status, 1) << run.err.toStdString();
    EXPECT_TRUE(run.lines.contains("ok " + t.qroot() + "Fotos año")) << run.lines.join('\n').toStdString();
    EXPECT_EQ(listing(t.root), kMended);
    // The catalogue was walked again: the mended names are listed.
    const CliRun listed = cli({"filtrar", t.qroot(), "--texto", "caf"});
    ASSERT_EQ(listed.lines.size(), 3) << listed.err.toStdString(); // one record: path, date, size
    EXPECT_EQ(listed.lines[0].trimmed(), t.qroot() + "Fotos año/día/café.jpg");

    const CliRun undo = cli({"deshacer", t.qroot()});
    EXPECT_EQ(undo.status, 0) << undo.err.toStdString();
    EXPECT_EQ(listing(t.root), before);
    EXPECT_EQ(cli({"filtrar", t.qroot(), "--texto", "caf"}).lines, QStringList {});
    // One level: the date correction before it is no longer the one to undo.
    EXPECT_EQ(cli({"deshacer", t.qroot()}).status, 2);
}

// Killed at every step of the mending: the tree is never worse than a mix of old and new names, the
// next deshacer puts every name back, and the next nombres --aplicar finishes the mending instead.
TEST(NameRepair, KilledAtEachStepThenUndoneOrFinished)
{
    int kills = 0, recovered = 0;
    for (const char* point : {"fechas-diario", "fechas-diario-sellado", "fechas-antes-archivo",
             "fechas-hora-puesta", "fechas-renombrado", "fechas-antes-catalogo", "fechas-antes-marca"}) {
        for (int n = 1; n <= 4; ++n) {
            const QString at = QStringLiteral("LUMETRA_KILL_AT=%1:%2").arg(point).arg(n);
            SCOPED_TRACE(at.toStdString());
            for (const bool undo : {true, false}) {
                OldTree t;
                const std::set<std::string> before = listing(t.root);
                const CliRun killed = cli({"nombres", t.qroot(), "--aplicar"}, {at});
                if (killed.status != -1) {
                    EXPECT_EQ(listing(t.root), kMended); // the point is not reached this often
                    n = 5;
                    break;
                }
                ++kills;
                if (undo) {
                    // No catalogue here: the journal alone drives the undo.
                    ASSERT_EQ(cli({"escanear", t.qroot(), t.qroot() + "Lumetra.dat"}).status, 1);
                    const CliRun back = cli({"deshacer", t.qroot()});
                    EXPECT_NE(back.status, -1);
                    EXPECT_EQ(listing(t.root), before) << back.err.toStdString();
                    EXPECT_FALSE(back.err.contains(QStringLiteral("fechas"))) << back.err.toStdString();
                } else {
                    const CliRun again = cli({"nombres", t.qroot(), "--aplicar"});
                    EXPECT_EQ(again.status, 1) << again.err.toStdString();
                    EXPECT_EQ(listing(t.root), kMended) << again.err.toStdString();
                    // What the recovery says names the mending the user ran, not a date correction.
                    EXPECT_FALSE(again.err.contains(QStringLiteral("fechas"))) << again.err.toStdString();
                    recovered += again.err.contains(QStringLiteral("cambio de los nombres que no son UTF-8"));
                }
            }
        }
    }
    EXPECT_GE(kills, 2 * 7);
    EXPECT_GT(recovered, 0);
}
