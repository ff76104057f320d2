// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/AtomicFile.h"

#include "base/CrashPoint.h"
#include "base/FileIo.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumetra {

AtomicFile::~AtomicFile()
{
    discard();
}

Result<AtomicFile> AtomicFile::create(
    const std::string& target, const std::string& prefix, mode_t mode, fileio::Durability durability)
{
    AtomicFile f;
    f.m_target = target;
    f.m_mode = mode;
    f.m_durability = durability;
    std::string temp = fileio::folderOf(target) + '/' + prefix + "XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return lastError("create", temp);
    f.m_fd.reset(fd);
    f.m_temp = temp;
    // Taken at once: between mkostemp and flock a cleaner could only see an empty file, and it
    // removes nothing it cannot lock.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return lastError("flock", temp);
    return f;
}

Status AtomicFile::write(std::string_view data)
{
    crashPoint("atomic-write");
    Status s = fileio::writeAll(m_fd.get(), data, m_temp);
    if (!s || m_durability != fileio::Durability::Sync)
        return s;
    // A large file is sent to the disk as it is written, not all at once at the commit's fsync,
    // which then waits only for the last of it. A hint: its failure is the fsync's to report.
    m_written += off_t(data.size());
    if (m_written - m_started >= kWritebackStep) {
        (void)::sync_file_range(m_fd.get(), m_started, m_written - m_started, SYNC_FILE_RANGE_WRITE);
        m_started = m_written;
    }
    return s;
}

Status AtomicFile::commit()
{
    if (!m_fd.valid())
        return SysError {EBADF, "commit", m_target};
    // The mode first, so that the sync covers it too.
    if (::fchmod(m_fd.get(), m_mode) != 0)
        return lastError("chmod", m_temp);
    crashPoint("atomic-before-sync");
    if (m_durability == fileio::Durability::Sync && ::fsync(m_fd.get()) != 0)
        return lastError("fsync", m_temp);
    // Only a regular file is replaced: a link, a folder or a device of that name is the user's own,
    // and the rename would take the link's place, not write where it points.
    struct stat st;
    if (::lstat(m_target.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return SysError {S_ISDIR(st.st_mode) ? EISDIR : EEXIST, "rename", m_target};
    // Renamed while still open and locked: a cleaner never sees an unlocked file under the temporary name.
    crashPoint("atomic-before-rename");
    if (::rename(m_temp.c_str(), m_target.c_str()) != 0)
        return lastError("rename", m_target);
    m_temp.clear();
    crashPoint("atomic-after-rename");
    // A deferred write error (NFS) shows at close; the file is in place but may be incomplete.
    if (!m_fd.close())
        return lastError("close", m_target);
    if (m_durability == fileio::Durability::Sync)
        return fileio::syncFolder(fileio::folderOf(m_target));
    return {};
}

Status AtomicFile::closePlaced(bool bolQuitarTemporal)
{
    if (bolQuitarTemporal && !m_temp.empty())
        ::unlink(m_temp.c_str());
    m_temp.clear();
    if (m_fd.valid() && !m_fd.close())
        return lastError("close", m_target);
    return {};
}

void AtomicFile::discard()
{
    if (!m_temp.empty())
        ::unlink(m_temp.c_str());
    m_temp.clear();
    m_fd.reset();
}

void AtomicFile::removeStale(const std::string& folder, const std::string& prefix)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string path = folder + '/' + name;
        UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
        struct stat st;
        if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        // A lock we can take means no writer holds the file: it was left by one that died.
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.c_str());
    }
    ::closedir(dir);
}

} // namespace lumetra
