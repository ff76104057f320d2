// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/CopyBatch.h"

#include <QFile>
#include <QFileInfo>
#include <vector>

namespace lumetra {

namespace {

// Copies are given their names in groups: a group's files are all on their way to the disk before
// the first of them is synced, so each file's own sync finds little left to wait for; the group
// bounds how much written but unsynced data a series keeps waiting.
constexpr std::size_t kGrupoArchivos = 64;
constexpr long long kGrupoBytes = 512LL << 20;

} // namespace

BatchOutcome copyRows(std::span<const qint64> rows, const BatchSteps& steps)
{
    BatchOutcome outcome;
    std::vector<qint64> pendingRows;
    std::vector<PendingCopy> pending;
    long long pendingBytes = 0;
    auto fail = [&](qint64 row, const SysError& error) {
        if (!outcome.error)
            outcome.error = error;
        if (steps.failed)
            steps.failed(row, error);
    };
    // Finishes the copies begun so far, in order; false when the walk must stop.
    auto settle = [&]() -> bool {
        if (pending.empty())
            return true;
        bool bolSeguir = true;
        for (std::size_t i = 0; i < pending.size(); ++i) {
            // After a failure the rest are dropped unfinished, their temporary files with them.
            if (!bolSeguir)
                break;
            const qint64 row = pendingRows[i];
            auto result = pending[i].finish();
            if (!result) {
                fail(row, result.error());
                bolSeguir = steps.keepGoing;
                continue;
            }
            ++outcome.copied;
            if (result->outcome == CopyOutcome::Renamed)
                ++outcome.renamed;
            steps.done(row, *result);
        }
        pending.clear();
        pendingRows.clear();
        pendingBytes = 0;
        return bolSeguir;
    };
    for (const qint64 row : rows) {
        auto begun = steps.begin(steps.path(row));
        if (!begun) {
            if (!settle())
                return outcome;
            fail(row, begun.error());
            if (!steps.keepGoing)
                return outcome;
            continue;
        }
        pendingBytes += begun->bytes();
        pending.push_back(std::move(*begun));
        pendingRows.push_back(row);
        if (steps.events)
            steps.events();
        if ((pending.size() >= kGrupoArchivos || pendingBytes >= kGrupoBytes) && !settle())
            return outcome;
    }
    settle();
    return outcome;
}

Result<PendingCopy> beginCopyToFolder(
    const QString& pstrFuente, const QString& pstrCarpeta, bool pbolSyncFolder)
{
    CopyRequest request;
    request.source = QFile::encodeName(pstrFuente).toStdString();
    request.folder = QFile::encodeName(pstrCarpeta).toStdString();
    request.name = QFile::encodeName(QFileInfo(pstrFuente).fileName()).toStdString();
    request.existing = ExistingName::KeepBoth;
    request.syncFolder = pbolSyncFolder;
    return PendingCopy::begin(request);
}

Result<CopyResult> copyToFolder(const QString& pstrFuente, const QString& pstrCarpeta)
{
    auto pending = beginCopyToFolder(pstrFuente, pstrCarpeta, true);
    if (!pending)
        return pending.error();
    return pending->finish();
}

} // namespace lumetra
