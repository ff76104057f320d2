// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which rows the buttons of a thumbnail page show and what each button must do to show it. Pure: it
// reads the rows the buttons show now (their tags) and touches neither widgets nor files.

#include <QtGlobal>
#include <vector>

namespace lumetra {

struct PagePlan {
    enum class Step {
        Keep, // the button already shows its row: picture, caption and tooltip stay
        Load, // the button takes a new row: it starts with an empty caption and gets a new picture
        Clear // past the last row (the last page is not full): hidden and emptied
    };
    qint64 first = 0; // row of button 0
    std::vector<Step> steps; // one per button

    qint64 row(int k) const { return first + k; }
};

// The page holding row lngActual (0-based) with intPorPagina buttons over lngFilas rows; tags[k] is the
// row button k shows now (-1 for none).
PagePlan planPage(qint64 lngActual, int intPorPagina, qint64 lngFilas, const std::vector<qint64>& tags);

} // namespace lumetra
