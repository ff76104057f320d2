#include "CatalogueRow.h"

#include "CatalogueFile.h"
#include "CatalogueModel.h"
#include "ErrorText.h"
#include "FolderWalk.h"
#include "MediaKinds.h"
#include "mdlMain.h"

#include <QFile>
#include <cerrno>

namespace lumetra {

std::optional<std::vector<CatalogueRow>> readCatalogueRows(
    const QString& pstrRuta, int pintFotoVideo, QString* pstrError)
{
    const QString strArchivo = fRutaBarra(pstrRuta) + QLatin1String("Lumetra.dat");
    // The list's own model sorts, so the order is exactly the one the window shows.
    CatalogueModel lista;
    if (fCargarDatos(strArchivo, fExtensiones(pintFotoVideo), lista) < 0) {
        if (pstrError)
            *pstrError = fTextoError(QFile::exists(strArchivo) ? EACCES : ENOENT);
        return std::nullopt;
    }
    lista.fOrdenar(CatalogueModel::ColFecha, false);
    std::vector<CatalogueRow> filas;
    filas.reserve(size_t(lista.fFilas()));
    for (qint64 i = 1; i <= lista.fFilas(); ++i)
        filas.push_back({lista.fCelda(i, Cell::Path), lista.fCelda(i, Cell::Date), lista.fileSize(i - 1)});
    return filas;
}

} // namespace lumetra
