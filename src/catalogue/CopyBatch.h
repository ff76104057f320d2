// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The file commands' walk over the ticked rows: each row's file is copied in list order and the
// window is told after each one (it unticks the row) and may run its events between files. The
// window stops at the first error, so the failing row and the ones after it keep their ticks;
// lumetra-cli goes on and reports each file. While one copy is being synced the next one is already
// being written, which keeps the disk busy.

#include "base/Result.h"
#include "catalogue/SafeCopy.h"

#include <QString>
#include <functional>
#include <optional>
#include <span>

namespace lumetra {

struct BatchOutcome {
    qint64 copied = 0; // rows copied, or found already there
    qint64 renamed = 0; // copies written under "NAME (n).EXT"
    std::optional<SysError> error; // the first error
};

struct BatchSteps {
    std::function<QString(qint64 row)> path; // the row's full path
    std::function<Result<PendingCopy>(const QString& source)> begin; // one file's copy
    std::function<void(qint64 row, const CopyResult& result)> done; // after each row copied or skipped
    std::function<void(qint64 row, const SysError& error)> failed; // with keepGoing, each failure
    std::function<void()> events; // between files
    bool keepGoing = false;
};

BatchOutcome copyRows(std::span<const qint64> rows, const BatchSteps& steps);

// The first half of a copy into a folder of the user's choice, where a file of the same name is
// never replaced (see ExistingName::KeepBoth). In a series the folder is synced once at its end.
Result<PendingCopy> beginCopyToFolder(
    const QString& pstrFuente, const QString& pstrCarpeta, bool pbolSyncFolder);
// Both halves.
Result<CopyResult> copyToFolder(const QString& pstrFuente, const QString& pstrCarpeta);

} // namespace lumetra
