// SPDX-License-Identifier: GPL-3.0-or-later
// lumetra-cli nombres RAIZ [--aplicar]: the mending of names that are not UTF-8, as the window's
// "Renombrar ..." does it. Without --aplicar it only lists what it would do.
//
//   old name (escaped) TAB new name                     one line per rename (a dry run)
//   ok NEW PATH  or  fallo OLD PATH TAB why             with --aplicar
//   omitido OLD PATH TAB why                            a name left as it is
#include "tools/cli_qt.h"

#include "catalogue/CatalogueFile.h"
#include "catalogue/DateCorrection.h"
#include "catalogue/ErrorText.h"
#include "catalogue/FolderWalk.h"
#include "catalogue/NameRepair.h"
#include "catalogue/RootFiles.h"
#include "catalogue/mdlMain.h"

#include <QDir>
#include <QFileInfo>

using namespace lumetra;

namespace {

void out(const QString& s)
{
    const QByteArray b = s.toUtf8() + '\n';
    cli::writeOut(std::string_view(b.constData(), size_t(b.size())));
}

} // namespace

int fCliNombres(const CommandLine& line)
{
    if (line.args[0].empty())
        return cli::usageError(*line.sub, "RAIZ vacía");
    const std::optional<QString> rootPath = cli::argPath(line.args[0]);
    if (!rootPath)
        return kExitCouldNotRun;
    const QString root = fRutaBarra(QDir::cleanPath(QFileInfo(*rootPath).absoluteFilePath()));
    if (!QFileInfo(root).isDir()) {
        cli::pathMessage(root, QStringLiteral("no es una carpeta"));
        return kExitCouldNotRun;
    }
    const NameRepairPlan plan = planNameRepair(root);
    int status = kExitOk;
    for (const std::string& p : plan.undefinedByte) {
        out(QStringLiteral("omitido ") + shownPath(p) + QLatin1Char('\t')
            + QString::fromUtf8(kMotivoByteIndefinido));
        status = kExitSomeFailed;
    }
    for (const std::string& p : plan.taken) {
        out(QStringLiteral("omitido ") + shownPath(p) + QLatin1Char('\t')
            + QString::fromUtf8(kMotivoNombreOcupado));
        status = kExitSomeFailed;
    }
    if (!line.has("--aplicar")) {
        for (const NameRepairItem& i : plan.renames)
            out(shownPath(i.path) + QLatin1Char('\t')
                + shownPath(i.newPath.substr(i.newPath.rfind('/') + 1)));
        return status;
    }
    if (plan.renames.empty())
        return status;

    const RootFiles files = rootFiles(root);
    if (!files.treeWritable) {
        cli::pathMessage(root, QString::fromUtf8(kMsgOrdenSoloLectura));
        return kExitCouldNotRun;
    }
    CatalogueFile catalogue(files);
    DateCorrection fix(root, catalogueRewriteOf(catalogue, [] { return QDateTime::currentDateTime(); }));
    fix.setClock([] { return QDateTime::currentDateTime(); });
    if (Result<std::optional<DateCorrection::Recovery>> r = fix.recover(); !r) {
        cli::message(journalRefusedMessage(r.error()));
        return kExitCouldNotRun;
    } else if (*r) {
        cli::message(recoveryMessage(**r));
    }
    const std::vector<NameChange> changes = nameChangesOf(plan);
    Result<CorrectionReport> report = fix.renameNames(changes);
    if (!report) {
        cli::coreError(report.error());
        return kExitCouldNotRun;
    }
    for (size_t k = 0; k < report->files.size(); ++k) {
        const FileOutcome& f = report->files[k];
        if (f.done)
            out(QStringLiteral("ok ") + shownPath(changes[k].to));
        else
            out(QStringLiteral("fallo ") + shownPath(changes[k].from) + QLatin1Char('\t')
                + (f.error ? fTextoMotivo(*f.error) : QString()));
    }
    if (report->failedCount() > 0)
        status = kExitSomeFailed;
    // The names mended are listed from now on.
    if (report->doneCount() > 0 && !cli::fRecorrerDeNuevo(root))
        status = kExitSomeFailed;
    return status;
}

bool lumetra::cli::fRecorrerDeNuevo(const QString& root)
{
    const RootFiles files = rootFiles(root);
    if (!QFileInfo::exists(files.catalogue()))
        return true;
    WalkParams p;
    p.folder = root;
    p.messages = true;
    p.outputFile = files.catalogue();
    WalkObserver d;
    d.onError = [](const SysError& e) { cli::coreError(e); };
    // Names still left out (a byte Windows-1252 does not define) were reported already.
    d.onOmitted = [](const QByteArray&) {};
    return bool(fEjecutarBusqueda(p, d, nullptr));
}
