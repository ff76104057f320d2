// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/AtomicFile.h"
#include "base/FileIo.h"
#include "support/SmallTmpfs.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace lumetra;

namespace {

// Runs AtomicFile and fileio::replaceAtomically against real folders in /tmp: writers killed at
// named points, a cleaner working in a second process, a writer dropped before its commit, and
// targets that are not regular files. Each test makes its own folder here, judges the outcome by
// the target's content and by what is left in the folder, and deletes the folder at the end. In
// the kill test one Job serves both the writer and the check run after it, so the two agree on the
// target and on the new content.
std::string makeDir()
{
    std::string t = "/tmp/lumetra-atomic-XXXXXX";
    return ::mkdtemp(t.data());
}

// Dot files count too, and must: the prefixes given to the temporary files begin with a dot, so a
// leftover shows up here.
int entries(const std::string& dir)
{
    int n = 0;
    DIR* d = ::opendir(dir.c_str());
    while (const dirent* e = ::readdir(d))
        n += std::string(e->d_name) != "." && std::string(e->d_name) != "..";
    ::closedir(d);
    return n;
}

struct Job {
    std::string target;
    std::string content;
};

int writeInPieces(void* arg)
{
    auto* job = static_cast<Job*>(arg);
    auto f = AtomicFile::create(job->target, ".lumetra-");
    if (!f)
        return 2;
    // Written 1000 bytes at a time so that a kill can fall with the content half written: 5500
    // bytes make six writes, the last of 500, since substr stops at the end.
    for (std::size_t i = 0; i < job->content.size(); i += 1000)
        if (!f->write(std::string_view(job->content).substr(i, 1000)))
            return 2;
    return f->commit() ? 0 : 2;
}

void expectOldOrNew(int n, bool killed, void* arg)
{
    auto* job = static_cast<Job*>(arg);
    auto now = fileio::readFile(job->target);
    ASSERT_TRUE(now.ok()) << "step " << n;
    EXPECT_TRUE(*now == "old catalogue" || *now == job->content) << "step " << n << " killed " << killed;
    // The old text is acceptable only after a kill; a writer that ran to its end must have put the
    // new content in place.
    if (!killed) {
        EXPECT_EQ(*now, job->content);
    }
    // What a killed writer left behind is removed by the next start, and only that.
    AtomicFile::removeStale(fileio::folderOf(job->target), ".lumetra-");
    EXPECT_EQ(entries(fileio::folderOf(job->target)), 1) << "step " << n;
}

} // namespace

TEST(AtomicFile, AKillAtAnyStepLeavesTheOldFileOrTheNewOneWhole)
{
    const std::string dir = makeDir();
    Job job {dir + "/Lumetra.dat", std::string(5500, 'n')};
    ASSERT_TRUE(fileio::replaceAtomically(job.target, "old catalogue").ok());
    for (const char* point :
        {"atomic-write", "atomic-before-sync", "atomic-before-rename", "atomic-after-rename"}) {
        // Each point starts again from the old text, because the point before it can have left the
        // new content in the target.
        ASSERT_TRUE(fileio::replaceAtomically(job.target, "old catalogue").ok());
        const int kills = test::killAtEachStep(point, writeInPieces, &job, expectOldOrNew, &job);
        // With no kill at all the checks would have passed without testing anything, so a point
        // that is never hit fails the test.
        EXPECT_GE(kills, 1) << point << " was never reached";
    }
    (void)!::system(("rm -rf '" + dir + "'").c_str());
}

TEST(AtomicFile, ACleanerLeavesALiveWritersFileAlone)
{
    const std::string dir = makeDir();
    auto f = AtomicFile::create(dir + "/Lumetra.dat", ".Lumetra.dat.");
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f->write("half").ok());
    const pid_t pid = ::fork();
    // The child must leave through _exit: returning from the test would destroy its copy of f, and
    // dropping an uncommitted AtomicFile removes the temporary file the parent is still writing.
    if (pid == 0) {
        // Another process, as a second instance would be: flock locks belong to open files.
        AtomicFile::removeStale(dir, ".Lumetra.dat.");
        ::_exit(0);
    }
    int status;
    ::waitpid(pid, &status, 0);
    EXPECT_EQ(::access(f->tempPath().c_str(), F_OK), 0);
    ASSERT_TRUE(f->commit().ok());
    EXPECT_EQ(*fileio::readFile(dir + "/Lumetra.dat"), "half");
    (void)!::system(("rm -rf '" + dir + "'").c_str());
}

TEST(AtomicFile, AnUncommittedFileLeavesNoTrace)
{
    const std::string dir = makeDir();
    {
        auto f = AtomicFile::create(dir + "/x", ".lumetra-");
        ASSERT_TRUE(f.ok());
        ASSERT_TRUE(f->write("abc").ok());
    }
    // The inner block has ended, so f is already destroyed: neither the temporary file nor an
    // empty x may remain.
    EXPECT_EQ(entries(dir), 0);
    (void)!::system(("rm -rf '" + dir + "'").c_str());
}

// A link, a folder or a FIFO under the target's name is the user's: the commit refuses to put a file
// in its place, and whatever a link points to is not touched either.
TEST(AtomicFile, WhatIsNotARegularFileIsNeverReplaced)
{
    const std::string dir = makeDir();
    ASSERT_TRUE(fileio::replaceAtomically(dir + "/theirs", "their catalogue").ok());
    struct Case {
        const char* name;
        int errnum;
        int (*make)(const std::string& path, const std::string& dir);
    };
    const Case cases[] = {
        {"link", EEXIST,
            [](const std::string& p, const std::string& d) {
                return ::symlink((d + "/theirs").c_str(), p.c_str());
            }},
        {"folder", EISDIR, [](const std::string& p, const std::string&) { return ::mkdir(p.c_str(), 0755); }},
        {"fifo", EEXIST, [](const std::string& p, const std::string&) { return ::mkfifo(p.c_str(), 0644); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = dir + "/" + c.name;
        ASSERT_EQ(c.make(target, dir), 0);
        const Status s = fileio::replaceAtomically(target, "ours");
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(s.error().errnum, c.errnum);
        struct stat st;
        // lstat looks at the name itself; stat would follow the link to the regular file behind
        // it, and the check below would fail.
        ASSERT_EQ(::lstat(target.c_str(), &st), 0);
        EXPECT_FALSE(S_ISREG(st.st_mode));
    }
    EXPECT_EQ(*fileio::readFile(dir + "/theirs"), "their catalogue");
    EXPECT_EQ(entries(dir), 4); // theirs and the three: no temporary file left
    (void)!::system(("rm -rf '" + dir + "'").c_str());
}
