// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a move by folder, day, week, month or year lands, and where the go-to-date box lands. Pure
// functions over row keys: a day key per row (its calendar day, fixed when the row was added) and a
// folder key per row, so a move over a million rows compares integers and parses nothing.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace lumetra {

// The advance modes in the order the "<"/">" key cycles through them.
enum class AdvanceMode : int { Normal = 0, Folder = 1, Day = 2, Week = 3, Month = 4, Year = 5 };
inline constexpr int kUltimoModoAvance = 5;

// strNombresAvance: "Normal", "Carpeta", "Día", "Semana", "Mes", "Año".
QStringList fNombresAvance();
// The mode after this one, Año wrapping round to Normal.
int nextAdvanceMode(int intModo);
// The menu-bar indicator, "[Avance por DÍA]", from the mode names (strNombresAvance); empty for
// Normal (the indicator is hidden then).
QString advanceIndicatorText(int intModo, const QStringList& strNombres = fNombresAvance());
// The code the key handler hands to fAvanzar: 'C', 'D', 'S', 'M', 'A'; none for Normal.
std::optional<char> advanceModeCode(int intModo);
std::optional<AdvanceMode> advanceModeFromCode(char chrCodigo);

// A calendar day as the number yyyymmdd: its order is the calendar's, and it holds no time of day,
// so no daylight-saving change can move a row from one day to another. 0 means no date.
using DayKey = quint32;
inline constexpr DayKey kSinDia = 0;

DayKey dayKeyOf(QDate d);
QDate dateOfDayKey(DayKey k);
// The day of a catalogue date line, read as the list reads it (readCatalogueDate); kSinDia when the
// line has another form or holds no real day.
DayKey dayKeyFromText(QStringView strFecha);

// The day a date move compares rows with, from the current row's day: Day: the next or previous
// day; Week: the next Monday forwards, the Sunday ending the previous Monday-to-Sunday week
// backwards; Month: the 1st of the next month, or the last day of the previous one; Year: 1 January
// of the next year, or 31 December of the previous one. kSinDia when there is no such day.
DayKey advanceTargetDay(AdvanceMode modo, int intDireccion, DayKey diaActual);

// The position a move shows, or none when it changes nothing.
using Destination = std::optional<qint64>;

// The rule of fAvanzar for one mode and direction (+1 forwards, -1 backwards) from the zero-based
// current row of lngFilas rows. dayOf(row) gives a row's DayKey, folderOf(row) something that
// compares equal exactly when two rows lie in the same folder. A row without a date never matches a
// date move; a current row without one moves nothing.
template<class DayOf, class FolderOf>
Destination advanceDestination(
    AdvanceMode modo, int intDireccion, qint64 lngActual, qint64 lngFilas, DayOf dayOf, FolderOf folderOf)
{
    if (lngFilas <= 0 || lngActual < 0 || lngActual >= lngFilas || modo == AdvanceMode::Normal)
        return std::nullopt;
    const bool bolAdelante = intDireccion > 0;
    std::optional<qint64> encontrada;
    if (modo == AdvanceMode::Folder) {
        auto referencia = folderOf(lngActual);
        if (bolAdelante) {
            for (qint64 r = lngActual + 1; r < lngFilas; ++r)
                if (!(folderOf(r) == referencia)) {
                    encontrada = r;
                    break;
                }
        } else {
            // The first change names the previous folder; the second change ends it, and the row
            // after that one (nearer the current row) is the first of the previous folder.
            bool bolCambiada = false;
            for (qint64 r = lngActual - 1; r >= 0; --r) {
                auto carpeta = folderOf(r);
                if (carpeta == referencia)
                    continue;
                if (bolCambiada) {
                    encontrada = r + 1;
                    break;
                }
                referencia = carpeta;
                bolCambiada = true;
            }
        }
    } else {
        const DayKey t = advanceTargetDay(modo, intDireccion, dayOf(lngActual));
        if (t == kSinDia)
            return std::nullopt;
        if (bolAdelante) {
            for (qint64 r = lngActual + 1; r < lngFilas; ++r)
                if (dayOf(r) >= t) {
                    encontrada = r;
                    break;
                }
        } else {
            for (qint64 r = lngActual - 1; r >= 0; --r) {
                const DayKey d = dayOf(r);
                if (d != kSinDia && d <= t) {
                    encontrada = r;
                    break;
                }
            }
        }
    }
    if (encontrada)
        return *encontrada;
    if (bolAdelante)
        return lngActual == lngFilas - 1 ? Destination() : Destination(lngFilas - 1);
    return lngActual == 0 ? Destination() : Destination(0);
}

// The go-to-date answer: exactly eight digits ddmmyyyy forming a real calendar date of the years
// 100 to 9999; none otherwise (the box then comes back with the same text).
std::optional<QDate> parseGoToDate(const QString& strRespuesta);

// Where the go-to-date box lands: the first row whose day is on or after the date; when none is,
// the last row unless it is current already.
template<class DayOf>
Destination goToDateDestination(QDate fecha, qint64 lngActual, qint64 lngFilas, DayOf dayOf)
{
    if (lngFilas <= 0 || !fecha.isValid())
        return std::nullopt;
    const DayKey t = dayKeyOf(fecha);
    for (qint64 r = 0; r < lngFilas; ++r)
        if (dayOf(r) >= t)
            return r;
    return lngActual == lngFilas - 1 ? Destination() : Destination(lngFilas - 1);
}

} // namespace lumetra
