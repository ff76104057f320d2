// SPDX-License-Identifier: GPL-3.0-or-later
// The busy state's levels held by guards: however a level is left, the window comes back once, when
// the outermost one ends; it is disabled, with the hourglass, as soon as events run while busy, and
// not touched by a level that lets none run.

#include "viewer/BusyState.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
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
        EXPECT_TRUE(ventana.isEnabled()) << "nothing can reach the window before events run";
        QCoreApplication::processEvents();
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

// A level that lets no events run leaves the window alone (no change of state, so nothing repainted);
// one whose events wait in an event loop (a dialog) has the window busy before the first of them.
TEST(BusyStateGuard, TheWindowIsDisabledOnlyWhenEventsRunWhileBusy)
{
    QWidget ventana;
    int cambios = 0;
    struct Contador : QObject {
        int& n;
        explicit Contador(int& c)
            : n(c)
        {
        }
        bool eventFilter(QObject*, QEvent* e) override
        {
            n += e->type() == QEvent::EnabledChange;
            return false;
        }
    } contador(cambios);
    ventana.installEventFilter(&contador);
    BusyState estado(ventana, {});
    {
        const BusyState::Guard nivel(estado);
        EXPECT_FALSE(estado.bolVisible());
    }
    EXPECT_EQ(cambios, 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    bool bolOcupadaDentro = false;
    {
        const BusyState::Guard nivel(estado);
        QEventLoop bucle;
        QTimer::singleShot(0, &bucle, [&] {
            bolOcupadaDentro = !ventana.isEnabled() && QApplication::overrideCursor() != nullptr;
            bucle.quit();
        });
        bucle.exec();
    }
    EXPECT_TRUE(bolOcupadaDentro);
    EXPECT_TRUE(ventana.isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(cambios, 2);
}
