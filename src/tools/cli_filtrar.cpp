// SPDX-License-Identifier: GPL-3.0-or-later
// lumetra-cli filtrar RAIZ [--desde DDMMYY] [--hasta DDMMYY] [--texto "a,b"] [--modo and|or|nor]
// [--carpeta]: the rows the filter dialog keeps of RAIZ's list, rebuilt as the dialog rebuilds them
// (date and size read now, list order after the re-sort), in the catalogue file's three-line form.
// Exit status as grep: 0 rows kept, 1 none, 2 a bad argument or no catalogue.
#include "tools/cli_qt.h"

#include "catalogue/CatalogueFile.h"
#include "catalogue/CatalogueModel.h"
#include "catalogue/FilterRules.h"
#include "catalogue/IniFile.h"
#include "catalogue/MediaKinds.h"
#include "catalogue/RootFiles.h"
#include "catalogue/mdlMain.h"

#include <QFile>
#include <cstdio>

int fCliFiltrar(const CommandLine& line)
{
    const auto texto
        = [&line](std::string_view o) { return lumetra::cli::argText(line.value(o).value_or("")); };
    const QString strDesde = texto("--desde"), strHasta = texto("--hasta"), strTexto = texto("--texto");
    const bool bolCarpeta = line.has("--carpeta");
    lumetra::TextMode modo = lumetra::TextMode::And;
    if (const QString m = texto("--modo").toLower(); m == QLatin1String("or"))
        modo = lumetra::TextMode::Or;
    else if (m == QLatin1String("nor"))
        modo = lumetra::TextMode::Nor;
    else if (line.has("--modo") && m != QLatin1String("and"))
        return lumetra::cli::usageError(*line.sub, "--modo: and, or o nor");
    if (line.args[0].empty())
        return lumetra::cli::usageError(*line.sub, "RAIZ vacía");
    const std::optional<QString> raiz = lumetra::cli::argPath(line.args[0]);
    if (!raiz)
        return kExitCouldNotRun;
    const QString strRaiz = *raiz;

    const auto criterios = lumetra::validateFilter(strDesde, strHasta, strTexto, modo, bolCarpeta);
    if (!criterios) {
        lumetra::cli::message(std::string_view(lumetra::refusalText(criterios.error())));
        return kExitCouldNotRun;
    }

    const QString strRaizBarra = lumetra::fRutaBarra(strRaiz);
    lumetra::IniFile ini(strRaizBarra, false);
    const lumetra::FilterCriteria& c = *criterios;
    // The list as the window loads it (its data file, its media kind, date order), but only the rows
    // whose text passes: a stable sort of those is the order they have in the whole sorted list, and
    // the rest would be loaded and sorted only to be dropped.
    const lumetra::RecordTextTest pasaTexto(c);
    lumetra::CatalogueModel cargada;
    const std::optional<bool> formatos = fFormatosDe(line, strRaizBarra);
    if (!formatos)
        return kExitCouldNotRun;
    const lumetra::Result<qint64> r = lumetra::fCargarDatos(
        lumetra::rootFiles(strRaizBarra, lumetra::RootUse::Read).catalogue(),
        lumetra::fExtensiones(ini.fLeerFotoVideo(), *formatos), cargada, nullptr,
        [&pasaTexto](const lumetra::CatalogueRecord& registro) { return pasaTexto.passes(registro.ruta); });
    if (!r) {
        lumetra::cli::errorMessage(r.error());
        return kExitCouldNotRun;
    }
    cargada.stableSort(lumetra::CatalogueModel::DateColumn, false);

    const std::vector<lumetra::CatalogueRow> pasan
        = lumetra::filterRows(c, cargada.rowTotal(), [&](qint64 i) {
              return lumetra::RowText {cargada.fCelda(i + 1, lumetra::Cell::Path),
                  cargada.fCelda(i + 1, lumetra::Cell::Name), cargada.folderKey(i)};
          });
    // As grep: 1 when nothing matched.
    if (pasan.empty())
        return 1;

    // The rebuilt rows go through the list model and its sort, as in the window.
    lumetra::CatalogueModel lista;
    lista.beginLoad(qint64(pasan.size()));
    for (const lumetra::CatalogueRow& f : pasan)
        lista.appendRow(QFile::encodeName(f.strRuta), f.strFecha.toLatin1(), f.lngTamano);
    lista.endLoad();
    lista.stableSort(lumetra::CatalogueModel::DateColumn, false);

    QByteArray salida;
    for (qint64 i = 0; i < lista.rowTotal(); ++i) {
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
