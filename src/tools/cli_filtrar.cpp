// SPDX-License-Identifier: GPL-3.0-or-later
// lumetra-cli filtrar RAIZ [--desde DDMMYY] [--hasta DDMMYY] [--texto "a,b"] [--modo and|or|nor]
// [--carpeta]: the rows the filter dialog keeps of RAIZ's list, rebuilt as the dialog rebuilds them
// (date and size read now, list order after the re-sort), in the catalogue file's three-line form.
// Exit status as grep: 0 rows kept, 1 none, 2 a bad argument or no catalogue.
#include "cli_qt.h"

#include "CatalogueFile.h"
#include "CatalogueModel.h"
#include "ErrorText.h"
#include "FilterRules.h"
#include "IniFile.h"
#include "MediaKinds.h"
#include "mdlMain.h"

#include <QFile>
#include <cstdio>

namespace {

int fError(const QString& strTexto)
{
    std::fprintf(stderr, "lumetra-cli filtrar: %s\n", strTexto.toLocal8Bit().constData());
    return kExitCouldNotRun;
}

} // namespace

int fCliFiltrar(const QStringList& args)
{
    QString strRaiz, strDesde, strHasta, strTexto;
    lumetra::TextMode modo = lumetra::TextMode::And;
    bool bolCarpeta = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool bolValor = i + 1 < args.size();
        if (a == QLatin1String("--carpeta")) {
            bolCarpeta = true;
        } else if ((a == QLatin1String("--desde") || a == QLatin1String("--hasta")
                       || a == QLatin1String("--texto") || a == QLatin1String("--modo"))
            && !bolValor) {
            fUso();
            return kExitCouldNotRun;
        } else if (a == QLatin1String("--desde")) {
            strDesde = args[++i];
        } else if (a == QLatin1String("--hasta")) {
            strHasta = args[++i];
        } else if (a == QLatin1String("--texto")) {
            strTexto = args[++i];
        } else if (a == QLatin1String("--modo")) {
            const QString m = args[++i].toLower();
            if (m == QLatin1String("and"))
                modo = lumetra::TextMode::And;
            else if (m == QLatin1String("or"))
                modo = lumetra::TextMode::Or;
            else if (m == QLatin1String("nor"))
                modo = lumetra::TextMode::Nor;
            else
                return fError(QStringLiteral("--modo: and, or o nor"));
        } else if (strRaiz.isEmpty() && !a.startsWith(QLatin1String("--"))) {
            strRaiz = a;
        } else {
            fUso();
            return kExitCouldNotRun;
        }
    }
    if (strRaiz.isEmpty()) {
        fUso();
        return kExitCouldNotRun;
    }

    const auto criterios = lumetra::validateFilter(strDesde, strHasta, strTexto, modo, bolCarpeta);
    if (std::holds_alternative<const char*>(criterios))
        return fError(QString::fromUtf8(std::get<const char*>(criterios)));

    const QString strRaizBarra = lumetra::fRutaBarra(strRaiz);
    lumetra::IniFile ini(strRaizBarra, false);
    const lumetra::FilterCriteria& c = std::get<lumetra::FilterCriteria>(criterios);
    // The list as the window loads it (its data file, its media kind, date order), but only the rows
    // whose text passes: a stable sort of those is the order they have in the whole sorted list, and
    // the rest would be loaded and sorted only to be dropped.
    const lumetra::RecordTextTest texto(c);
    lumetra::CatalogueModel cargada;
    const lumetra::Result<qint64> r = lumetra::fCargarDatos(strRaizBarra + QLatin1String("Lumetra.dat"),
        lumetra::fExtensiones(ini.fLeerFotoVideo()), cargada, nullptr,
        [&texto](const lumetra::CatalogueRecord& registro) { return texto.passes(registro.ruta); });
    if (!r)
        return fError(lumetra::fTextoError(r.error()));
    cargada.fOrdenar(lumetra::CatalogueModel::ColFecha, false);

    const std::vector<lumetra::CatalogueRow> pasan = lumetra::filterRows(c, cargada.fFilas(), [&](qint64 i) {
        return lumetra::RowText {cargada.fCelda(i + 1, lumetra::Cell::Path),
            cargada.fCelda(i + 1, lumetra::Cell::Name), cargada.folderKey(i)};
    });
    // As grep: 1 when nothing matched.
    if (pasan.empty())
        return 1;

    // The rebuilt rows go through the list model and its sort, as in the window.
    lumetra::CatalogueModel lista;
    lista.fIniciarCarga(qint64(pasan.size()));
    for (const lumetra::CatalogueRow& f : pasan)
        lista.fAnadir(QFile::encodeName(f.strRuta), f.strFecha.toLatin1(), f.lngTamano);
    lista.fTerminarCarga();
    lista.fOrdenar(lumetra::CatalogueModel::ColFecha, false);

    QByteArray salida;
    for (qint64 i = 0; i < lista.fFilas(); ++i) {
        salida += QFile::encodeName(lista.fCelda(i + 1, lumetra::Cell::Path));
        salida += "\r\n";
        salida += lista.fCelda(i + 1, lumetra::Cell::Date).toLatin1();
        salida += "\r\n ";
        salida += QByteArray::number(lista.fileSize(i));
        salida += " \r\n";
    }
    // A failed write of standard output is reported, and turned into status 2, when it is closed.
    lumetra::cli::writeOut(std::string_view(salida.constData(), size_t(salida.size())));
    return kExitOk;
}
