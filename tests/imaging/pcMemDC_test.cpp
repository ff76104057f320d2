// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/pcMemDC.h"

#include "ImagingFixtures.h"

#include <gtest/gtest.h>

using lumetra::pcMemDC;
using lumetra::test::fConMarca;

// Exercises the pcMemDC drawing surface from outside: bitmaps go in through CreateFromHBitmap, and
// the result is read back with Width, Height and Picture. Together the tests fix three rules: the
// surface does not shrink, growing it discards the old content, and a picture taken from it is a
// copy with a life of its own.
TEST(pcMemDC, NullBitmapLeavesNewSurfaceEmpty)
{
    pcMemDC dc;
    dc.CreateFromHBitmap(nullptr);
    QImage nula;
    dc.CreateFromHBitmap(&nula);
    EXPECT_EQ(dc.Width(), 0);
    EXPECT_EQ(dc.Height(), 0);
    EXPECT_TRUE(dc.Picture(0, 0, -1, -1).isNull());
}

TEST(pcMemDC, SmallerBitmapKeepsSizeAndOverwritesOnlyTopLeft)
{
    pcMemDC dc;
    const QImage grande = fConMarca(96, 72, Qt::red, Qt::red);
    dc.CreateFromHBitmap(&grande);
    ASSERT_EQ(dc.Width(), 96);
    ASSERT_EQ(dc.Height(), 72);
    QImage pequena(64, 64, QImage::Format_RGB32);
    pequena.fill(Qt::blue);
    dc.CreateFromHBitmap(&pequena);
    EXPECT_EQ(dc.Width(), 96);
    EXPECT_EQ(dc.Height(), 72);
    // The pixels are probed on both sides of the 64 pixel edge: 63 is the last blue one, 64 the
    // first that keeps its red.
    const QImage todo = dc.Picture(0, 0, -1, -1);
    EXPECT_EQ(todo.pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(todo.pixelColor(63, 63), QColor(Qt::blue));
    EXPECT_EQ(todo.pixelColor(64, 10), QColor(Qt::red));
    EXPECT_EQ(todo.pixelColor(10, 64), QColor(Qt::red));
    EXPECT_EQ(todo.pixelColor(95, 71), QColor(Qt::red));
}

TEST(pcMemDC, SizeOnlyGrowsAndGrowingLosesContent)
{
    pcMemDC dc;
    const QImage img = fConMarca(96, 72, Qt::green, Qt::green);
    dc.CreateFromHBitmap(&img);
    // 50 is below the current 96 and 72 equals the current height, so neither call grows the
    // surface and the green stays.
    dc.setWidth(50);
    dc.setHeight(72);
    EXPECT_EQ(dc.Width(), 96);
    EXPECT_EQ(dc.Height(), 72);
    EXPECT_EQ(dc.Picture(0, 0, -1, -1).pixelColor(5, 5), QColor(Qt::green));
    dc.setWidth(120);
    EXPECT_EQ(dc.Width(), 120);
    EXPECT_EQ(dc.Height(), 72);
    EXPECT_EQ(dc.Picture(0, 0, -1, -1).pixelColor(5, 5), QColor(Qt::black));
    // A larger bitmap grows both sides; the old content does not survive.
    const QImage alta = fConMarca(10, 100, Qt::white, Qt::white);
    // A 10 x 100 bitmap on a 120 x 72 surface gives 120 x 100, the larger of each side. (50, 50)
    // lies outside the bitmap and is black; (5, 95) lies inside it and is white.
    dc.CreateFromHBitmap(&alta);
    EXPECT_EQ(dc.Width(), 120);
    EXPECT_EQ(dc.Height(), 100);
    EXPECT_EQ(dc.Picture(0, 0, -1, -1).pixelColor(50, 50), QColor(Qt::black));
    EXPECT_EQ(dc.Picture(0, 0, -1, -1).pixelColor(5, 95), QColor(Qt::white));
}

TEST(pcMemDC, PicturesAreIndependentCopiesThatOutliveTheSurface)
{
    // Declared outside the block so that both pictures are read after dc has been destroyed.
    QImage fuera;
    QImage trozo;
    {
        pcMemDC dc;
        const QImage img = fConMarca(96, 72, Qt::yellow, Qt::magenta);
        dc.CreateFromHBitmap(&img);
        fuera = dc.Picture(0, 0, -1, -1);
        trozo = dc.Picture(20, 10, 30, -1);
        // Writing into the surface afterwards must not reach a picture already handed out.
        QImage azul(96, 72, QImage::Format_RGB32);
        azul.fill(Qt::blue);
        dc.CreateFromHBitmap(&azul);
        EXPECT_EQ(fuera.pixelColor(50, 50), QColor(Qt::yellow));
    }
    EXPECT_EQ(fuera.size(), QSize(96, 72));
    EXPECT_EQ(fuera.pixelColor(0, 0), QColor(Qt::magenta));
    EXPECT_EQ(fuera.pixelColor(50, 50), QColor(Qt::yellow));
    // The height of -1 gives the surface's full 72 rows even though the piece starts at row 10.
    EXPECT_EQ(trozo.size(), QSize(30, 72));
    EXPECT_EQ(trozo.pixelColor(0, 0), QColor(Qt::magenta)); // (20, 10) lies inside the 24 x 18 marker
    // This is (49, 70) on the surface, still within its 72 rows.
    EXPECT_EQ(trozo.pixelColor(29, 60), QColor(Qt::yellow));
}
