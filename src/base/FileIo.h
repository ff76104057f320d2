// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whole reads and writes on POSIX descriptors, with every count and error checked. Opens never block
// (a FIFO or a device at the path is refused, not waited on) and hand back regular files only.

#include "base/Result.h"
#include "base/UniqueFd.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>

namespace lumetra::fileio {

enum class Links { Follow, Refuse };

// Opens an existing regular file for reading: O_NONBLOCK so that a FIFO cannot hang the open, then
// fstat; anything but a regular file fails with EINVAL (EISDIR for a folder). With Links::Refuse a
// symbolic link at the last component fails with ELOOP. statOut, when given, receives the fstat of the
// open file, which spares the caller a second call for the size or the date.
Result<UniqueFd> openRegular(
    const std::string& path, Links links = Links::Follow, int extraFlags = 0, struct stat* statOut = nullptr);

// Reads from the current offset to the end of the file.
Result<std::string> readAll(int fd, const std::string& pathForErrors);
// openRegular + readAll.
Result<std::string> readFile(const std::string& path, Links links = Links::Follow);

// Reads up to n bytes at off, retrying short reads; the count is smaller than n only at the end of the
// file.
Result<std::size_t> preadAll(
    int fd, void* buffer, std::size_t n, off_t off, const std::string& pathForErrors);

// Writes every byte or fails; a short count from a full disk is an error (ENOSPC).
Status writeAll(int fd, const void* data, std::size_t n, const std::string& pathForErrors);
inline Status writeAll(int fd, std::string_view data, const std::string& pathForErrors)
{
    return writeAll(fd, data.data(), data.size(), pathForErrors);
}

// The same at an offset (pwrite), which leaves the descriptor's position alone.
Status pwriteAll(int fd, const void* data, std::size_t n, off_t off, const std::string& pathForErrors);

// Makes the folder's entries (a rename, a new file) durable.
Status syncFolder(const std::string& folder);

// The folder part of a path ("." for a bare name).
std::string folderOf(const std::string& path);

// Whether a write is flushed to the disk (fsync of the file and its folder) before it counts as done.
enum class Durability { Sync, NoSync };

struct ReplaceOptions {
    // Permission bits of a new file; an existing target's bits are kept when keepMode is set.
    mode_t mode = 0644;
    bool keepMode = true;
    Durability durability = Durability::Sync;
    // Prefix of the temporary name, in the target's folder.
    std::string tempPrefix = ".lumetra-";
};

// Writes data to a fresh temporary file beside path, checks every write, the flush and the close, and
// only then renames it over path. On any failure path is untouched and the temporary file is gone.
Status replaceAtomically(const std::string& path, std::string_view data, const ReplaceOptions& options = {});

} // namespace lumetra::fileio
