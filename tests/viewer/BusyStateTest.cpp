// SPDX-License-Identifier: GPL-3.0-or-later
// The list's two flags held by guards: however a busy level is left, the window comes back once, when
// the outermost one ends; it is disabled, with the hourglass, as soon as events run while busy, and
// not touched by a level that lets none run; a move guard inside a running move takes nothing and
// gives nothing back.

#include "viewer/BusyState.h"
#include "catalogue/CatalogueModel.h"
#include "viewer/ListContext.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

using namespace lumetra;

TEST(BusyStateGuard, NestedLevelsGiveTheWindowBackOnceAtTheOutermostEnd)
{
    QWidget ventana;
    int focos = 0;
    BusyState estado(ventana, [&] { ++focos; });
    CatalogueModel filas;
    ListContext lista(filas, estado);
    // An inner operation that leaves early from the middle of its level.
    const auto fInterior = [&](bool bolSalirAntes) {
        const ListContext::BusyGuard nivel(lista);
        if (bolSalirAntes)
            return;
        EXPECT_EQ(lista.busyLevel(), 2);
    };
    {
        const ListContext::BusyGuard nivel(lista);
        EXPECT_TRUE(ventana.isEnabled()) << "nothing can reach the window before events run";
        QCoreApplication::processEvents();
        EXPECT_FALSE(ventana.isEnabled());
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        fInterior(true);
        fInterior(false);
        EXPECT_EQ(lista.busyLevel(), 1);
        EXPECT_FALSE(ventana.isEnabled()) << "an inner level must not give the window back";
        EXPECT_EQ(focos, 0);
    }
    EXPECT_FALSE(lista.busy());
    EXPECT_TRUE(ventana.isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(focos, 1);
}

TEST(ListContextGuard, AMoveInsideAMoveTakesNothingAndGivesNothingBack)
{
    QWidget ventana;
    BusyState estado(ventana, nullptr);
    CatalogueModel filas;
    ListContext lista(filas, estado);
    QSignalSpy cambios(&lista, &ListContext::movingChanged);
    {
        const ListContext::MoveGuard fuera(lista);
        EXPECT_TRUE(fuera);
        EXPECT_TRUE(lista.moving());
        {
            const ListContext::MoveGuard dentro(lista);
            EXPECT_FALSE(dentro) << "one move at a time";
        }
        EXPECT_TRUE(lista.moving()) << "the inner guard must not end the outer move";
    }
    EXPECT_FALSE(lista.moving());
    ASSERT_EQ(cambios.size(), 2);
    EXPECT_TRUE(cambios[0][0].toBool());
    EXPECT_FALSE(cambios[1][0].toBool());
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
    CatalogueModel filas;
    ListContext lista(filas, estado);
    {
        const ListContext::BusyGuard nivel(lista);
        EXPECT_FALSE(estado.bolVisible());
    }
    EXPECT_EQ(cambios, 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    bool bolOcupadaDentro = false;
    {
        const ListContext::BusyGuard nivel(lista);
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
