// SPDX-License-Identifier: GPL-3.0-or-later
#include "SmallTmpfs.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lumetra::test {

// Gives a test a small file system to fill, and a way to kill a process at successive steps. The
// constructor makes a folder and mounts a tmpfs on it, and the destructor undoes both.
// killAtEachStep is independent of the class and works through forked children.
SmallTmpfs::SmallTmpfs(std::size_t bytes)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/lumetra-tmpfs-XXXXXX";
    if (!::mkdtemp(templ.data()))
        return;
    // Stored before mounting, so the destructor removes the folder even when the mount fails.
    m_path = templ;
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    m_mounted = ::mount("tmpfs", m_path.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

SmallTmpfs::~SmallTmpfs()
{
    // Detaching works even while files are still open there, and must come before rmdir.
    if (m_mounted)
        ::umount2(m_path.c_str(), MNT_DETACH);
    if (!m_path.empty())
        ::rmdir(m_path.c_str());
}

bool SmallTmpfs::remountReadOnly()
{
    return m_mounted && ::mount("tmpfs", m_path.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

void SmallTmpfs::fill(std::size_t leaveFree)
{
    const std::string fillPath = m_path + "/.fill";
    const int fd = ::open(fillPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    static const char block[4096] = {};
    for (;;) {
        struct statvfs vfs;
        if (::statvfs(m_path.c_str(), &vfs) != 0)
            break;
        // Asked again before each write, because tmpfs takes whole pages, not just the bytes
        // written.
        const std::size_t free = std::size_t(vfs.f_bavail) * vfs.f_frsize;
        if (free <= leaveFree)
            break;
        const std::size_t n = std::min(sizeof block, free - leaveFree);
        if (::write(fd, block, n) <= 0)
            break;
    }
    ::close(fd);
}

void SmallTmpfs::unfill()
{
    ::unlink((m_path + "/.fill").c_str());
}

int killAtEachStep(const char* point, int (*fn)(void*), void* arg, void (*check)(int, bool, void*),
    void* checkArg, int maxSteps)
{
    // If steps 1 to 3 are killed and the fourth child exits by itself, check runs four times and
    // the result is 3.
    int kills = 0;
    for (int n = 1; n <= maxSteps; ++n) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            const std::string value = std::string(point) + ':' + std::to_string(n);
            ::setenv("LUMETRA_KILL_AT", value.c_str(), 1);
            ::_exit(fn(arg));
        }
        int status = 0;
        // A signal can interrupt the wait; without the retry, status would stay 0 and look like a
        // normal exit.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
        const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        check(n, killed, checkArg);
        if (!killed)
            break;
        ++kills;
    }
    return kills;
}

} // namespace lumetra::test
