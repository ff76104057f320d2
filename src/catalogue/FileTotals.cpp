// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/FileTotals.h"

#include <cmath>

namespace lumetra {

// Builds the photo count and megabyte text of a list, using a number formatter that takes its
// separators from the caller. The formatter scales and rounds once, then splits the resulting
// integer, so a carry needs no special case: 9.96 with one decimal becomes 100 units and prints as
// 10.0.
QString fFormatoNumero(double pdblValor, int pintDecimales, QChar pchrMiles, QChar pchrDecimal)
{
    const double dblEscala = std::pow(10.0, pintDecimales);
    const bool bolNegativo = pdblValor < 0;
    // Whole units of the last decimal; the small nudge keeps 1.25 from printing as 1.2 when the
    // binary value lies just below it.
    const auto lngUnidades
        = static_cast<long long>(std::floor(std::fabs(pdblValor) * dblEscala + 0.5 + 1e-9));
    const long long lngEntero = lngUnidades / static_cast<long long>(dblEscala);
    const long long lngFraccion = lngUnidades % static_cast<long long>(dblEscala);

    const QString strDigitos = QString::number(lngEntero);
    QString strEntero;
    for (int i = 0; i < strDigitos.size(); ++i) {
        // A separator goes before a digit when a multiple of three digits remains: in 1234567, at
        // i = 1 and i = 4.
        if (i > 0 && (strDigitos.size() - i) % 3 == 0)
            strEntero += pchrMiles;
        strEntero += strDigitos[i];
    }
    // The sign follows the rounded units, so -0.04 with one decimal prints as 0.0.
    QString s = (bolNegativo && lngUnidades != 0 ? QStringLiteral("-") : QString()) + strEntero;
    if (pintDecimales > 0)
        s += pchrDecimal + QString::number(lngFraccion).rightJustified(pintDecimales, QLatin1Char('0'));
    return s;
}

QString fTextoTotal(qint64 plngFilas, double pdblTotalKB, QChar pchrMiles, QChar pchrDecimal)
{
    const QString strFin = QStringLiteral("\r\n");
    return QString::number(plngFilas) + QStringLiteral(" fotos.      ") + strFin + strFin
        + fFormatoNumero(pdblTotalKB / 1024.0, 1, pchrMiles, pchrDecimal) + QStringLiteral(" Mb.      ")
        + strFin;
}

} // namespace lumetra
