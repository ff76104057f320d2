// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A tmpfs of a given size mounted on a fresh folder for one test, to see what the program does when
// the disk fills. Mounting needs root (CI runs as root) or a user namespace; when neither is there,
// valid() is false and the test skips.

#include <cstddef>
#include <string>

namespace lumetra::test {

class SmallTmpfs {
public:
    explicit SmallTmpfs(std::size_t bytes);
    ~SmallTmpfs();
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    bool valid() const { return m_mounted; }
    const std::string& path() const { return m_path; }
    // Fills the file system until fewer than leaveFree bytes are free (a file named ".fill").
    void fill(std::size_t leaveFree = 0);
    // Frees what fill() took.
    void unfill();
    // Makes the file system read-only (as a DVD or a read-only share is); false when it could not.
    bool remountReadOnly();

private:
    std::string m_path;
    bool m_mounted = false;
};

// Runs fn in a forked child with LUMETRA_KILL_AT=point:n for n = 1, 2, ... until the child exits on
// its own, calling check(n, killed) after each child; returns how many times the child was killed.
// fn's return value is the child's exit status.
int killAtEachStep(const char* point, int (*fn)(void*), void* arg, void (*check)(int n, bool killed, void*),
    void* checkArg, int maxSteps = 1000);

} // namespace lumetra::test
