/*
 * Loads a root folder's data file into a temporary list, has that list sort itself by date, then
 * copies each row out as path, date and size.
 */
#include "CatalogueReader.h"

#include "clsDatos.h"
#include "clsListaFotos.h"
#include "mdlBuscar.h"
#include "mdlMain.h"
#include "mdlMedios.h"

#include <QFile>
#include <cerrno>

namespace lumetra {

std::optional<std::vector<FilaCatalogo>> fFilasCatalogo(
    const QString& pstrRuta, int pintFotoVideo, QString* pstrError)
{
    const QString strArchivo = fRutaBarra(pstrRuta) + QLatin1String("Lumetra.dat");
    // The list's own model sorts, so the order is exactly the one the window shows.
    clsListaFotos lista;
    // Only a negative result is a failure; zero carries on, so an empty list gives an empty
    // vector, not nullopt.
    if (fCargarDatos(strArchivo, fExtensiones(pintFotoVideo), lista) < 0) {
        // The cause is inferred afterwards: a file that exists reports EACCES, whatever stopped
        // the load.
        if (pstrError)
            *pstrError = fTextoError(QFile::exists(strArchivo) ? EACCES : ENOENT);
        return std::nullopt;
    }
    lista.fOrdenar(clsListaFotos::ColFecha, false);
    std::vector<FilaCatalogo> filas;
    filas.reserve(size_t(lista.fFilas()));
    for (qint64 i = 1; i <= lista.fFilas(); ++i)
        filas.push_back({lista.fCelda(i, clsListaFotos::CeldaRuta),
            lista.fCelda(i, clsListaFotos::CeldaFecha), lista.fTamano(i)});
    return filas;
}

} // namespace lumetra
