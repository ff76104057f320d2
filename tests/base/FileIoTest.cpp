// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/FileIo.h"
#include "support/SmallTmpfs.h"

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace lumetra;

namespace {

// Checks fileio on real files and devices: opening, whole and partial reads, atomic replacement
// and plain writes, with failures told apart by the errnum in the result. Test files are laid down
// by put, itself built on replaceAtomically, either in a folder that lasts as long as its TempDir
// or on a small tmpfs. Running out of space is provoked on that tmpfs and on /dev/full, and those
// tests skip where the machine does not offer them.
struct TempDir {
    std::string path;
    TempDir()
    {
        std::string t = "/tmp/lumetra-base-XXXXXX";
        path = ::mkdtemp(t.data());
    }
    ~TempDir() { (void)!::system(("rm -rf '" + path + "'").c_str()); }
};

// NoSync because these files need not outlive a crash. A failed ASSERT returns from this helper
// alone; the calling test is marked as failed but goes on.
void put(const std::string& path, const std::string& text)
{
    ASSERT_TRUE(fileio::replaceAtomically(path, text, {.durability = fileio::Durability::NoSync}).ok());
}

} // namespace

TEST(FileIo, OpenRegularRefusesWhatIsNotARegularFileWithoutBlocking)
{
    TempDir d;
    put(d.path + "/plain", "x");
    // Nobody ever opens this FIFO for writing, so a plain blocking open for reading would hang the
    // test instead of giving EINVAL.
    ASSERT_EQ(::mkfifo((d.path + "/fifo").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("plain", (d.path + "/link").c_str()), 0);
    struct Case {
        std::string name;
        fileio::Links links;
        int errnum; // 0: opens
    } cases[] = {
        {"plain", fileio::Links::Refuse, 0},
        {"fifo", fileio::Links::Follow, EINVAL},
        {"link", fileio::Links::Follow, 0},
        {"link", fileio::Links::Refuse, ELOOP},
        {".", fileio::Links::Follow, EISDIR},
        {"missing", fileio::Links::Follow, ENOENT},
    };
    for (const Case& c : cases) {
        auto fd = fileio::openRegular(d.path + "/" + c.name, c.links);
        EXPECT_EQ(fd.ok() ? 0 : fd.error().errnum, c.errnum) << c.name;
    }
    // This device never reaches an end, so a whole-file read has to refuse it by its type before
    // reading.
    auto dev = fileio::readFile("/dev/zero");
    ASSERT_FALSE(dev.ok());
    EXPECT_EQ(dev.error().errnum, EINVAL);
}

TEST(FileIo, ReadsWholeFilesAndRangesPastEveryChunkSize)
{
    TempDir d;
    std::string big(300000, '\0');
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = char(i * 7);
    put(d.path + "/big", big);
    auto all = fileio::readFile(d.path + "/big");
    ASSERT_TRUE(all.ok());
    EXPECT_EQ(*all, big);

    auto fd = fileio::openRegular(d.path + "/big");
    ASSERT_TRUE(fd.ok());
    std::string part(1000, '?');
    // Asks for 1000 bytes from offset 299600 of 300000, so only 400 are there to be read.
    auto got = fileio::preadAll(fd->get(), part.data(), part.size(), off_t(big.size() - 400), "big");
    ASSERT_TRUE(got.ok());
    EXPECT_EQ(*got, 400u); // the end of the file, not an error
    EXPECT_EQ(part.substr(0, 400), big.substr(big.size() - 400));
}

TEST(FileIo, ReplaceKeepsTheOldFileWhenTheDiskIsFull)
{
    test::SmallTmpfs fs(1 << 20);
    if (!fs.valid())
        GTEST_SKIP() << "cannot mount a tmpfs here";
    const std::string target = fs.path() + "/Lumetra.ini";
    put(target, "[GENERAL]\nANCHO=5000\n");
    ::chmod(target.c_str(), 0640);
    fs.fill(8192);
    const std::string large(100000, 'x');
    auto r = fileio::replaceAtomically(target, large);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().errnum, ENOSPC);
    // The failed replacement must leave the earlier text whole, which holds only if the new
    // content never goes straight into the target.
    EXPECT_EQ(*fileio::readFile(target), "[GENERAL]\nANCHO=5000\n");

    fs.unfill();
    ASSERT_TRUE(fileio::replaceAtomically(target, large).ok());
    EXPECT_EQ(*fileio::readFile(target), large);
    struct stat st;
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // Putting a new file in the old one's place would bring its own mode, so the 0640 set above
    // has to be carried over.
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "the file keeps its permissions";
    // Nothing but the target is left in the folder.
    EXPECT_EQ(::system(("test $(ls -A '" + fs.path() + "' | wc -l) -eq 1").c_str()), 0);
}

TEST(FileIo, WriteAllReportsAShortWriteToAFullDevice)
{
    // Every write to this device fails with ENOSPC, so no disk has to be filled.
    const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        GTEST_SKIP() << "no /dev/full";
    auto r = fileio::writeAll(fd, std::string(10, 'a'), "/dev/full");
    ::close(fd);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().errnum, ENOSPC);
    // A descriptor carries no name, so the path in the error is the one passed to writeAll.
    EXPECT_EQ(r.error().path, "/dev/full");
    EXPECT_FALSE(r.error().description().empty());
}
