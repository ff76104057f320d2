// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Baúl: the user's exchange folder of plain copies, "Lumetra-" + login name in the temporary
// folder. That folder is shared by every local user, who could make the name first as a link or a
// folder of their own; so each use checks that it is a real folder owned by this user and writable
// by nobody else, and refuses it otherwise.

#include "base/Result.h"
#include "catalogue/SafeCopy.h"

#include <QString>

namespace lumetra {

class ExchangeFolder {
public:
    // pstrCarpetaTemporal: the temporary folder ($TMPDIR, else /tmp). The result ends with "/".
    static QString defaultPath(const QString& pstrCarpetaTemporal);

    explicit ExchangeFolder(QString strRuta)
        : m_path(std::move(strRuta))
    {
    }
    const QString& path() const { return m_path; }

    // Creates the folder (0700) when it is missing, then checks it without following a link: a
    // folder, of this user, with no write permission for group or others.
    Status check() const;
    // The files lying directly in the folder (subfolders and unfinished copies not counted), after
    // check().
    Result<qint64> count() const;
    // check(), then removes what a killed copy left. Run once before a series of add().
    Status prepare() const;
    // Copies a file in as "yyyy.MM.dd." + its name. A different file of that name stays, and the copy
    // takes the first free "NAME (2).EXT" (CopyOutcome::Renamed); a file of the same content is the
    // copy already (Identical). In a series of copies the folder may be synced once at the end
    // (pbolSyncFolder false, then sync()).
    Result<CopyResult> add(const QString& pstrFuente, bool pbolSyncFolder = true) const;
    // The first half of add(), for a series (see PendingCopy).
    Result<PendingCopy> begin(const QString& pstrFuente, bool pbolSyncFolder) const;
    Status sync() const;
    // Deletes every file in the folder, read-only ones too; subfolders stay. After check().
    Status empty() const;

    // An error of these operations in the user's words: why the folder is refused ("... es un enlace
    // simbólico, no una carpeta tuya."), or the error's number, description and path.
    static QString describe(const SysError& error);

private:
    QString m_path;
};

// Deletes every file matching: a path, or a folder + "/*.*" for every file lying in it (subfolders
// stay), read-only ones too. True when all went; false on any error, never a message.
bool fBorrarArchivo(const QString& pstrPatron);

} // namespace lumetra
