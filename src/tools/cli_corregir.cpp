// SPDX-License-Identifier: GPL-3.0-or-later
// lumetra-cli corregir / deshacer: the window's date correction for scripts and for the thousands of
// files a copy between phones or disks left with the copy's date.
//
//   corregir --raiz RAIZ (--fecha "dd/MM/yyyy[ HH:mm[:ss]]" | --desde exif|nombre|takeout
//            | --desplazar [+|-][Nd]HH:MM[:SS]) [--solo-fecha] [--aplicar] FICHERO...
//   deshacer RAIZ
//
// Exit status: 0 every file done, 1 some file failed or was skipped, 2 the command could not run.
#include "tools/cli_qt.h"

#include "catalogue/CatalogueFile.h"
#include "catalogue/DateCorrection.h"
#include "catalogue/DateShift.h"
#include "catalogue/ErrorText.h"
#include "catalogue/LocalTime.h"
#include "catalogue/RootFiles.h"
#include "catalogue/clsFile.h"
#include "catalogue/mdlMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <unistd.h>

namespace lumetra {
namespace {

// Every message of the correction is one line; the window's texts may hold line breaks.
void err(const QString& s)
{
    cli::message(s);
}

// Encoded as UTF-8 whatever the locale, one result per line. The result of writeOut is not looked
// at here: it keeps the first write error, and closeOut turns that into status 2 when the run
// ends.
void out(const QString& s)
{
    const QByteArray b = s.toUtf8() + '\n';
    cli::writeOut(std::string_view(b.constData(), size_t(b.size())));
}

// The full path as the catalogue records it: absolute, cleaned, links left as they are.
QString fullPath(const QString& arg)
{
    // cleanPath works on the text alone: run from /home/u, "fotos/../a.jpg" becomes
    // "/home/u/a.jpg" without asking the disk what "fotos" is.
    return QDir::cleanPath(QFileInfo(arg).absoluteFilePath());
}

// The recovery every run begins with, as the window's start-up does. Empty when the journal is
// refused; otherwise what it did, if anything.
std::optional<std::optional<DateCorrection::Recovery>> recoverFirst(DateCorrection& fix)
{
    Result<std::optional<DateCorrection::Recovery>> r = fix.recover();
    if (!r) {
        err(journalRefusedMessage(r.error()));
        return std::nullopt;
    }
    // The recovery is told on standard error, so standard output holds only the lines about files.
    if (*r)
        err(recoveryMessage(**r));
    // An empty *r still gives an outer optional that holds a value, so a caller's test for no
    // value is true only when the journal was refused, not when there was nothing to recover.
    return *r;
}

// Prints one line per file in the report's order and gives the exit status. A catalogue that could
// not be updated makes it 1 even when each file was done.
int printReport(const CorrectionReport& report)
{
    for (const FileOutcome& f : report.files) {
        if (f.done)
            out(QStringLiteral("ok ") + f.path);
        else
            out(QStringLiteral("fallo ") + f.path + QLatin1Char('\t')
                + (f.error ? fTextoMotivo(*f.error) : QString()));
    }
    if (report.catalogueError)
        cli::coreError(
            *report.catalogueError, QStringLiteral("No se ha podido actualizar la lista de archivos"));
    return report.failedCount() > 0 || report.catalogueError ? kExitSomeFailed : kExitOk;
}

// The folder is tested before its catalogue, so a mistyped root is told apart from a folder that
// has no list. Both commands call this before they build a DateCorrection.
bool rootUsable(const QString& root)
{
    if (!QFileInfo(root).isDir()) {
        cli::pathMessage(root, QStringLiteral("no es una carpeta"));
        return false;
    }
    if (!hasCatalogue(root)) {
        cli::pathMessage(root, QStringLiteral("no hay catálogo (Lumetra.dat)"));
        return false;
    }
    return true;
}

} // namespace
} // namespace lumetra

using namespace lumetra;

// Works in three stages: the options are checked as a whole, then each file is turned into an
// entry of the plan or skipped with its reason, and only then is the plan printed or applied. A
// bad option ends the run with 2 before a file is looked at; a skipped file only makes the status
// 1.
int fCliCorregir(const CommandLine& line)
{
    const std::optional<std::string_view> rootArg = line.value("--raiz"), dateArg = line.value("--fecha"),
                                          sourceArg = line.value("--desde"),
                                          shiftArg = line.value("--desplazar");
    const bool onlyTime = line.has("--solo-fecha"), apply = line.has("--aplicar");
    // Comparing an optional without a value to a word gives false, so without --desde all three
    // flags are false.
    const bool fromExif = sourceArg == "exif";
    const bool fromName = sourceArg == "nombre";
    const bool fromTakeout = sourceArg == "takeout";
    if (!rootArg || rootArg->empty())
        return cli::usageError(*line.sub, "falta --raiz RAIZ");
    // Counts the options present: none gives 0 and --fecha with --desde gives 2, both refused. An
    // option given with an empty value counts as present.
    if (int(dateArg.has_value()) + int(sourceArg.has_value()) + int(shiftArg.has_value()) != 1)
        return cli::usageError(*line.sub, "hace falta --fecha, --desde o --desplazar, y solo una de ellas");
    std::optional<std::int64_t> shift;
    if (shiftArg) {
        shift = parseDateShift(cli::argText(*shiftArg));
        // Tests whether the text was understood, not the amount: a parsed shift of 0 goes on.
        if (!shift)
            return cli::usageError(*line.sub, "--desplazar: [+|-][Nd]HH:MM[:SS], como +1d02:00 o -03:00");
    }
    // An unknown word would leave the three flags false, and the loop below would then fall
    // through to the date in the name.
    if (sourceArg && !fromExif && !fromName && !fromTakeout)
        return cli::usageError(*line.sub, "--desde: exif, nombre o takeout");
    // From here on an empty dateText means that --fecha was not given, so an empty value has to be
    // refused first.
    if (dateArg && dateArg->empty())
        return cli::usageError(*line.sub, "--fecha vacía");
    const QString dateText = cli::argText(dateArg.value_or(""));
    const std::optional<QString> rootPath = cli::argPath(*rootArg);
    if (!rootPath)
        return kExitCouldNotRun;
    const QString root = fRutaBarra(fullPath(*rootPath));
    if (!rootUsable(root))
        return kExitCouldNotRun;

    std::optional<std::int64_t> fixed;
    if (!dateText.isEmpty()) {
        const QString completed = completeDateText(dateText);
        fixed = dateTextToEpoch(completed);
        // The date is the same for the whole run, so a bad one stops it before any file. The
        // message quotes the completed text, not the one typed.
        if (!fixed) {
            const QString skipped = skippedTimeMessage(completed);
            err(skipped.isEmpty() ? QStringLiteral("'%1' no es una fecha válida.").arg(completed) : skipped);
            return kExitCouldNotRun;
        }
    }

    int status = kExitOk;
    std::vector<FileCorrection> plan;
    clsFile analysis;
    for (const std::string_view arg : line.args) {
        const std::optional<QString> given = cli::argPath(arg);
        if (!given) {
            status = kExitSomeFailed;
            continue;
        }
        const QString path = fullPath(*given);
        if (const Status ok = checkCorrectable(root, path); !ok) {
            out(QStringLiteral("omitido ") + path + QLatin1Char('	') + fTextoMotivo(ok.error()));
            status = kExitSomeFailed;
            continue;
        }
        // The new time comes from each file's own modification time, so a shift has no common date
        // and takes its own path to the plan.
        if (shift) {
            const Result<FileTime> was = modificationTime(path);
            if (!was) {
                out(QStringLiteral("omitido ") + path + QLatin1Char('\t') + fTextoError(was.error().errnum));
                status = kExitSomeFailed;
                continue;
            }
            ShiftedFile s = shiftFile(path, *was, *shift, onlyTime);
            if (!s.correction) {
                out(QStringLiteral("omitido ") + path + QLatin1Char('\t') + shiftRefusalText(s));
                status = kExitSomeFailed;
                continue;
            }
            plan.push_back(std::move(*s.correction));
            continue;
        }
        // With --fecha this is already the answer and the file's own dates are not read.
        std::optional<std::int64_t> t = fixed;
        if (!t) {
            analysis.fCargar(path);
            if (!analysis.bolDatos()) {
                out(QStringLiteral("omitido ") + path + QLatin1Char('\t') + fTextoError(ENOENT));
                status = kExitSomeFailed;
                continue;
            }
            // A name gives its year-first reading, else its day-first one (15032008_abuela.jpg), as
            // the window's dialog offers them.
            clsFile::Reloj r = analysis.fReloj(fromExif ? clsFile::Fecha::Exif
                    : fromTakeout                       ? clsFile::Fecha::Takeout
                                                        : clsFile::Fecha::Nombre1);
            if (fromName && r.bolVacia())
                r = analysis.fReloj(clsFile::Fecha::Nombre2);
            if (!r.bolVacia()) {
                // A date taken from the name gets noon as its time: 15032008_abuela.jpg gives
                // 15/03/2008 12:00:00. The other sources keep their own time of day.
                const WallClock c {r.date.year(), r.date.month(), r.date.day(), fromName ? 12 : r.time.hour(),
                    fromName ? 0 : r.time.minute(), fromName ? 0 : r.time.second()};
                t = localToEpoch(c);
            }
            if (!t) {
                out(QStringLiteral("omitido ") + path + QLatin1Char('\t')
                    + (fromExif           ? QStringLiteral("sin fecha EXIF")
                            : fromTakeout ? QStringLiteral("sin fecha de Takeout")
                                          : QStringLiteral("sin fecha en el nombre")));
                status = kExitSomeFailed;
                continue;
            }
        }
        // With --solo-fecha the new path equals the old one, so the file keeps its name; otherwise
        // the new name is derived from the new time.
        plan.push_back({path, onlyTime ? path : prefixedPath(path, *t), FileTime {*t, 0}});
    }

    // Without --aplicar the run ends here, ahead of the recovery: it prints old path, new path and
    // new date, and leaves the journal alone. The status is still 1 if a file was skipped.
    if (!apply) {
        for (const FileCorrection& f : plan)
            out(f.path + QLatin1Char('\t') + f.newPath + QLatin1Char('\t')
                + formatDialog(epochToLocal(f.newTime.sec)));
        return status;
    }

    CatalogueFile catalogue(rootFiles(root));
    DateCorrection fix(root, catalogueRewriteOf(catalogue, [] { return QDateTime::currentDateTime(); }));
    // An earlier correction cut short has to be settled before a new one starts; a refused journal
    // stops the run with no file of the plan touched.
    if (!recoverFirst(fix))
        return kExitCouldNotRun;
    Result<CorrectionReport> report = fix.correct(plan);
    // An error here is about the correction as a whole; the failures of single files are inside
    // the report.
    if (!report) {
        cli::coreError(report.error());
        return kExitCouldNotRun;
    }
    // The statuses grow with severity, so the larger one wins: one file skipped above (1) and the
    // rest corrected (0) gives 1.
    return std::max(status, printReport(*report));
}

// Undoes the last correction of a root, after the same recovery as corregir. That recovery may
// itself finish an interrupted undo, so its result is kept to decide the status below.
int fCliDeshacer(const CommandLine& line)
{
    if (line.args[0].empty())
        return cli::usageError(*line.sub, "RAIZ vacía");
    const std::optional<QString> rootPath = cli::argPath(line.args[0]);
    if (!rootPath)
        return kExitCouldNotRun;
    const QString root = fRutaBarra(fullPath(*rootPath));
    if (!rootUsable(root))
        return kExitCouldNotRun;
    CatalogueFile catalogue(rootFiles(root));
    DateCorrection fix(root, catalogueRewriteOf(catalogue, [] { return QDateTime::currentDateTime(); }));
    const std::optional<std::optional<DateCorrection::Recovery>> recovered = recoverFirst(fix);
    if (!recovered)
        return kExitCouldNotRun;
    // Read before undoLast, because it describes the correction that is about to be undone.
    const Result<JournalState> before = fix.state();
    Result<CorrectionReport> report = fix.undoLast();
    // Names put back are left out of the list again: the tree is walked again for it.
    if (report && report->doneCount() > 0 && before && before->lastIsNames && !cli::fRecorrerDeNuevo(root))
        return kExitSomeFailed;
    // An undo cut short is what this run was asked for: the recovery has just finished it.
    const auto* undo = *recovered && (**recovered).undo ? &**recovered : nullptr;
    // ENOENT from undoLast means nothing is left to undo. If the recovery has just finished an
    // undo, that is this run's result: 0, or 1 if it reports a failed, put back or missing file or
    // a catalogue error.
    if (!report && undo && report.error().errnum == ENOENT)
        return undo->failed || undo->putBack || undo->missing || undo->catalogueError ? kExitSomeFailed
                                                                                      : kExitOk;
    if (!report) {
        // Here no undo was finished by the recovery either, so having nothing to undo counts as a
        // command that could not run, status 2.
        if (report.error().errnum == ENOENT)
            err(QStringLiteral("No hay ninguna corrección que deshacer."));
        else
            cli::coreError(report.error());
        return kExitCouldNotRun;
    }
    return printReport(*report);
}
