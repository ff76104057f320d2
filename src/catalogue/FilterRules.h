// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rules of the filter: what the date boxes accept, when a set of criteria is complete, which
// names match the search terms, and which rows pass. No widget here: the dialog and lumetra-cli
// filtrar call the same functions.

#include "base/Result.h"
#include "catalogue/CatalogueRow.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <optional>
#include <vector>

namespace lumetra {

inline constexpr const char* kMsgFormatoDDMMYY = "La fecha debe tener el formato: DDMMYY";
inline constexpr const char* kMsgFechaNoValida = "Fecha no válida.";
inline constexpr const char* kMsgSinFiltro = "No has seleccionado ningún filtro.";
inline constexpr const char* kMsgFechaFinalMenor = "La fecha final es menor a la inicial.";
inline constexpr const char* kMsgSinImagenes = "No se ha encontrado ninguna imagen.";

// The text modes of the option buttons, in their order.
enum class TextMode : int { And = 0, Or = 1, Nor = 2 };

// Why the filter's boxes are refused; refusalText gives the message the window and lumetra-cli show.
enum class FilterRefusal { FormatoDDMMYY, FechaNoValida, SinFiltro, FechaFinalMenor };
const char* refusalText(FilterRefusal refusal);

// A date box's text read as a date: the typed form DDMMYY (YY of 50 or more is 19YY, else 20YY)
// or the shown form dd/MM/yyyy; refused with FormatoDDMMYY or FechaNoValida. An empty text is no
// date and no refusal.
Result<std::optional<QDate>, FilterRefusal> readDateBox(const QString& strTexto);

// What a date box shows while it has the focus: a date as DDMMYY; a text that is no date is emptied.
QString dateBoxEditText(const QString& strTexto);
// What an accepted date box shows: dd/MM/yyyy.
QString dateBoxShownText(QDate fecha);

// The search text as the filter uses it: blanks trimmed at both ends and one final comma removed.
QString trimSearchText(const QString& strTexto);
// The terms of a trimmed search text, split at every comma, each trimmed and upper-cased. An empty
// text gives no terms at all; an empty term between two commas stays and is contained in every name.
QStringList searchTerms(const QString& strTextoRecortado);

// fCoincideTexto: the text without its last 4 characters (the extension and its dot), upper-cased,
// searched for each term as plain text. And: every term contained; Or: at least one; Nor: none.
bool fCoincideTexto(QStringView strTexto, const QStringList& terminos, TextMode modo);

// A complete set of criteria. With dates, only the dates count: a row passes when its file's
// modification time lies from desde 00:00:00 to the end of the day hasta.
struct FilterCriteria {
    bool bolPorFecha = false;
    QDate desde;
    QDate hasta;
    QStringList terminos;
    TextMode modo = TextMode::And;
    bool bolCarpeta = false; // test the full path instead of the name

    // The bounds of the modification time in seconds since the epoch, local calendar days:
    // [desde 00:00, the day after hasta 00:00).
    qint64 lngDesde = 0;
    qint64 lngHastaExcluido = 0;
};

// fValidarFiltro on the boxes' texts: the criteria, or why they are refused.
Result<FilterCriteria, FilterRefusal> validateFilter(const QString& strDesde, const QString& strHasta,
    const QString& strTexto, TextMode modo, bool bolCarpeta);

// The text test of a set of criteria on a catalogue record's path bytes (UTF-8), as fCoincideTexto
// tests the list's name or full path, without making a string of every row: ASCII texts are
// upper-cased and searched as bytes, anything else goes through fCoincideTexto. With dates every
// record passes (the dates are tested on the files).
class RecordTextTest {
public:
    explicit RecordTextTest(const FilterCriteria& c);
    bool passes(QByteArrayView pRuta) const;

private:
    bool m_bolTodas = false;
    bool m_bolCarpeta = false;
    TextMode m_modo = TextMode::And;
    QStringList m_terminos;
    // Each term as bytes, or none when it is not ASCII: such a term is in no ASCII text.
    std::vector<std::optional<QByteArray>> m_bytes;
};

// What the file system says of a listed file now.
struct FileNow {
    qint64 lngMtime; // seconds since the epoch
    qint64 lngTamano;
};
// stat() of the path (links followed, as a listed file is read); none when it is missing or no
// regular file.
std::optional<FileNow> fileNow(const QString& strRuta);

// The row test. A listed file that no longer exists never passes, as its row could not be rebuilt.
// pstrNombre: the name as the list shows it; ahora: the file's present state, when known.
bool rowPasses(const FilterCriteria& c, const QString& pstrRuta, QStringView pstrNombre,
    const std::optional<FileNow>& ahora);

// The rows a filter keeps, in list order, rebuilt with the files' present date and size (the
// catalogue's "yyyy/MM/dd HH:mm:ss" in local time). Rows come from rowAt(i) for i in [0, lngFilas):
// its full path and its name.
// lngCarpeta: a number equal for rows of the same folder when the list has one (-1 when not): the
// files are then looked up folder by folder, each folder opened once.
struct RowText {
    QString strRuta;
    QString strNombre;
    qint64 lngCarpeta = -1;
};
std::vector<CatalogueRow> filterRows(
    const FilterCriteria& c, qint64 lngFilas, const std::function<RowText(qint64)>& rowAt);

} // namespace lumetra
