// SPDX-License-Identifier: GPL-3.0-or-later
// A name that is not UTF-8 beside the file whose name only looks like it: X\xFF.JPG beside
// X\xEF\xBF\xBD.JPG (U+FFFD). Every subcommand that takes a file or a folder refuses the first one
// and never touches the second.
#include "RunProgram.h"

#include <algorithm>
#include <cstdlib>
#include <ftw.h>
#include <gtest/gtest.h>
#include <map>
#include <tuple>

using lumetra::test::readAll;
using lumetra::test::runProgram;
using lumetra::test::RunResult;

namespace {

const std::string kBad = "X\xFF.JPG";
const std::string kTwin = "X\xEF\xBF\xBD.JPG";

void write(const std::string& path, const std::string& bytes, time_t mtime)
{
    std::ofstream(path, std::ios::binary) << bytes;
    const timespec times[2] = {{mtime, 0}, {mtime, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// Every photo and folder under a folder: its name, and for a photo its time and bytes. The program's
// own files (the catalogue, the journal) are not what is at stake here.
using Snapshot = std::map<std::string, std::tuple<bool, long, std::string>>;
Snapshot* g_snapshot = nullptr;

Snapshot snapshot(const std::string& folder)
{
    Snapshot s;
    g_snapshot = &s;
    ::nftw(
        folder.c_str(),
        [](const char* path, const struct stat* st, int, FTW*) {
            const bool file = S_ISREG(st->st_mode);
            if (std::string_view(path).find("/Lumetra.") != std::string_view::npos)
                return 0;
            if (!file)
                (*g_snapshot)[path] = {file, 0, {}};
            else
                (*g_snapshot)[path] = {file, long(st->st_mtim.tv_sec), readAll(path)};
            return 0;
        },
        16, FTW_PHYS);
    return s;
}

// Files anywhere under a folder (the Baúl, the thumbnail cache).
int filesUnder(const std::string& folder)
{
    int n = 0;
    for (const auto& [path, entry] : snapshot(folder))
        n += std::get<0>(entry) ? 1 : 0;
    return n;
}

class CliNames : public ::testing::Test {
protected:
    void SetUp() override
    {
        char templ[] = "/tmp/lumetra-names-XXXXXX";
        ASSERT_NE(::mkdtemp(templ), nullptr);
        base = templ;
        for (const char* d : {"/R", "/tmp", "/cache", "/run", "/R\xFF", "/R\xEF\xBF\xBD"})
            ASSERT_EQ(::mkdir((base + d).c_str(), 0700), 0);
        write(base + "/R/" + kBad, "bad", 978350400); // 2001
        write(base + "/R/" + kTwin, "twin", 1115280000); // 2005
        write(badRoot() + "/X.JPG", "bad root", 978350400);
        write(twinRoot() + "/X.JPG", "twin root", 1115280000);
        // The catalogues list the twins, whose names are UTF-8; the other names are left out.
        ASSERT_EQ(cli({"escanear", base + "/R", base + "/R/Lumetra.dat"}).status, 1);
        ASSERT_EQ(cli({"escanear", twinRoot(), twinRoot() + "/Lumetra.dat"}).status, 0);
    }
    void TearDown() override { runProgram("/bin/rm", {"-rf", base}, "/tmp"); }

    std::string badRoot() const { return base + "/R\xFF"; }
    std::string twinRoot() const { return base + "/R\xEF\xBF\xBD"; }

    RunResult cli(const std::vector<std::string>& args, const std::string& folder = {})
    {
        return runProgram(LUMETRA_CLI, args, base + "/tmp", folder,
            {"TMPDIR=" + base + "/tmp", "XDG_CACHE_HOME=" + base + "/cache", "TZ=Europe/Madrid",
                "QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + base + "/run", "LC_ALL=C.UTF-8"});
    }

    std::string base;
};

TEST_F(CliNames, ANameThatIsNotUtf8IsRefusedAndTheFileThatLooksLikeItIsNeverTouched)
{
    // A correction of the twin root, made with its own name, for deshacer to keep.
    ASSERT_EQ(cli({"corregir", "--raiz", twinRoot(), "--fecha", "01/02/2003", "--solo-fecha", "--aplicar",
                      twinRoot() + "/X.JPG"})
                  .status,
        0);
    const std::string bad = base + "/R/" + kBad;
    const std::string fecha = "15/07/2009";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string folder = {}; // the current folder, when not the test's
    };
    const Case cases[] = {
        {{"corregir", "--raiz", base + "/R", "--fecha", fecha, "--aplicar", bad}, 1},
        {{"corregir", "--raiz", base + "/R", "--fecha", fecha, bad}, 1},
        {{"corregir", "--raiz", base + "/R", "--desde", "nombre", "--aplicar", bad}, 1},
        {{"baul", bad}, 1},
        {{"fechas", bad}, 1},
        {{"exif", "--json", bad}, 1},
        {{"miniaturas", bad}, 1},
        // Roots, and an output, named with the other bytes.
        {{"escanear", badRoot()}, 2},
        {{"escanear", twinRoot(), badRoot() + "/Lumetra.dat"}, 2},
        {{"conflictos", badRoot()}, 2},
        {{"filtrar", badRoot()}, 2},
        {{"miniaturas", badRoot()}, 2},
        {{"corregir", "--raiz", badRoot(), "--fecha", fecha, "--aplicar", twinRoot() + "/X.JPG"}, 2},
        {{"deshacer", badRoot()}, 2},
        // Relative names hang from a current folder whose own name is not UTF-8.
        {{"corregir", "--raiz", twinRoot(), "--fecha", fecha, "--aplicar", "X.JPG"}, 1, badRoot()},
        {{"baul", "X.JPG"}, 1, badRoot()},
        {{"miniaturas", "X.JPG"}, 1, badRoot()},
    };
    const auto trees = [this] {
        return std::make_tuple(snapshot(base + "/R"), snapshot(badRoot()), snapshot(twinRoot()));
    };
    const auto before = trees();
    for (const Case& c : cases) {
        std::string what;
        for (const std::string& a : c.args)
            what += a + ' ';
        SCOPED_TRACE(what + (c.folder.empty() ? "" : "(in the folder of the other bytes)"));
        const RunResult r = cli(c.args, c.folder);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out, "");
        // One message, one line, that says why and names what was given.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.err.rfind("lumetra-cli: ", 0), 0u) << r.err;
        if (c.folder.empty()) {
            EXPECT_TRUE(r.err.find("\\xFF") != std::string::npos) << r.err;
            EXPECT_TRUE(r.err.find(": el nombre no es UTF-8 válido") != std::string::npos) << r.err;
        } else {
            EXPECT_TRUE(r.err.find("X.JPG: la carpeta actual no tiene un nombre UTF-8") != std::string::npos)
                << r.err;
        }
        EXPECT_TRUE(trees() == before);
        EXPECT_EQ(filesUnder(base + "/cache"), 0);
        EXPECT_EQ(filesUnder(base + "/tmp"), 2); // the Baúl holds nothing: only .out and .err
    }
}

// The bytes given are the bytes used: where a command can carry the name exactly (the EXIF text
// report) it reads that file, not its look-alike.
TEST_F(CliNames, TheExifReportReadsTheFileOfTheBytesGiven)
{
    const RunResult missing = cli({"exif", base + "/R/X\xFF\xFF.JPG"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "lumetra-cli: " + base + "/R/X\\xFF\\xFF.JPG: File does not exist\n");
    EXPECT_EQ(cli({"exif", base + "/R/" + kBad}).status, 0);
}

} // namespace
