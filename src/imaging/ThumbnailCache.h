// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The freedesktop.org thumbnail cache shared with the desktop's file manager: entry names, the
// validity test of an entry and the safe writing of new entries.

#include "base/Result.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace lumetra::cache {

// The file URI of an absolute path, escaped as GLib's g_filename_to_uri does it (the file
// managers name their entries after this exact text).
QByteArray fUriDeRuta(const QString& strRutaAbsoluta);
// "<md5 of the URI in lower-case hex>.png"
QString fNombreEntrada(const QByteArray& uri);
// $XDG_CACHE_HOME/thumbnails when XDG_CACHE_HOME is absolute, else ~/.cache/thumbnails (no trailing "/").
QString fCarpetaCache();

struct EntryKey {
    QByteArray uri;
    qint64 mtime = 0;
    qint64 size = -1;
};

// The entry's picture when it exists, decodes and belongs to the file as it is now (same
// Thumb::URI and Thumb::MTime); a null image otherwise.
QImage readEntry(const QString& strRuta, const EntryKey& clave);
// The size of the entry's picture when it belongs to the file as it is now, from the PNG's
// header and its text chunks before the picture data, without decoding the pixels (an entry whose
// keys come after the picture data is decoded after all).
// None when it does not belong to the file, or cannot be read.
std::optional<QSize> validEntrySize(const QString& strRuta, const EntryKey& clave);
// The text a valid entry holds under that key (a failure entry's result; empty when it has none);
// none when the entry is not valid.
std::optional<QByteArray> readEntryText(
    const QString& strRuta, const EntryKey& clave, const QByteArray& clavetexto);

using Textos = std::vector<std::pair<QByteArray, QByteArray>>;
// PNG bytes of the image with uncompressed tEXt chunks right after IHDR.
QByteArray fPngConTextos(const QImage& imagen, const Textos& textos);
// Writes an entry atomically, never a partial PNG: folders 0700, file 0600. The error says why the
// cache could not take it (read-only, full, a file where a folder should be).
Status writeEntry(const QString& strCarpeta, const QString& strNombre, const QImage& imagen,
    const EntryKey& clave, const Textos& extra = {});

} // namespace lumetra::cache
