// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/RootLock.h"

#include "catalogue/ErrorText.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace lumetra {

Result<RootLock> RootLock::acquire(const std::string& folder, std::chrono::milliseconds wait)
{
    RootLock lock;
    lock.m_fd.reset(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY));
    if (!lock.m_fd.valid())
        return lastError("open", folder);
    // Polled, not a blocking flock: a blocking one cannot be given a time limit without a signal.
    const auto until = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (::flock(lock.m_fd.get(), LOCK_EX | LOCK_NB) == 0)
            return lock;
        if (errno == EINTR)
            continue;
        // NFS emulates flock with record locks, which a folder opened for reading cannot carry
        // (EBADF); other file systems have none at all.
        if (errno == EBADF || errno == ENOLCK || errno == EOPNOTSUPP || errno == EINVAL)
            return lock;
        if (errno != EWOULDBLOCK)
            return lastError("flock", folder);
        if (std::chrono::steady_clock::now() >= until)
            return SysError {EWOULDBLOCK, kOpCarpetaOcupada, folder};
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

Result<RootLock> RootLock::acquire(const QString& folder, std::chrono::milliseconds wait)
{
    return acquire(QFile::encodeName(folder).toStdString(), wait);
}

bool isRootBusy(const SysError& error)
{
    return error.errnum == EWOULDBLOCK && error.operation == kOpCarpetaOcupada;
}

} // namespace lumetra
