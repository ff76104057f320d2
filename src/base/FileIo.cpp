// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/FileIo.h"

#include "base/AtomicFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumetra::fileio {

Result<UniqueFd> openRegular(const std::string& path, Links links, int extraFlags, struct stat* statOut)
{
    int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | extraFlags;
    if (links == Links::Refuse)
        flags |= O_NOFOLLOW;
    UniqueFd fd(::open(path.c_str(), flags));
    if (!fd.valid())
        return lastError("open", path);
    struct stat st;
    if (::fstat(fd.get(), &st) != 0)
        return lastError("fstat", path);
    if (!S_ISREG(st.st_mode))
        return SysError {S_ISDIR(st.st_mode) ? EISDIR : EINVAL, "open", path};
    // O_NONBLOCK stays set: Linux ignores it for reads and writes of regular files, and clearing it
    // would cost two more system calls on every photo the EXIF reader opens.
    if (statOut)
        *statOut = st;
    return fd;
}

Result<std::string> readAll(int fd, const std::string& pathForErrors)
{
    // Straight into a string sized from fstat: one copy, one read for a whole catalogue. The size is
    // only a hint (the file may change while it is read): when the string is full, a small probe
    // tells the end of the file from more data, so a full string is never grown just to see EOF.
    std::string out;
    struct stat st;
    if (::fstat(fd, &st) == 0 && st.st_size > 0)
        out.resize(std::size_t(st.st_size));
    std::size_t used = 0;
    char probe[65536];
    for (;;) {
        const bool full = used == out.size();
        const ssize_t n
            = full ? ::read(fd, probe, sizeof probe) : ::read(fd, out.data() + used, out.size() - used);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return lastError("read", pathForErrors);
        if (n == 0) {
            out.resize(used);
            return out;
        }
        if (full)
            out.append(probe, std::size_t(n));
        used += std::size_t(n);
    }
}

Result<std::string> readFile(const std::string& path, Links links)
{
    auto fd = openRegular(path, links);
    if (!fd)
        return fd.error();
    return readAll(fd->get(), path);
}

Result<std::size_t> preadAll(int fd, void* buffer, std::size_t n, off_t off, const std::string& pathForErrors)
{
    auto* p = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < n) {
        const ssize_t got = ::pread(fd, p + done, n - done, off + off_t(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return lastError("read", pathForErrors);
        if (got == 0)
            break;
        done += std::size_t(got);
    }
    return done;
}

namespace {

// Writes n bytes through put(bytes, count, offset into the data), retrying an interrupted call and
// taking a call that writes nothing for a full disk.
template<typename Put>
Status writeEvery(const void* data, std::size_t n, const std::string& pathForErrors, Put&& put)
{
    const auto* p = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < n) {
        const ssize_t w = put(p + done, n - done, done);
        if (w < 0 && errno == EINTR)
            continue;
        if (w < 0)
            return lastError("write", pathForErrors);
        if (w == 0)
            return SysError {ENOSPC, "write", pathForErrors};
        done += std::size_t(w);
    }
    return {};
}

} // namespace

Status writeAll(int fd, const void* data, std::size_t n, const std::string& pathForErrors)
{
    return writeEvery(data, n, pathForErrors,
        [fd](const char* p, std::size_t k, std::size_t) { return ::write(fd, p, k); });
}

Status pwriteAll(int fd, const void* data, std::size_t n, off_t off, const std::string& pathForErrors)
{
    return writeEvery(data, n, pathForErrors, [fd, off](const char* p, std::size_t k, std::size_t done) {
        return ::pwrite(fd, p, k, off + off_t(done));
    });
}

std::string folderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

Status syncFolder(const std::string& folder)
{
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid())
        return lastError("open", folder);
    // Some file systems cannot sync a folder (EINVAL); the rename itself has happened.
    if (::fsync(fd.get()) != 0 && errno != EINVAL)
        return lastError("fsync", folder);
    return {};
}

Status replaceAtomically(const std::string& path, std::string_view data, const ReplaceOptions& options)
{
    mode_t mode = options.mode;
    struct stat st;
    if (options.keepMode && ::stat(path.c_str(), &st) == 0)
        mode = st.st_mode & 07777;
    auto file = AtomicFile::create(path, options.tempPrefix, mode, options.durability);
    if (!file)
        return file.error();
    if (auto w = file->write(data); !w)
        return w;
    return file->commit();
}

} // namespace lumetra::fileio
