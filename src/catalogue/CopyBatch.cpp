#include "CopyBatch.h"

#include <QFile>
#include <QFileInfo>

namespace lumetra {

BatchOutcome copyRows(std::span<const qint64> rows, const BatchSteps& steps)
{
    BatchOutcome outcome;
    for (const qint64 row : rows) {
        auto copied = steps.copy(steps.path(row));
        if (!copied) {
            outcome.error = copied.error();
            return outcome;
        }
        ++outcome.lngHechos;
        if (copied->outcome == CopyOutcome::Renamed)
            ++outcome.lngRenombrados;
        steps.done(row);
        if (steps.events)
            steps.events();
    }
    return outcome;
}

Result<CopyResult> copyToFolder(const QString& pstrFuente, const QString& pstrCarpeta)
{
    CopyRequest request;
    request.source = QFile::encodeName(pstrFuente).toStdString();
    request.folder = QFile::encodeName(pstrCarpeta).toStdString();
    request.name = QFile::encodeName(QFileInfo(pstrFuente).fileName()).toStdString();
    request.existing = ExistingName::KeepBoth;
    return safeCopy(request);
}

} // namespace lumetra
