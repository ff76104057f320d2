// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a picture fits a thumbnail box.

#include <QSize>
#include <algorithm>
#include <cmath>

namespace lumetra {

// tam fitted into caja keeping proportions (sides rounded to the nearest pixel, at least 1), never
// enlarged; without the aspect flag the box itself.
inline QSize fitToBox(QSize tam, QSize caja, bool bolAspecto = true)
{
    if (!bolAspecto)
        return caja;
    if (tam.isEmpty())
        return {};
    if (tam.width() <= caja.width() && tam.height() <= caja.height())
        return tam;
    const double escala = std::min(double(caja.width()) / tam.width(), double(caja.height()) / tam.height());
    const int w = std::clamp(int(std::lround(tam.width() * escala)), 1, caja.width());
    const int h = std::clamp(int(std::lround(tam.height() * escala)), 1, caja.height());
    return {w, h};
}

} // namespace lumetra
