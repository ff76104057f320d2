// SPDX-License-Identifier: GPL-3.0-or-later
// A temporary folder for one test run, set as TMPDIR so that every QTemporaryDir of the run is made
// inside it, and removed by its bytes at the end. Tests make names that are not UTF-8 on purpose,
// and Qt cannot remove those (it decodes a name before it deletes it): without this each run left
// its trees behind in the system's temporary folder.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <system_error>

namespace lumetra::test {

class RunFolder {
public:
    explicit RunFolder(const char* program)
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + '/';
        pattern += std::filesystem::path(program).filename().string() + "-run-XXXXXX";
        // As open as the system's own temporary folder: some tests drop to another user.
        if (::mkdtemp(pattern.data()) && ::chmod(pattern.c_str(), 01777) == 0) {
            m_path = pattern;
            ::setenv("TMPDIR", m_path.c_str(), 1);
        }
    }
    ~RunFolder()
    {
        if (!m_path.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_path, ignored);
        }
    }
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

private:
    std::string m_path;
};

} // namespace lumetra::test
