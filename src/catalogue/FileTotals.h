// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The text of "Mostrar Total": how many files the list shows and what they take, in megabytes.

#include <QString>

namespace lumetra {

// A number with pintDecimales decimals, rounded half away from zero, its whole part grouped by three
// with pchrMiles: "#,##0" and "#,##0.0" with the regional separators.
QString fFormatoNumero(double pdblValor, int pintDecimales, QChar pchrMiles, QChar pchrDecimal);

// lngFilas + " fotos.      " + CR LF CR LF + (dblTotalKB / 1024 as "#,##0.0") + " Mb.      " + CR LF.
QString fTextoTotal(qint64 plngFilas, double pdblTotalKB, QChar pchrMiles, QChar pchrDecimal);

} // namespace lumetra
