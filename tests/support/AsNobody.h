// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs a piece of a test as the unprivileged user "nobody" in a child process, so that permission bits
// bite even when the tests run as root. Supplementary groups are dropped too: root's group 0 would
// otherwise still open what its group may.

#include <functional>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lumetra::test {

enum class IfNotRoot {
    Fail, // the child cannot become "nobody": -1
    RunAsSelf, // an unprivileged run is unprivileged already
};

// f's result (0..127), or -1 when the child could not run it.
inline int asNobody(const std::function<int()>& f, IfNotRoot ifNotRoot = IfNotRoot::Fail)
{
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        const bool drop = ::geteuid() == 0 || ifNotRoot == IfNotRoot::Fail;
        if (drop && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(255);
        ::_exit(f() & 0x7f);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) == 255)
        return -1;
    return WEXITSTATUS(status);
}

} // namespace lumetra::test
