// SPDX-License-Identifier: GPL-3.0-or-later
// lumetra-cli on a tree mounted read-only: it reads the root's catalogue from the user's cache (which
// starts as the one the tree carries), and a correction is refused once, as a whole.
#include "RunProgram.h"
#include "support/SmallTmpfs.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>

using lumetra::test::SmallTmpfs;
using namespace lumetra::test;

// The test fills a small tmpfs with two photos and their catalogue, remounts it read-only and runs
// the program on it twice: a date filter, which has to work, and a correction, which has to fail.
// Both runs share a cache folder under /tmp, outside the read-only mount.
TEST(CliReadOnlyTree, ReadsTheCachedCatalogueAndRefusesACorrectionOnce)
{
    SmallTmpfs fs(1 << 20);
    if (!fs.valid())
        GTEST_SKIP() << "no tmpfs to mount";
    const std::string raiz = fs.path() + "/";
    for (const char* nombre : {"a.jpg", "b.jpg"})
        std::ofstream(raiz + nombre) << "x";
    // A record is three CRLF lines: path, date and size. Binary mode writes them as they are, and
    // this has to happen before the remount below.
    std::ofstream(raiz + "Lumetra.dat", std::ios::binary)
        << raiz << "a.jpg\r\n2009/07/15 18:30:00\r\n 1 \r\n"
        << raiz << "b.jpg\r\n2010/07/15 18:30:00\r\n 1 \r\n";
    ASSERT_TRUE(fs.remountReadOnly());

    char scratchName[] = "/tmp/lumetra-cli-ro-XXXXXX";
    ASSERT_NE(::mkdtemp(scratchName), nullptr);
    const std::string scratch = scratchName;
    // A cache folder of its own keeps the runs away from the cache of whoever runs the tests, and
    // gives them a writable place.
    const std::vector<std::string> env {"XDG_CACHE_HOME=" + scratch + "/cache"};

    const RunResult f = runProgram(LUMETRA_CLI, {"filtrar", raiz, "--desde", "010100"}, scratch, {}, env);
    EXPECT_EQ(f.status, 0) << f.err;
    // Position 0 means the output opens with a.jpg, the first record.
    EXPECT_EQ(f.out.find(raiz + "a.jpg"), 0u) << f.out;
    EXPECT_NE(f.out.find(raiz + "b.jpg"), std::string::npos) << f.out;

    const RunResult c = runProgram(LUMETRA_CLI,
        {"corregir", "--raiz", raiz, "--fecha", "01/01/2011", "--aplicar", raiz + "a.jpg", raiz + "b.jpg"},
        scratch, {}, env);
    EXPECT_EQ(c.status, 2);
    // One newline for two files: the refusal is about the root, not repeated per photo.
    EXPECT_EQ(std::count(c.err.begin(), c.err.end(), '\n'), 1) << c.err;
    EXPECT_NE(c.err.find("No se puede escribir en la carpeta raíz"), std::string::npos) << c.err;
    EXPECT_EQ(c.out, "");
    std::system(("rm -rf '" + scratch + "'").c_str());
}
