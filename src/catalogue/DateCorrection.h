// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The date correction of a set of files under one root: each file gets a new modification time and,
// usually, a new name; the root's catalogue is rewritten for the files changed. The journal
// "Lumetra.fechas.log" in the root is written before any file is touched, so a crash at any step is
// resolved at the next start (recover), and the last correction can be undone (undoLast). Each of
// the three holds the root's writers' lock (RootLock) while it works.
//
// A file's correction is all or nothing: time set, time read back, name changed (never replacing a
// file), and with a new name its Google Takeout sidecar's too (the new name plus the suffix the
// sidecar had, so that the pairing finds it first); when any of that fails, the old time is put back
// and the file and its sidecar keep their old names.

#include "base/Result.h"
#include "catalogue/LocalTime.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace lumetra {

class CatalogueFile;

inline constexpr const char* kJournalName = "Lumetra.fechas.log";

// One file to correct: where it is, where it goes (the same path when only the time changes) and
// the new modification time.
struct FileCorrection {
    QString path;
    QString newPath;
    FileTime newTime;
};

// What became of one file.
struct FileOutcome {
    QString path;
    QString newPath;
    bool done = false;
    std::optional<SysError> error; // why it failed
};

struct CorrectionReport {
    std::vector<FileOutcome> files; // in the order asked
    // The catalogue could not be rewritten: the files done were put back (those that could not be
    // are still done and listed as such), and this says why.
    std::optional<SysError> catalogueError;
    int doneCount() const;
    int failedCount() const;
};

// One record change for the catalogue: old path, new path, new date line.
struct CatalogueChange {
    QString path;
    QString newPath;
    WallClock date;
};
using CatalogueRewrite = std::function<Status(std::span<const CatalogueChange>)>;

// The rewrite of the root's catalogue through CatalogueFile::fActualizarDatos; now() stamps its backups.
CatalogueRewrite catalogueRewriteOf(CatalogueFile& catalogue, std::function<QDateTime()> now);

// Sets a file's modification time, its access time left as it is, a link at the path not followed:
// the step the correction, its undo and its recovery set every file's time with (and then read it
// back). The path is the name's bytes, so that a name that is not UTF-8 is not turned into another
// on the way.
Status fPonerFechaArchivo(const std::string& path, const FileTime& t);

// Renames a file without ever replacing one at the new name (EEXIST then): renameat2 with
// RENAME_NOREPLACE, or where the file system lacks it, a second name (link) and the first removed.
Status renameWithoutReplacing(const std::string& from, const std::string& to);

// "yyyyMMdd_" + the file name, in the same folder.
QString prefixedPath(const QString& path, std::int64_t newTimeSec);

// One rename of a mending of names: the paths' bytes.
struct NameChange {
    std::string from, to;
};

// What the last journal entry allows.
struct JournalState {
    bool exists = false; // a journal with at least one entry
    bool unfinished = false; // the last entry was cut short by a crash: recover first
    // The last correction that changed a file is not undone yet (or an undo of it left files corrected).
    bool canUndo = false;
    int lastFileCount = 0; // files an undo would put back
    std::int64_t lastMadeAt = 0; // when that correction was made (seconds since the epoch), 0 unknown
    bool lastIsNames = false; // that correction mended names (renameNames): its undo needs a new walk
};

class DateCorrection {
public:
    // root: the root folder, ending with "/"; rewrite: how its catalogue is rewritten.
    DateCorrection(QString root, CatalogueRewrite rewrite);
    // The clock that stamps each journal entry (shown when asking before an undo); without one,
    // entries carry no time.
    void setClock(std::function<QDateTime()> now) { m_clock = std::move(now); }

    // The journal's state; fails when the journal cannot be read or is corrupt.
    Result<JournalState> state() const;

    // Corrects the files. Fails as a whole, touching nothing, when another writer holds the root
    // (isRootBusy), the root cannot be written (kOpRaizSinEscritura), or the journal cannot be read,
    // is corrupt, holds an unfinished entry, or cannot be written. A file outside the root, gone, not
    // a regular file or whose new name is taken fails alone. When no file changes, nothing is
    // written, and the last correction stays the one undoLast undoes.
    Result<CorrectionReport> correct(std::span<const FileCorrection> files);

    // Renames files and folders, in the order given, without touching their times or the catalogue
    // (the caller walks the tree again): the mending of names that are not UTF-8, journalled as a
    // correction is, so that a crash is resolved at the next start and undoLast puts the old names
    // back. It takes the place of the last correction as the one undoLast undoes. A folder's entries
    // come before the folder, each under the folder's name as it is when it is renamed.
    Result<CorrectionReport> renameNames(std::span<const NameChange> names);

    // Puts the names and times of the last correction that changed a file back (one level); after an
    // undo that could not put every file back, the files it left. ENOENT when there is none.
    Result<CorrectionReport> undoLast();

    // The start-up step: an entry left unfinished by a crash is resolved. A correction is resolved
    // from the disk, each file kept as the crash left it; an undo is finished. A torn last entry (cut
    // while it was being written, before any file was touched) is dropped. Returns nothing to do
    // (nullopt) or what became of the entry's files.
    struct Recovery {
        bool undo = false; // the entry was an undo
        bool names = false; // it mended names (or undid that): the catalogue is to be walked again
        // Files left as the entry meant them: corrected, or for an undo, back as before the correction.
        int keptChanged = 0;
        // Files left as before the entry: uncorrected, or for an undo, still corrected (its file could
        // not be put back; undoLast tries again).
        int putBack = 0;
        int missing = 0; // found under neither name
        int failed = 0; // a step that puts it right failed: the entry stays open for the next start
        std::optional<SysError> fileError; // the first failure, of a step or of an undo's file
        std::optional<SysError> catalogueError;
    };
    Result<std::optional<Recovery>> recover();
    // Whether recover has anything to do, or cannot tell without trying: a journal that cannot be
    // read or parsed, or whose last entry is torn or unfinished.
    bool recoveryDue() const;

    QString journalPath() const { return m_root + QLatin1String(kJournalName); }

private:
    QString m_root;
    CatalogueRewrite m_rewrite;
    std::function<QDateTime()> m_clock;
};

// The recovery message shown at start-up.
QString recoveryMessage(const DateCorrection::Recovery& recovery);
// "No se puede leer el registro de correcciones ..." with the error in the program's form; the
// program's own refusals (another writer at work, a read-only root) as they are.
QString journalRefusedMessage(const SysError& error);

// Whether a file named by the user (lumetra-cli) can be corrected under root, before anything is
// read from it; else why not: outside the root (lexically, as the catalogue lists it: kOpFueraDeRaiz),
// gone (lstat's error), or not a regular file (a FIFO, a folder, a link, a device: kOpNoRegular).
// fTextoMotivo puts the refusal in words ("no es un fichero normal").
Status checkCorrectable(const QString& root, const QString& path);

} // namespace lumetra
