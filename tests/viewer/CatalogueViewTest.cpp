// SPDX-License-Identifier: GPL-3.0-or-later
// The catalogue list behaves as a list whatever view it is built on: Home and End go to the ends of
// the list, every row is as high as the first, and a load of rows again keeps that.

#include "viewer/CatalogueView.h"
#include "catalogue/CatalogueModel.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace lumetra;

namespace {

void fLlenar(CatalogueModel& m, int n)
{
    m.beginLoad(n);
    for (int i = 0; i < n; ++i) {
        const QByteArray ruta = "/r/carpeta/IMG_" + QByteArray::number(i) + ".JPG";
        m.appendRow(ruta, "2010/01/05 20:15:00", 1000 + i);
    }
    m.endLoad();
}

struct Lista {
    CatalogueModel modelo;
    CatalogueView vista;
    explicit Lista(int n)
    {
        fLlenar(modelo, n);
        vista.setModel(&modelo);
        vista.resize(500, 200);
        vista.show();
        vista.setFocus();
        vista.fSeleccionar(3);
    }
    int fila() const { return vista.currentIndex().row(); }
};

} // namespace

TEST(CatalogueViewKeys, HomeEndAndTheArrowsMoveOverRowsAsInAList)
{
    Lista l(40);
    QSignalSpy pulsadas(&l.vista, &CatalogueView::fFilaPulsada);
    const struct {
        Qt::Key tecla;
        int fila;
    } casos[] = {
        {Qt::Key_End, 39},
        {Qt::Key_Up, 38},
        {Qt::Key_Home, 0},
        {Qt::Key_Down, 1},
        {Qt::Key_Right, 1}, // a column further, the same row
        {Qt::Key_End, 39},
    };
    for (const auto& c : casos) {
        QTest::keyClick(&l.vista, c.tecla);
        EXPECT_EQ(l.fila(), c.fila) << QTest::toString(c.tecla);
        EXPECT_EQ(l.vista.lngSeleccionada(), c.fila);
    }
    // One report a change of row, none for the move along the row.
    EXPECT_EQ(pulsadas.count(), 5);
    EXPECT_EQ(pulsadas.last().at(0).toLongLong(), 39);
}

TEST(CatalogueViewRows, EveryRowIsAsHighAsTheFirstAsksAndStaysSoAfterAReload)
{
    Lista l(10);
    const QStyleOptionViewItem opt;
    int intAlto = 0;
    for (int c = 0; c < 4; ++c)
        intAlto = std::max(intAlto, l.vista.itemDelegate()->sizeHint(opt, l.modelo.index(0, c)).height());
    ASSERT_GT(intAlto, 0);
    for (int r : {0, 1, 9})
        EXPECT_EQ(l.vista.visualRect(l.modelo.index(r, 0)).height(), intAlto) << r;
    EXPECT_EQ(l.vista.visualRect(l.modelo.index(1, 0)).top(),
        l.vista.visualRect(l.modelo.index(0, 0)).top() + intAlto);

    l.modelo.fColumnas();
    fLlenar(l.modelo, 3000);
    EXPECT_EQ(l.vista.visualRect(l.modelo.index(2, 0)).top(),
        l.vista.visualRect(l.modelo.index(0, 0)).top() + 2 * intAlto);
    // The header lists the columns, no row numbers.
    EXPECT_FALSE(l.vista.verticalHeader()->isVisible());
    EXPECT_TRUE(l.vista.header()->isVisible());
}
