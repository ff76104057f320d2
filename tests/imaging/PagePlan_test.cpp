// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/PagePlan.h"

#include <gtest/gtest.h>

using lumetra::PagePlan;
using lumetra::planPage;
using Step = PagePlan::Step;

// Runs planPage over a table of cases. Rows count from zero and a page starts at a multiple of its
// size: row 9 with four a page starts at 8, so rows 8 and 9 load and the two buttons past the
// tenth row are cleared. A button whose tag already matches its row is kept.
TEST(PagePlan, StepsFollowTheTagsAndTheListEnd)
{
    const Step K = Step::Keep, L = Step::Load, C = Step::Clear;
    const struct {
        const char* caso;
        qint64 actual;
        int porPagina;
        qint64 filas;
        std::vector<qint64> tags;
        qint64 primero;
        std::vector<Step> pasos;
    } casos[] = {
        {"fresh page", 1, 4, 10, {-1, -1, -1, -1}, 0, {L, L, L, L}},
        {"same page", 3, 4, 10, {0, 1, 2, 3}, 0, {K, K, K, K}},
        {"next page", 5, 4, 10, {0, 1, 2, 3}, 4, {L, L, L, L}},
        {"last page not full", 9, 4, 10, {4, 5, 6, 7}, 8, {L, L, C, C}},
        {"some rows already shown", 4, 4, 10, {4, -1, 6, 3}, 4, {K, L, K, L}},
        {"one button a page", 7, 1, 10, {7}, 7, {K}},
        {"no buttons counted is one", 2, 0, 10, {}, 2, {L}},
        {"empty list", 0, 3, 0, {-1, -1, -1}, 0, {C, C, C}},
    };
    // EXPECT lets the remaining cases run after a failure, and caso tells which one failed.
    for (const auto& c : casos) {
        const PagePlan plan = planPage(c.actual, c.porPagina, c.filas, c.tags);
        EXPECT_EQ(plan.first, c.primero) << c.caso;
        EXPECT_EQ(plan.steps, c.pasos) << c.caso;
    }
}
