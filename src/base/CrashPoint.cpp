// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/CrashPoint.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace lumetra {

namespace {

// Whether the variable names this point and it is reached for the n-th time now.
bool fAlcanzado(const char* variable, const char* name, std::atomic<long>& reached)
{
    // Read each time, not cached: a test sets it in a forked child of a process that already ran here.
    const char* env = std::getenv(variable);
    if (!env || !*env)
        return false;
    const char* colon = std::strchr(env, ':');
    const std::size_t length = colon ? std::size_t(colon - env) : std::strlen(env);
    if (std::strlen(name) != length || std::strncmp(env, name, length) != 0)
        return false;
    return ++reached == (colon ? std::strtol(colon + 1, nullptr, 10) : 1);
}

} // namespace

void crashPoint(const char* name)
{
    static std::atomic<long> killReached {0};
    static std::atomic<long> stopReached {0};
    if (fAlcanzado("LUMETRA_KILL_AT", name, killReached))
        ::raise(SIGKILL);
    if (fAlcanzado("LUMETRA_STOP_AT", name, stopReached))
        ::raise(SIGSTOP);
}

} // namespace lumetra
