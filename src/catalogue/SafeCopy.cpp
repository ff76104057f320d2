// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/SafeCopy.h"

#include "base/AtomicFile.h"
#include "base/CrashPoint.h"
#include "base/FileIo.h"
#include "base/LocalClock.h"
#include "base/UniqueFd.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace lumetra {

namespace {

// What copy_file_range is asked for at a time: a photo in one call, as cp asks (each call has a cost
// of its own), and a video in a few, each with its crash point.
constexpr std::size_t kChunk = std::size_t(32) << 20;
// The ordinary loop's buffer, and the unit of a content comparison.
constexpr std::size_t kBuffer = std::size_t(1) << 20;
// A folder holding this many files of one name is not a case worth trying further.
constexpr int kMaxNumbered = 9999;

std::string joinPath(const std::string& folder, const std::string& name)
{
    if (!folder.empty() && folder.back() == '/')
        return folder + name;
    return folder + '/' + name;
}

mode_t currentUmask()
{
    const mode_t m = ::umask(022);
    ::umask(m);
    return m;
}

// Errors on the temporary file are reported on the name the user asked for.
SysError onTarget(SysError error, const std::string& temp, const std::string& target)
{
    if (error.path.empty() || error.path == temp
        || error.path.find(std::string("/") + kTempPrefix) != std::string::npos)
        error.path = target;
    return error;
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The ordinary loop, for file systems or kernels where copy_file_range does not apply.
Status copyByReadWrite(
    int in, int out, off_t& offIn, off_t& offOut, const std::string& source, const std::string& target)
{
    std::unique_ptr<char[]> buffer(new char[kBuffer]);
    for (;;) {
        crashPoint("copy-data");
        auto got = fileio::preadAll(in, buffer.get(), kBuffer, offIn, source);
        if (!got)
            return got.error();
        if (*got == 0)
            return {};
        if (auto w = fileio::pwriteAll(out, buffer.get(), *got, offOut, target); !w)
            return w;
        offOut += off_t(*got);
        offIn += off_t(*got);
    }
}

Status copyData(int in, int out, const std::string& source, const std::string& target)
{
    off_t offIn = 0;
    off_t offOut = 0;
    for (;;) {
        crashPoint("copy-data");
        const ssize_t n = ::copy_file_range(in, &offIn, out, &offOut, kChunk, 0);
        if (n > 0)
            continue;
        if (n == 0)
            return {};
        if (errno == EINTR)
            continue;
        // Not offered between these two files (another file system, an old kernel, a special file
        // system): the rest goes the ordinary way from where it stopped.
        if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EPERM
            || errno == ETXTBSY)
            return copyByReadWrite(in, out, offIn, offOut, source, target);
        // A read error belongs to the source, a full disk to the target; the call does not say which,
        // and the read path tells them apart.
        if (errno == EIO)
            return copyByReadWrite(in, out, offIn, offOut, source, target);
        return lastError("write", target);
    }
}

Result<bool> sameContent(
    int fd, const struct stat& st, const std::string& otherPath, const std::string& source)
{
    auto other = fileio::openRegular(otherPath, fileio::Links::Refuse);
    if (!other)
        return other.error();
    struct stat ost;
    if (::fstat(other->get(), &ost) != 0)
        return lastError("fstat", otherPath);
    if (ost.st_size != st.st_size)
        return false;
    std::unique_ptr<char[]> a(new char[kBuffer]);
    std::unique_ptr<char[]> b(new char[kBuffer]);
    for (off_t off = 0;; off += off_t(kBuffer)) {
        auto na = fileio::preadAll(fd, a.get(), kBuffer, off, source);
        if (!na)
            return na.error();
        auto nb = fileio::preadAll(other->get(), b.get(), kBuffer, off, otherPath);
        if (!nb)
            return nb.error();
        if (*na != *nb || std::memcmp(a.get(), b.get(), *na) != 0)
            return false;
        if (*na < kBuffer)
            return true;
    }
}

// What is at a target name: nothing (ENOENT), a regular file (its stat), or an error for anything
// that must not be replaced.
enum class AtName { Free, File };
Result<AtName> inspectName(const std::string& path, struct stat& st)
{
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return AtName::Free;
        return lastError("stat", path);
    }
    if (S_ISDIR(st.st_mode))
        return SysError {EISDIR, "copy", path};
    if (!S_ISREG(st.st_mode))
        return SysError {EEXIST, "copy", path};
    return AtName::File;
}

// Puts the synced temporary file under its name only when that name is still free. Hard links and
// RENAME_NOREPLACE both refuse an existing name atomically; a file system with neither (rare) gets a
// last look at the name and a plain rename.
Result<bool> placeWithoutReplacing(const std::string& temp, const std::string& target)
{
    crashPoint("copy-before-link");
    if (::link(temp.c_str(), target.c_str()) == 0) {
        crashPoint("copy-after-link");
        return true;
    }
    if (errno == EEXIST)
        return false;
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return lastError("rename", target);
    struct stat st;
    if (::lstat(target.c_str(), &st) == 0)
        return false;
    if (::rename(temp.c_str(), target.c_str()) != 0)
        return lastError("rename", target);
    return true;
}

} // namespace

std::string datePrefix(long long seconds)
{
    const WallClock c = localClock(seconds).value_or(WallClock {});
    char text[32];
    std::snprintf(text, sizeof text, "%04d.%02d.%02d.", c.year, c.month, c.day);
    return text;
}

std::string numberedName(const std::string& name, int n)
{
    const auto dot = name.rfind('.');
    const std::string suffix = " (" + std::to_string(n) + ")";
    if (dot == std::string::npos || dot == 0)
        return name + suffix;
    return name.substr(0, dot) + suffix + name.substr(dot);
}

void removeStaleCopies(const std::string& folder)
{
    AtomicFile::removeStale(folder, kTempPrefix);
}

Status syncCopies(const std::string& folder)
{
    return fileio::syncFolder(folder);
}

struct PendingCopy::State {
    CopyRequest request;
    UniqueFd source;
    struct stat st { };
    std::string name; // with its date prefix
    int n = 1; // the candidate: name, then "NAME (n).EXT"
    std::string target;
    mode_t mode = 0644;
    AtomicFile temp;
    std::optional<CopyResult> settled; // nothing to write: SameFile or Identical

    bool keepBoth() const { return request.existing == ExistingName::KeepBoth; }

    // The first name that is free, or the one to replace: true. False when a candidate already is the
    // copy (the same file, or for KeepBoth the same content); settled says which.
    Result<bool> nextTarget()
    {
        for (; n <= kMaxNumbered; ++n) {
            target = joinPath(request.folder, n == 1 ? name : numberedName(name, n));
            struct stat tst;
            auto at = inspectName(target, tst);
            if (!at)
                return at.error();
            if (*at == AtName::Free)
                return true;
            if (sameFile(st, tst)) {
                settled = CopyResult {CopyOutcome::SameFile, target};
                return false;
            }
            if (!keepBoth())
                return true;
            auto same = sameContent(source.get(), st, target, request.source);
            if (!same)
                return same.error();
            if (*same) {
                settled = CopyResult {CopyOutcome::Identical, target};
                return false;
            }
        }
        return SysError {EEXIST, "copy", joinPath(request.folder, name)};
    }
};

PendingCopy::PendingCopy() = default;
PendingCopy::PendingCopy(PendingCopy&&) noexcept = default;
PendingCopy& PendingCopy::operator=(PendingCopy&&) noexcept = default;
PendingCopy::~PendingCopy() = default;

Result<PendingCopy> PendingCopy::begin(const CopyRequest& request)
{
    auto s = std::make_unique<State>();
    s->request = request;
    auto src = fileio::openRegular(request.source, fileio::Links::Follow);
    if (!src)
        return src.error();
    s->source = std::move(*src);
    if (::fstat(s->source.get(), &s->st) != 0)
        return lastError("fstat", request.source);
    s->name = request.datePrefix ? datePrefix(s->st.st_mtim.tv_sec) + request.name : request.name;

    PendingCopy pending;
    auto free = s->nextTarget();
    if (!free)
        return free.error();
    if (!*free) {
        pending.m_state = std::move(s);
        return pending;
    }

    s->mode = (s->st.st_mode & 0777) & ~currentUmask();
    auto tmp = AtomicFile::create(s->target, kTempPrefix, s->mode, fileio::Durability::Sync);
    if (!tmp)
        return onTarget(tmp.error(), {}, s->target);
    s->temp = std::move(*tmp);
    const std::string temp = s->temp.tempPath();
    if (auto copied = copyData(s->source.get(), s->temp.fd(), request.source, s->target); !copied)
        return onTarget(copied.error(), temp, s->target);
    const struct timespec times[2] = {s->st.st_atim, s->st.st_mtim};
    if (::futimens(s->temp.fd(), times) != 0)
        return lastError("utime", s->target);
    // Before the sync, so that the inode is written once, whole.
    if (::fchmod(s->temp.fd(), s->mode) != 0)
        return onTarget(lastError("chmod", temp), temp, s->target);
    // The data starts towards the disk now, while the next copies are written, so that the fsync of
    // finish() has little left to wait for. A hint: a failure is the fsync's to report.
    (void)::sync_file_range(s->temp.fd(), 0, 0, SYNC_FILE_RANGE_WRITE);
    pending.m_state = std::move(s);
    return pending;
}

long long PendingCopy::bytes() const
{
    return m_state->settled ? 0 : (long long)m_state->st.st_size;
}

Result<CopyResult> PendingCopy::finish()
{
    State& s = *m_state;
    if (s.settled)
        return *s.settled;
    const std::string temp = s.temp.tempPath();
    crashPoint("atomic-before-sync");
    if (::fsync(s.temp.fd()) != 0)
        return onTarget(lastError("fsync", temp), temp, s.target);

    CopyOutcome outcome = CopyOutcome::Copied;
    if (!s.keepBoth()) {
        // The name was looked at before the copy; a folder or link put there meanwhile is not replaced.
        struct stat tst;
        auto at = inspectName(s.target, tst);
        if (!at)
            return at.error();
        crashPoint("atomic-before-rename");
        if (::rename(temp.c_str(), s.target.c_str()) != 0)
            return lastError("rename", s.target);
        crashPoint("atomic-after-rename");
    } else {
        for (;;) {
            auto placed = placeWithoutReplacing(temp, s.target);
            if (!placed)
                return placed.error();
            if (*placed)
                break;
            // Taken between the look and the link: look again from that name on.
            auto again = s.nextTarget();
            if (!again)
                return again.error();
            if (!*again)
                return *s.settled;
        }
        if (s.n > 1)
            outcome = CopyOutcome::Renamed;
    }
    // Renamed, the temporary name is gone already; linked, it goes now. The copy is in place; a close
    // that fails still says it may be incomplete.
    if (Status closed = s.temp.closePlaced(s.keepBoth()); !closed)
        return closed.error();
    if (s.request.syncFolder) {
        if (auto synced = fileio::syncFolder(fileio::folderOf(s.target)); !synced)
            return synced.error();
    }
    return CopyResult {outcome, s.target};
}

Result<CopyResult> safeCopy(const CopyRequest& request)
{
    auto pending = PendingCopy::begin(request);
    if (!pending)
        return pending.error();
    return pending->finish();
}

} // namespace lumetra
