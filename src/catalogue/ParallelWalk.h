// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The folder scan on all the CPUs this process may use. Folders are read on a pool, one task per
// folder, through the one-thread walk's own folder step, and their records are written back in the
// order the one-thread walk (fRecorrer) writes them: the same bytes, the same items, the same
// messages in the same order, the same result. Only the folder notices (WalkObserver::onFolder)
// come in the order the folders are read; they are called from the pool's threads, one at a time.
// The other callbacks are called on the calling thread.

#include "catalogue/FolderWalk.h"

namespace lumetra {

class ParallelWalk {
public:
    // threads: how many folders are read at once while the readers need not wait for the disk; 0
    // takes as many as the CPUs this process may run on. While most folders make their readers
    // wait (a cold cache), more are brought in, up to twice as many and kMaxThreads at most. One
    // thread is the one-thread walk itself.
    explicit ParallelWalk(int threads = 0);

    // Beyond a few dozen readers, the kernel's inode and dentry locks that every cold stat takes
    // cost more than the extra reads in flight gain.
    static constexpr int kMaxThreads = 64;

    // fRecorrer's contract on a pool: walks folder, writing to the open descriptor fdOut (-1 for none).
    WalkResult walk(const QString& folder, const WalkParams& p, const WalkObserver& d, int fdOut,
        QList<QVariant>* items = nullptr) const;

    int threads() const { return m_threads; }

    // The CPUs this process may run on (taskset and cgroups narrow them).
    static int allowedCpus();

private:
    int m_threads;
};

} // namespace lumetra
