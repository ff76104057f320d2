// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/PagePlan.h"

#include <algorithm>

namespace lumetra {

// Turns the current row into a page and one step per button. With 10 buttons, row 23 and 25 rows,
// the page starts at 20; buttons 0 to 4 keep or load.
PagePlan planPage(qint64 lngActual, int intPorPagina, qint64 lngFilas, const std::vector<qint64>& tags)
{
    PagePlan plan;
    const int n = std::max(1, intPorPagina);
    plan.first = (std::max<qint64>(0, lngActual) / n) * n;
    plan.steps.resize(size_t(n));
    for (int k = 0; k < n; ++k) {
        const qint64 j = plan.row(k);
        // Buttons beyond the end of tags count as showing nothing.
        const qint64 tag = size_t(k) < tags.size() ? tags[size_t(k)] : -1;
        if (tag == j)
            plan.steps[size_t(k)] = PagePlan::Step::Keep;
        else if (j <= lngFilas - 1)
            plan.steps[size_t(k)] = PagePlan::Step::Load;
        else
            plan.steps[size_t(k)] = PagePlan::Step::Clear;
    }
    return plan;
}

} // namespace lumetra
