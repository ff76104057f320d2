// SPDX-License-Identifier: GPL-3.0-or-later
// The busy state's levels held by guards: however a level is left, the window comes back once, when
// the outermost one ends.

#include "viewer/BusyState.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

using namespace lumetra;

TEST(BusyStateGuard, NestedLevelsGiveTheWindowBackOnceAtTheOutermostEnd)
{
    QWidget ventana;
    int focos = 0;
    BusyState estado(ventana, [&] { ++focos; });
    // An inner operation that leaves early from the middle of its level.
    const auto fInterior = [&](bool bolSalirAntes) {
        const BusyState::Guard nivel(estado);
        if (bolSalirAntes)
            return;
        EXPECT_EQ(estado.intOcupado(), 2);
    };
    {
        const BusyState::Guard nivel(estado);
        EXPECT_FALSE(ventana.isEnabled());
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        fInterior(true);
        fInterior(false);
        EXPECT_EQ(estado.intOcupado(), 1);
        EXPECT_FALSE(ventana.isEnabled()) << "an inner level must not give the window back";
        EXPECT_EQ(focos, 0);
    }
    EXPECT_EQ(estado.intOcupado(), 0);
    EXPECT_TRUE(ventana.isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(focos, 1);
}
