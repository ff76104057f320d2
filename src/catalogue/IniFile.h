// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings file "Lumetra.ini" of a root folder: a small INI reader and writer in the manner of
// the profile-string functions. Sections and keys match case-insensitively, every other line of the
// file is kept byte for byte (a UTF-8 byte-order mark included), values are kept whole, and a write
// that changes the file replaces it atomically; one that changes nothing writes nothing. When the
// root folder is not writable nothing is read or written.

#include "Result.h"

#include <QByteArray>
#include <QString>

namespace lumetra {

struct RootFiles;

class IniFile {
public:
    // pstrRuta: the root folder, ending with "/"; the file is pstrRuta + "Lumetra.ini".
    IniFile(const QString& pstrRuta, bool pbolEscritura);
    // The root's settings where rootFiles() put them.
    explicit IniFile(const RootFiles& pArchivos);

    // The stored value, or the default. An empty or missing value with a non-blank default writes
    // the default into the file and returns it.
    QString fLeerIni(const QString& pstrSeccion, const QString& pstrClave, const QString& pstrDefecto);
    // Stores the value; does nothing when the folder is not writable or the value is already there.
    // On failure the file keeps its old content.
    Status fEscribirIni(const QString& pstrSeccion, const QString& pstrClave, const QString& pstrValor);

    // Typed settings of section "GENERAL". A value that is not a number, or lies outside the
    // key's range, reads as the default (the file is left as it is).
    int fLeerAncho(); // ANCHO, 0..32767, default 3000 (twips)
    int fLeerTamMini(); // TAM_MINI, 0..2, default 2
    int fLeerFotoVideo(); // FOTOVIDEO, 0..2, default 2
    QString fLeerSelec(); // SELEC, default empty
    Status fEscribirAncho(int intValor);
    Status fEscribirTamMini(int intValor);
    Status fEscribirFotoVideo(int intValor);
    Status fEscribirSelec(const QString& pstrRuta);

    bool bolEscritura() const { return m_bolEscritura; }
    const QString& strArchivo() const { return m_strArchivo; }

    // The text layer, exposed for tests: the value of a key in INI bytes (empty when missing), and
    // the bytes with one key set, every other line unchanged.
    static QByteArray fValorIni(
        const QByteArray& pContenido, const QByteArray& pSeccion, const QByteArray& pClave);
    static QByteArray fConValorIni(const QByteArray& pContenido, const QByteArray& pSeccion,
        const QByteArray& pClave, const QByteArray& pValor);

private:
    // The file's bytes; empty when it does not exist.
    Result<QByteArray> fContenido() const;
    int fLeerEntero(const char* pszClave, int intDefecto, int intMin, int intMax);

    QString m_strArchivo;
    bool m_bolEscritura;
};

inline constexpr const char* kSeccionGeneral = "GENERAL";

} // namespace lumetra
