// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The catalogue read begun while the toolkit starts: most of a start is the toolkit's and the
// display's own, and reading Lumetra.dat of a large tree costs about as much again, so the two go
// side by side. The window takes the rows when it is ready to list them, and only when they are
// still what the disk holds; otherwise it reads the catalogue itself, as it always did.
//
// The read is done under the root's writers' lock, after making sure the journal of date
// corrections has nothing left for the start-up recovery: a rewrite in progress or a recovery due
// is never read half-done. When the lock is taken, a recovery is due or anything fails, nothing is
// read early. The rows are handed over only when the catalogue and the journal are the very files
// they were at the read (same inode, size and times): a recovery or another program's rewrite in
// the meantime makes the window read again.

#include "catalogue/CatalogueModel.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <thread>

namespace lumetra {

class EarlyCatalogueRead {
public:
    // What became of the read.
    enum class Outcome {
        Read, // the rows are ready
        Skipped, // nothing read: the lock was taken, a recovery is due, no catalogue, or a read failed
    };

    // Starts reading the catalogue of a root, on a thread of its own.
    static std::unique_ptr<EarlyCatalogueRead> start(const QString& root);
    // The same for the root a command line names ("___" and the folder, the program name left out);
    // nullptr when it names none (the root is then the program's folder, or asked for).
    static std::unique_ptr<EarlyCatalogueRead> forArguments(const QStringList& arguments);

    EarlyCatalogueRead(const EarlyCatalogueRead&) = delete;
    EarlyCatalogueRead& operator=(const EarlyCatalogueRead&) = delete;
    ~EarlyCatalogueRead(); // waits for the thread

    // Waits for the read to end.
    Outcome wait();

    // Waits, then moves the rows into lista (emptied by the caller, rows in file order, no sort)
    // when they were read from catalogueFile with this extension set and both the catalogue and the
    // journal are unchanged since: the number of rows, bytes their sizes' sum. nullopt when the
    // caller must read the catalogue itself. Rows are handed over at most once.
    std::optional<qint64> take(
        const QString& catalogueFile, QStringView extensions, CatalogueModel& lista, qint64* bytes);
    // Whether take handed the rows over.
    bool taken() const { return m_taken; }

private:
    explicit EarlyCatalogueRead(const QString& root);
    void run();

    // A file as stat saw it: the same file, unchanged, when all of this is equal.
    struct Identity {
        bool exists = false;
        dev_t dev = 0;
        ino_t ino = 0;
        off_t size = 0;
        timespec mtime {};
        timespec ctime {};
        bool operator==(const Identity& o) const;
    };
    static Identity identityOf(const QString& path);

    QString m_root;
    QString m_catalogue;
    QString m_journal;
    QString m_extensions;
    // Made and destroyed on the caller's thread; the reader fills it before the join. Let go once
    // taken or refused: the rows of a large tree are tens of megabytes.
    std::unique_ptr<CatalogueModel> m_rows;
    qint64 m_count = 0;
    qint64 m_bytes = 0;
    Identity m_catalogueSeen;
    Identity m_journalSeen;
    Outcome m_outcome = Outcome::Skipped;
    bool m_taken = false;
    std::thread m_thread;
};

} // namespace lumetra
