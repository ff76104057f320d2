// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Headless access to a root's catalogue: the rows the list would show for a root folder, read
// from its Lumetra.dat with a media kind and the X_ rule, sorted by date ascending (stable).

#include "base/Result.h"

#include <QString>
#include <vector>

namespace lumetra {

struct CatalogueRow {
    QString strRuta; // full path, as the data file holds it
    QString strFecha; // the date line, trimmed ("yyyy/MM/dd HH:mm:ss")
    qint64 lngTamano; // bytes
};

// pstrRuta: the root folder (a trailing "/" is added when missing); pintFotoVideo: 0 photos,
// 1 videos, 2 both; pbolFormatos: the photos include HEIC, PNG... (fExtensiones). The error of the
// data file when it cannot be read.
Result<std::vector<CatalogueRow>> loadCatalogueRows(
    const QString& pstrRuta, int pintFotoVideo = 2, bool pbolFormatos = false);

} // namespace lumetra
