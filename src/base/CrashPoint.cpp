// SPDX-License-Identifier: GPL-3.0-or-later
#include "CrashPoint.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace lumetra {

void crashPoint(const char* name)
{
    // Read each time, not cached: a test sets it in a forked child of a process that already ran here.
    const char* env = std::getenv("LUMETRA_KILL_AT");
    if (!env || !*env)
        return;
    const char* colon = std::strchr(env, ':');
    const std::size_t length = colon ? std::size_t(colon - env) : std::strlen(env);
    if (std::strlen(name) != length || std::strncmp(env, name, length) != 0)
        return;
    static std::atomic<long> reached {0};
    if (++reached >= (colon ? std::strtol(colon + 1, nullptr, 10) : 1))
        ::raise(SIGKILL);
}

} // namespace lumetra
