#include "AtomicFile.h"
#include "FileIo.h"
#include "SmallTmpfs.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace lumetra;

namespace {

std::string makeDir()
{
    std::string t = "/tmp/lumetra-atomic-XXXXXX";
    return ::mkdtemp(t.data());
}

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
        ASSERT_TRUE(fileio::replaceAtomically(job.target, "old catalogue").ok());
        const int kills = test::killAtEachStep(point, writeInPieces, &job, expectOldOrNew, &job);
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
    EXPECT_EQ(entries(dir), 0);
    (void)!::system(("rm -rf '" + dir + "'").c_str());
}
