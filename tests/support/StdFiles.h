// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Files for the tests of the date layer alone, standard library and POSIX only: a temporary folder,
// bytes written whole, a modification time given as a local wall-clock reading, and Madrid time.

#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace lumetra::test {

// Madrid time has a summer-time gap and a repeated hour.
inline void useMadridTime()
{
    ::setenv("TZ", "Europe/Madrid", 1);
    ::tzset();
}

// A new folder under the system's temporary folder, removed with everything in it at the end; path
// is empty when it could not be made.
struct TempDir {
    std::string path;
    explicit TempDir(const char* prefix = "fechas")
    {
        std::string plantilla
            = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        path = ::mkdtemp(plantilla.data()) ? plantilla : std::string();
    }
    ~TempDir()
    {
        if (!path.empty())
            std::filesystem::remove_all(path);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
};

inline void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << bytes;
    f.close();
    ASSERT_TRUE(f) << path;
}

// local: any reading with year, month, day, hour, minute and second, taken in the local zone.
template<class Reading> void setLocalMtime(const std::string& path, const Reading& local)
{
    struct tm t { };
    t.tm_year = local.year - 1900;
    t.tm_mon = local.month - 1;
    t.tm_mday = local.day;
    t.tm_hour = local.hour;
    t.tm_min = local.minute;
    t.tm_sec = local.second;
    t.tm_isdst = -1;
    const timespec veces[2] = {{0, UTIME_OMIT}, {std::mktime(&t), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), veces, 0), 0) << path;
}

} // namespace lumetra::test
