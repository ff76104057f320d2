// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/AdvanceRule.h"

#include "catalogue/LocalTime.h"

namespace lumetra {

// Works out the day a date move aims at, and converts between days, their yyyymmdd keys, catalogue
// date lines and mode codes. A date line becomes a QDate and then a key; kSinDia carries a failure
// through each step, so callers test for one value. Target days are computed on QDate, which
// handles month lengths and leap years. The names here must stay in AdvanceMode order, since
// advanceIndicatorText indexes them by mode number.
QStringList fNombresAvance()
{
    return {QStringLiteral("Normal"), QStringLiteral("Carpeta"), QStringLiteral("Día"),
        QStringLiteral("Semana"), QStringLiteral("Mes"), QStringLiteral("Año")};
}

int nextAdvanceMode(int intModo)
{
    const int intSiguiente = intModo + 1;
    // Year (5) wraps to 0, and a negative result also falls back to Normal.
    return intSiguiente > kUltimoModoAvance || intSiguiente < 0 ? 0 : intSiguiente;
}

QString advanceIndicatorText(int intModo, const QStringList& strNombres)
{
    if (intModo <= 0 || intModo > kUltimoModoAvance || intModo >= strNombres.size())
        return {};
    return QStringLiteral("[Avance por ") + strNombres.at(intModo).toUpper() + QLatin1Char(']');
}

std::optional<char> advanceModeCode(int intModo)
{
    // Starts at Folder, hence the index less one: Week (3) gives 'S'. Keep in step with
    // advanceModeFromCode.
    static constexpr char kCodigos[] = {'C', 'D', 'S', 'M', 'A'};
    if (intModo < 1 || intModo > kUltimoModoAvance)
        return std::nullopt;
    return kCodigos[intModo - 1];
}

std::optional<AdvanceMode> advanceModeFromCode(char chrCodigo)
{
    switch (chrCodigo) {
    case 'C':
        return AdvanceMode::Folder;
    case 'D':
        return AdvanceMode::Day;
    case 'S':
        return AdvanceMode::Week;
    case 'M':
        return AdvanceMode::Month;
    case 'A':
        return AdvanceMode::Year;
    default:
        return std::nullopt;
    }
}

DayKey dayKeyOf(QDate d)
{
    // These limits keep a real day's key within eight digits and never equal to kSinDia.
    if (!d.isValid() || d.year() < 1 || d.year() > 9999)
        return kSinDia;
    return static_cast<DayKey>(d.year() * 10000 + d.month() * 100 + d.day());
}

QDate dateOfDayKey(DayKey k)
{
    if (k == kSinDia)
        return {};
    return QDate(int(k / 10000), int(k / 100 % 100), int(k % 100));
}

DayKey dayKeyFromText(QStringView strFecha)
{
    const std::optional<WallClock> c = readCatalogueDate(strFecha);
    return c ? dayKeyOf(QDate(c->year, c->month, c->day)) : kSinDia;
}

DayKey advanceTargetDay(AdvanceMode modo, int intDireccion, DayKey diaActual)
{
    const QDate d = dateOfDayKey(diaActual);
    if (!d.isValid())
        return kSinDia;
    const bool bolAdelante = intDireccion > 0;
    QDate t;
    switch (modo) {
    case AdvanceMode::Day:
        t = d.addDays(bolAdelante ? 1 : -1);
        break;
    case AdvanceMode::Week: {
        const int w = d.dayOfWeek(); // Monday 1 ... Sunday 7
        // From a Wednesday (3), five days on is Monday and three days back is Sunday.
        t = bolAdelante ? d.addDays(8 - w) : d.addDays(-w);
        break;
    }
    case AdvanceMode::Month:
        t = bolAdelante ? QDate(d.year(), d.month(), 1).addMonths(1)
                        : QDate(d.year(), d.month(), 1).addDays(-1);
        break;
    case AdvanceMode::Year:
        t = bolAdelante ? QDate(d.year() + 1, 1, 1) : QDate(d.year() - 1, 12, 31);
        break;
    case AdvanceMode::Normal:
    case AdvanceMode::Folder:
        return kSinDia;
    }
    // A target outside the years 1 to 9999 becomes kSinDia here.
    return dayKeyOf(t);
}

std::optional<QDate> parseGoToDate(const QString& strRespuesta)
{
    if (strRespuesta.size() != 8)
        return std::nullopt;
    // Checked first because toInt would also accept a sign, as in "+1".
    for (QChar c : strRespuesta)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    const int intDia = strRespuesta.mid(0, 2).toInt();
    const int intMes = strRespuesta.mid(2, 2).toInt();
    const int intAno = strRespuesta.mid(4, 4).toInt();
    // The date type of the answer starts at the year 100.
    if (intAno < 100)
        return std::nullopt;
    const QDate d(intAno, intMes, intDia);
    // Rejects days the calendar lacks, such as 29022023.
    if (!d.isValid())
        return std::nullopt;
    return d;
}

} // namespace lumetra
