// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file written piece by piece under a temporary name in its folder and put in place by commit():
// until then the target keeps its old content, whatever happens to the writer. The temporary file
// carries an exclusive flock while it is open, so a cleaner can tell a live writer's file from a
// dead one's (see removeStale).

#include "base/FileIo.h"
#include "base/Result.h"
#include "base/UniqueFd.h"

#include <string>
#include <string_view>
#include <sys/types.h>

namespace lumetra {

class AtomicFile {
public:
    AtomicFile() = default;
    AtomicFile(AtomicFile&&) noexcept = default;
    AtomicFile& operator=(AtomicFile&&) noexcept = default;
    ~AtomicFile(); // an uncommitted file is removed

    // Creates "<folder of target>/<prefix>XXXXXX" (mode 0600 until commit sets mode) and locks it.
    static Result<AtomicFile> create(const std::string& target, const std::string& prefix, mode_t mode = 0644,
        fileio::Durability durability = fileio::Durability::Sync);

    int fd() const { return m_fd.get(); }
    const std::string& tempPath() const { return m_temp; }
    const std::string& target() const { return m_target; }

    Status write(std::string_view data);
    // fchmod, fsync (when durable), rename over the target (refused when the target is there and is
    // not a regular file: EISDIR for a folder, EEXIST otherwise), close, sync of the folder.
    Status commit();
    // Removes the temporary file; the target is left as it was.
    void discard();
    // For a caller that put the file in place by a means of its own (a rename, or a link under a new
    // name, after which the temporary name still has to go): closes the file, reporting a close that
    // fails (a deferred write error), and removes the temporary name when bolQuitarTemporal.
    Status closePlaced(bool bolQuitarTemporal);

    // Removes files "<folder>/<prefix>*" that no live writer holds locked (a killed writer's leftovers).
    static void removeStale(const std::string& folder, const std::string& prefix);

private:
    UniqueFd m_fd;
    std::string m_temp;
    std::string m_target;
    mode_t m_mode = 0644;
    fileio::Durability m_durability = fileio::Durability::Sync;
    static constexpr off_t kWritebackStep = off_t(4) << 20;
    off_t m_written = 0; // bytes written so far
    off_t m_started = 0; // bytes whose write-back has been started
};

} // namespace lumetra
