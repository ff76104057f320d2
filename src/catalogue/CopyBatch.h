#pragma once
// The file commands' walk over the ticked rows: each row's file is copied in list order, the window is
// told after each one (it unticks the row) and may run its events between files; the first error
// stops the walk, so the failing row and the ones after it keep their ticks.

#include "Result.h"
#include "SafeCopy.h"

#include <QString>
#include <functional>
#include <optional>
#include <span>

namespace lumetra {

struct BatchOutcome {
    qint64 lngHechos = 0; // rows copied, or found already there
    qint64 lngRenombrados = 0; // copies written under "NAME (n).EXT"
    std::optional<SysError> error;
};

struct BatchSteps {
    std::function<QString(qint64 row)> path; // the row's full path
    std::function<Result<CopyResult>(const QString& source)> copy; // one file
    std::function<void(qint64 row)> done; // after each row copied or skipped
    std::function<void()> events; // between files
};

BatchOutcome copyRows(std::span<const qint64> rows, const BatchSteps& steps);

// Copies into a folder of the user's choice: a file of the same name is never replaced (see
// ExistingName::KeepBoth).
Result<CopyResult> copyToFolder(const QString& pstrFuente, const QString& pstrCarpeta);

} // namespace lumetra
