// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/CatalogueRow.h"

#include "catalogue/CatalogueFile.h"
#include "catalogue/CatalogueModel.h"
#include "catalogue/FolderWalk.h"
#include "catalogue/MediaKinds.h"
#include "catalogue/RootFiles.h"
#include "catalogue/mdlMain.h"

namespace lumetra {

Result<std::vector<CatalogueRow>> loadCatalogueRows(
    const QString& pstrRuta, int pintFotoVideo, bool pbolFormatos)
{
    const QString strArchivo = rootFiles(pstrRuta, RootUse::Read).catalogue();
    // The list's own model sorts, so the order is exactly the one the window shows.
    CatalogueModel lista;
    // The loader's error goes to the caller unchanged; a successful load with no rows returns an
    // empty vector.
    if (Result<qint64> r = fCargarDatos(strArchivo, fExtensiones(pintFotoVideo, pbolFormatos), lista); !r)
        return r.error();
    lista.stableSort(CatalogueModel::DateColumn, false);
    std::vector<CatalogueRow> filas;
    filas.reserve(size_t(lista.rowTotal()));
    // fCelda counts rows from 1 but fileSize from 0: the first pass reads fCelda(1) and
    // fileSize(0). With i in both, each path would get the next row's size and the last row -1.
    for (qint64 i = 1; i <= lista.rowTotal(); ++i)
        filas.push_back({lista.fCelda(i, Cell::Path), lista.fCelda(i, Cell::Date), lista.fileSize(i - 1)});
    return filas;
}

} // namespace lumetra
