// SPDX-License-Identifier: GPL-3.0-or-later
#include "launcher/FileRoot.h"

#include "catalogue/CatalogueRow.h"
#include "catalogue/IniFile.h"
#include "catalogue/LocalTime.h"
#include "catalogue/RootFiles.h"
#include "catalogue/mdlMain.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <limits>

namespace lumetra {

QString catalogueRootOf(const QString& file)
{
    QDir dir = QFileInfo(file).absoluteDir();
    for (;;) {
        // A tree that cannot be written keeps its catalogue in the user's cache: it counts too.
        if (hasCatalogue(fRutaBarra(dir.absolutePath())))
            return fRutaBarra(dir.absolutePath());
        if (!dir.cdUp())
            return {};
    }
}

QString rowToShow(const QString& root, const QString& file)
{
    const QString ruta = QFileInfo(file).absoluteFilePath();
    if (!ruta.startsWith(root))
        return {};
    // The media kind as the window will read it, from wherever the root keeps its settings.
    IniFile ini(rootFiles(root, RootUse::Read));
    const auto filas = loadCatalogueRows(root, ini.fLeerFotoVideo());
    if (!filas || filas->empty())
        return {};
    const QDateTime modificado = QFileInfo(ruta).lastModified();
    const qint64 lngFechaMs = modificado.toMSecsSinceEpoch();
    QString strMejor;
    qint64 lngMejor = std::numeric_limits<qint64>::max();
    for (const CatalogueRow& f : *filas) {
        if (f.strRuta == ruta)
            return ruta;
        const std::optional<WallClock> c = readCatalogueDate(f.strFecha);
        const std::optional<std::int64_t> d = c ? localToEpoch(*c) : std::nullopt;
        if (!d || !modificado.isValid())
            continue;
        // Rows come sorted by date: the first of two equally near ones is the earlier.
        // Whole seconds, cut towards zero.
        const qint64 lngDistancia = qAbs((lngFechaMs - *d * 1000) / 1000);
        if (lngDistancia < lngMejor) {
            lngMejor = lngDistancia;
            strMejor = f.strRuta;
        }
    }
    return strMejor.isEmpty() ? filas->front().strRuta : strMejor;
}

bool makeCurrent(const QString& root, const QString& row)
{
    IniFile ini(rootFiles(root));
    return ini.bolEscritura() && ini.fEscribirSelec(row).ok();
}

} // namespace lumetra
