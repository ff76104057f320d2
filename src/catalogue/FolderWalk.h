// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The folder scan: a depth-first walk recording each folder's files (in the order the file system
// lists them) before its subfolders, as lines of an output file and optionally as a collection.
// Thread-safe: the walk touches no shared state, so it may run on a worker thread; the callbacks
// are then called on that thread.

#include "base/Result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <cstddef>
#include <functional>
#include <string>

namespace lumetra {

struct WalkParams {
    QString folder; // folder where the walk starts
    bool files = true; // record each folder's files (false: the folder itself)
    bool subfolders = true; // descend into subfolders
    bool fullPaths = true; // full paths (false: file names or folder base names)
    QString extensions; // extension filter; empty takes every file
    bool sizes = true; // record each file's size
    bool dates = true; // record each file's modification date "yyyy/MM/dd HH:mm:ss"
    bool messages = true; // report errors through onError
    QString outputFile; // output file, replaced whole once the walk ended; empty writes none
    QString leaveOut; // a file left out of the listing (the walk's own output being written)
};

struct WalkObserver {
    // The folder about to be read (its full path), before it is opened. May be left empty.
    std::function<void(const QString& strCarpeta)> onFolder;
    // An error that skips a folder, the rest of it, or one entry, naming the file it concerns.
    // Called only when messages is set; it should return once the user has acknowledged the message.
    std::function<void(const SysError& error)> onError;
    // A name the catalogue cannot hold (a line break in it, or bytes that are not UTF-8), left out
    // with everything under it: its full path as bytes. Not an error.
    std::function<void(const QByteArray& ruta)> onOmitted;
};

// What a whole walk came to.
struct [[nodiscard]] WalkResult {
    Status output; // the output could not be written (nothing was replaced)
    bool complete = true; // no folder or entry was skipped for an error
    explicit operator bool() const { return output.ok() && complete; }
};

// The path's bytes for a message: printable UTF-8 as it is, a line break as \r or \n, a backslash
// doubled and any other byte as \xHH.
QString fRutaEscapada(const QByteArray& pRuta);

// The file name prefix of the walk's temporary output beside pstrFile.
std::string fPrefijoTemporal(const QString& pstrFile);

// The whole scan: writes into a locked temporary file beside outputFile (when not empty), left out
// of its own listing, walks folder, and renames the file over outputFile only when the walk ended
// and every byte was written; outputFile is otherwise untouched. A start folder that cannot be read
// leaves outputFile untouched too. pcolDatos, when given, receives every recorded item in order
// (texts as QString, sizes as qint64). An output named "Lumetra.dat" is its folder's catalogue: it is
// built under that folder's writers' lock (RootLock), and a lock another writer keeps fails the
// scan with the lock's refusal, through onError, before anything is walked or written.
//
// The walk runs on every CPU the process may use (ParallelWalk): onFolder is then called from the
// pool's threads, one call at a time; the other callbacks on the calling thread, in fRecorrer's order.
//
// Names that the three-line catalogue cannot hold are left out, reported through onOmitted, and
// such folders are not entered. An entry that vanished while the walk ran is skipped without a
// word. A folder reached again through a symbolic link while it is still being walked (same
// device and inode) is not entered again.
WalkResult fEjecutarBusqueda(
    const WalkParams& p, const WalkObserver& d = {}, QList<QVariant>* pcolDatos = nullptr);

// The walk of pstrCarpeta writing to an already open descriptor (or -1 for none).
WalkResult fRecorrer(const QString& pstrCarpeta, const WalkParams& p, const WalkObserver& d, int fdSalida,
    QList<QVariant>* pcolDatos = nullptr);

// The recursive walk of one folder: true when it ran without an error.
bool fBuscar(const QString& pstrCarpeta, const WalkParams& p, const WalkObserver& d, int fdSalida,
    QList<QVariant>* pcolDatos = nullptr);

// Both walks write their output whenever its buffer reaches this size, so that a failing output fails
// after the same record, between the same messages, whichever walk ran.
constexpr size_t kWalkWriteBuffer = 1 << 20;

// The walks' one writer: writes buffer (when not empty) to fdOut, the output file outPath. A write
// that fails is reported through onError (when messages is set), kept in status, and gives false: the
// walk stops there and writes nothing more.
bool writeWalkBuffer(int fdOut, const std::string& buffer, const std::string& outPath, const WalkParams& p,
    const WalkObserver& d, Status& status);

} // namespace lumetra
