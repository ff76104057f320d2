// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings file "Lumetra.ini" of a root folder: a small INI reader and writer in the manner of
// the profile-string functions. Sections and keys match case-insensitively, every other line of the
// file is kept byte for byte (a UTF-8 byte-order mark included), values are kept whole, and a write
// that changes the file replaces it atomically; one that changes nothing writes nothing. When the
// root folder is not writable nothing is read or written.

#include "base/Result.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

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
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    // The stored value, or the default. An empty or missing value with a non-blank default writes
    // the default into the file and returns it.
    QString fLeerIni(const QString& pstrSeccion, const QString& pstrClave, const QString& pstrDefecto);
    // Stores the value; does nothing when the folder is not writable or the value is already there.
    // On failure the file keeps its old content.
    Status fEscribirIni(const QString& pstrSeccion, const QString& pstrClave, const QString& pstrValor);

    // Typed settings of section "GENERAL". A value that is not a number, or lies outside the
    // key's range, reads as the default (the file is left as it is).
    int fLeerAncho(int intDefecto = 3000); // ANCHO, 0..32767 (twips)
    int fLeerTamMini(); // TAM_MINI, 0..2, default 2
    int fLeerFotoVideo(); // FOTOVIDEO, 0..2, default 2
    QString fLeerSelec(); // SELEC, default empty
    // FORMATOS: 1 lists HEIC, HEIF, JPEG, JPE, PNG and WEBP photos too; missing or anything else is
    // off, and reading it never writes it (a file of an older version stays as it is).
    bool fLeerFormatos();
    // AVISO_FORMATOS: 1 once the panel has said that such photos are left out.
    bool fLeerAvisoFormatos();
    Status fEscribirAncho(int intValor);
    Status fEscribirTamMini(int intValor);
    Status fEscribirFotoVideo(int intValor);
    Status fEscribirSelec(const QString& pstrRuta);
    // SELEC stored without the caller waiting for it: a thread of this object writes it as every
    // write is made (checked, atomic). Values asked for meanwhile replace one another and the last
    // one is written. Every other read and write of the file, and the object's end, wait for it.
    void fEscribirSelecLuego(const QString& pstrRuta);
    Status fEscribirFormatos(bool bolIncluir);
    Status fEscribirAvisoFormatos();

    // FORMATOS of a root's settings file read as it stands, whether or not the root is writable, and
    // without writing anything: for lumetra-cli, which only reads a root's settings.
    static bool fFormatosDeRaiz(const QString& pstrRuta);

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
    Result<QByteArray> contents() const;
    int readNumber(const char* pszClave, int intDefecto, int intMin, int intMax);
    Status writeNow(const QString& pstrSeccion, const QString& pstrClave, const QString& pstrValor);
    void waitForPendingWrite();

    QString m_strArchivo;
    bool m_bolEscritura;

    // The deferred SELEC write.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<QString> m_pending;
    bool m_writing = false;
    bool m_quit = false;
    std::thread m_thread;
};

inline constexpr const char* kSeccionGeneral = "GENERAL";

} // namespace lumetra
