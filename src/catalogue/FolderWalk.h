#pragma once
// The folder scan: a depth-first walk recording each folder's files (in the order the file system
// lists them) before its subfolders, as lines of an output file and optionally as a collection.
// Thread-safe: the walk touches no shared state, so it may run on a worker thread; the callbacks
// are then called on that thread.

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

namespace lumetra {

struct WalkParams {
    QString pstrRuta; // folder where the walk starts
    bool pbolArchivos = true; // record each folder's files (false: the folder itself)
    bool pbolSubCarpetas = true; // descend into subfolders
    bool pbolRutaCompleta = true; // full paths (false: file names or folder base names)
    QString pstrFiltro; // extension filter; empty takes every file
    bool pbolTamanno = true; // record each file's size
    bool pbolFecha = true; // record each file's modification date "yyyy/MM/dd HH:mm:ss"
    bool pbolMensajes = true; // report errors through fError
    QString pstrFile; // output file, truncated first; empty writes none
};

struct WalkObserver {
    // The folder about to be read (its full path), before it is opened. May be left empty.
    std::function<void(const QString& strCarpeta)> fCarpeta;
    // An error that skips the rest of a folder, as errno and "errno: the system's description".
    // Called only when pbolMensajes; it should return once the user has acknowledged the message.
    std::function<void(int intErrno, const QString& strMensaje)> fError;
};

// The whole scan: creates pstrFile (when not empty), walks pstrRuta, closes the file. Returns
// pbolOK: true when the start folder was walked without an error. pcolDatos, when given, receives
// every recorded item in order (texts as QString, sizes as qint64).
//
// Names that the three-line catalogue cannot hold (a line break in them, or bytes that are not
// UTF-8) are left out, silently, and such folders are not entered. A folder reached again through
// a symbolic link while it is still being walked (same device and inode) is not entered again.
bool fEjecutarBusqueda(
    const WalkParams& p, const WalkObserver& d = {}, QList<QVariant>* pcolDatos = nullptr);

// The recursive walk of one folder, writing to an already open file descriptor (or -1 for none).
bool fBuscar(const QString& pstrCarpeta, const WalkParams& p, const WalkObserver& d, int fdSalida,
    QList<QVariant>* pcolDatos = nullptr);

} // namespace lumetra
