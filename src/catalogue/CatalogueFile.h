// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The catalogue data file "Lumetra.dat" of a root folder: three CRLF lines a file (full path,
// "yyyy/MM/dd HH:mm:ss", size as " 123 "). Reading it fills the catalogue list; a date correction
// rewrites it safely, keeping a timestamped backup.

#include "base/Result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace lumetra {

class CatalogueModel;
class EarlyCatalogueRead;

inline constexpr const char* kMsgCrearDatos = "Se va a crear el fichero de información de las imágenes.";
inline constexpr const char* kMsgSinPermiso
    = "No se puede generar la lista de ficheros.\r\nNo tienes permiso de escritura.";
inline constexpr const char* kMsgIncidencias
    = "Actualiza la lista de archivos. Se han detectado incidencias.";

// One record kept by the reader: slices of the file's bytes.
struct CatalogueRecord {
    QByteArrayView ruta;
    QByteArrayView fecha;
    qint64 lngTamano;
};

// Parses the bytes of a data file. Lines end with CR LF or LF (a file holding no LF at all has
// CR line ends); blank lines are ignored. A record is kept when its path's extension key is in
// pstrExtensiones and its upper-cased path holds no "/X_". Records left out: an incomplete last
// record, a size that is not a whole non-negative number, a path that is not UTF-8 or longer than
// 4096 bytes. Calls fRegistro for each kept one, in file order; returns how many.
qint64 fLeerRegistros(QByteArrayView pDatos, QStringView pstrExtensiones,
    const std::function<void(const CatalogueRecord&)>& fRegistro);

// Reads a data file into the list (bulk load, no sort): the rows fLeerRegistros keeps. Returns
// how many rows were added, or why the file could not be read (a folder or a FIFO of that name is
// refused, not waited on); plngBytes gets the sum of their sizes. With fGuardar, only the records it
// keeps become rows (and are counted).
Result<qint64> fCargarDatos(const QString& pstrArchivo, QStringView pstrExtensiones, CatalogueModel& lista,
    qint64* plngBytes = nullptr, const std::function<bool(const CatalogueRecord&)>& fGuardar = {});

namespace detail {
// The size of the pieces fCargarDatos reads (1 MiB). The tests and the fuzzer make it a few bytes,
// so that a small file crosses many pieces and is read on the second thread as a large one is. Not
// to be changed while a read runs.
void fTamanoPiezaLectura(size_t lngBytes);
} // namespace detail

// Strict size conversion: blanks around allowed, 1 to 18 digits only; no value when it is not such a
// number.
std::optional<qint64> fConvertirTamano(QByteArrayView pTexto);

// One corrected file for the rewrite.
struct PathChange {
    QString strFilePath;
    QString strFilePathNew;
    // This file's own new date (an undo puts back each file's old one); when invalid, the rewrite's.
    QDateTime datFecha {};
};

// What a read of the catalogue will do before it reads, so that the window can say so first.
struct CatalogueLoadPlan {
    bool bolAvisoCrear = false; // no file yet: "will create the file" (kMsgCrearDatos)
    bool bolConstruir = false; // the walk runs and writes the file
    bool bolSinPermiso = false; // a build was due but the root is not writable (kMsgSinPermiso)
};

struct RootFiles;

class CatalogueFile {
public:
    // Runs the scan window over the root and writes pstrFile; supplied by the window layer.
    using FuncionEscaneo = std::function<void(const QString& pstrRuta, const QString& pstrFile)>;

    // pstrRuta: the root folder, ending with "/"; pbolEscritura: the file can be written where it
    // lives, which is pstrCarpeta (the root when empty).
    CatalogueFile(const QString& pstrRuta, bool pbolEscritura, const QString& pstrCarpeta = QString());
    // The root's catalogue where rootFiles() put it.
    explicit CatalogueFile(const RootFiles& pArchivos);

    QString strArchivo() const { return m_strCarpeta + QLatin1String("Lumetra.dat"); }

    // Whether a read builds the file first: when asked, or when it is missing.
    CatalogueLoadPlan fPlanLectura(bool pbolReconstruir) const;
    // Builds the file when the plan says so (through fEscanear, which replaces it only once its
    // walk ended), then reads it into the list, which the caller has emptied. A writable root first
    // loses the temporary files of builds that were killed (never one a live build holds). Returns
    // the rows added, or the read error; a file that is missing after all reads as no rows. When
    // nothing is built, the rows of an early read (pAdelantada) are taken instead of reading, if
    // they are still what the file holds.
    Result<qint64> fLeerDatos(const CatalogueLoadPlan& pPlan, const QString& pstrExtensiones,
        CatalogueModel& lista, const FuncionEscaneo& fEscanear, EarlyCatalogueRead* pAdelantada = nullptr);
    // Kilobytes of the rows added by the last read: whole part of bytes / 1024.
    double dblTotalKB() const { return m_dblTotalKB; }

    // The stale-list warning, shown at most once between two rebuilds: true when it is due now
    // (the caller shows kMsgIncidencias).
    bool fAvisoIncidencias();
    bool bolAvisoIncidencias() const { return m_bolAvisoIncidencias; }

    // The rewrite after a date correction: records whose path line equals a strFilePath (exact,
    // first match) get strFilePathNew and the new date; all others are copied unchanged. The new
    // file is written beside the old one first; the old one is kept as
    // "Lumetra.dat.yyyyMMddHHmmss" (stamp pdatAhora; a ".N" suffix when that name is taken). On
    // failure the old file stays in place and the error names the file concerned. The caller holds
    // the root's writers' lock (the date correction does).
    Status fActualizarDatos(
        const std::vector<PathChange>& pArchivos, const QDateTime& pdatNueva, const QDateTime& pdatAhora);
    // The backup file the last successful rewrite left.
    const QString& strUltimaCopia() const { return m_strUltimaCopia; }

private:
    QString m_strRuta;
    QString m_strCarpeta;
    bool m_bolEscritura;
    double m_dblTotalKB = 0;
    bool m_bolAvisoIncidencias = false;
    QString m_strUltimaCopia;
};

// The rewrite on bytes alone (no files), exposed for tests: the new content.
QByteArray fReescribirDatos(
    QByteArrayView pDatos, const std::vector<PathChange>& pArchivos, const QDateTime& pdatNueva);

} // namespace lumetra
