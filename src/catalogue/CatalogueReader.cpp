#include "CatalogueReader.h"

#include "clsDatos.h"
#include "clsListaFotos.h"
#include "mdlBuscar.h"
#include "mdlMain.h"
#include "mdlMedios.h"

#include <QFile>
#include <cerrno>

namespace lumetra {

std::optional<std::vector<FilaCatalogo>> fFilasCatalogo(const QString& pstrRuta, int pintFotoVideo, QString* pstrError)
{
    QFile f(fRutaBarra(pstrRuta) + QLatin1String("Lumetra.dat"));
    if (!f.open(QIODevice::ReadOnly)) {
        if (pstrError)
            *pstrError = fTextoError(f.exists() ? EACCES : ENOENT);
        return std::nullopt;
    }
    const QByteArray datos = f.readAll();
    // The list's own model sorts, so the order is exactly the one the window shows.
    clsListaFotos lista;
    lista.fIniciarCarga(datos.size() / 70 + 16);
    fLeerRegistros(datos, fExtensiones(pintFotoVideo),
                   [&](const RegistroDatos& r) { lista.fAnadir(r.ruta, r.fecha, r.lngTamano); });
    lista.fTerminarCarga();
    lista.fOrdenar(clsListaFotos::ColFecha, false);
    std::vector<FilaCatalogo> filas;
    filas.reserve(size_t(lista.fFilas()));
    for (qint64 i = 1; i <= lista.fFilas(); ++i)
        filas.push_back({lista.fCelda(i, clsListaFotos::CeldaRuta), lista.fCelda(i, clsListaFotos::CeldaFecha),
                         lista.fTamano(i)});
    return filas;
}

} // namespace lumetra
