// SPDX-License-Identifier: GPL-3.0-or-later
// The date layer's calendar against the window's date type: clsFile hands its days to QDate and its
// comparisons to the layer, so the two must agree on every day, the years before 1 included.
#include "dates/FileDates.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {

TEST(Calendar, SameDaysAndDayCountsAsTheWindowsDateType)
{
    namespace dates = lumetra::dates;
    const qint64 origen = QDate(2000, 3, 1).toJulianDay();
    const int64_t nuestroOrigen = dates::dayNumber(2000, 3, 1);
    int intFallos = 0;
    for (int y = -1601; y <= 2401 && intFallos < 5; ++y) {
        for (int m = 0; m <= 13; ++m) {
            for (int d = 0; d <= 32; ++d) {
                const bool bolValido = QDate::isValid(y, m, d);
                bool bolIgual = dates::isValidDay(y, m, d) == bolValido;
                if (bolIgual && bolValido)
                    bolIgual
                        = dates::dayNumber(y, m, d) - nuestroOrigen == QDate(y, m, d).toJulianDay() - origen;
                if (!bolIgual && ++intFallos <= 5)
                    ADD_FAILURE() << y << "-" << m << "-" << d << ": QDate says " << bolValido;
            }
        }
    }
}

} // namespace
