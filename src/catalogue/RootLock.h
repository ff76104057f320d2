// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The writers' lock of a root folder. Whatever writes the root's catalogue or its date journal (the
// catalogue build and F5, lumetra-cli escanear into it, a date correction, its undo, the start-up
// recovery), in a window or in lumetra-cli, holds it while it works, so that two of them never
// interleave: a rebuild that walked the tree before a correction cannot put its old names in place
// after it.
//
// It is a flock on the root folder's own descriptor: nothing is created in the tree, and the kernel
// lets it go however the holder ends. Two RootLocks of one folder exclude each other even inside one
// process, so a writer never takes it twice.

#include "base/Result.h"
#include "base/UniqueFd.h"

#include <QString>
#include <chrono>
#include <string>

namespace lumetra {

class RootLock {
public:
    // How long a writer waits for another to finish before it gives up and says so.
    static constexpr std::chrono::milliseconds kWait {3000};

    // Takes the lock of the folder, waiting up to `wait` while another writer holds it. Fails with
    // the refusal isRootBusy() recognises when it stays taken, or with the open's error when the
    // folder cannot be opened. A file system without locks (flock refused outright) is written
    // without one, as before there was a lock.
    static Result<RootLock> acquire(const std::string& folder, std::chrono::milliseconds wait = kWait);
    static Result<RootLock> acquire(const QString& folder, std::chrono::milliseconds wait = kWait);

    RootLock(RootLock&&) noexcept = default;
    RootLock& operator=(RootLock&&) noexcept = default;

    // Lets the lock go before the object ends.
    void release() { m_fd.reset(); }

private:
    RootLock() = default;
    UniqueFd m_fd;
};

// The refusal of a lock that stayed taken: "Otra ventana u orden de Lumetra está cambiando esta
// carpeta." (fTextoError says it so), naming the folder.
bool isRootBusy(const SysError& error);

} // namespace lumetra
