// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewer/PanelGeometry.h"

#include <gtest/gtest.h>

using namespace lumetra::geometry;

TEST(PanelGeometry, RejillaPorTamanoYPanel)
{
    struct Caso {
        int ancho, alto, tam;
        int cols, rows, porPagina, lado, pixeles;
    } casos[] = {
        {8000, 6000, 2, 3, 2, 6, 2240, 133},
        {8000, 6000, 1, 4, 3, 12, 1740, 100},
        {8000, 6000, 0, 6, 4, 24, 1240, 66},
        {1000, 6000, 2, 0, 2, 2, 2240, 133}, // narrower than a button: a page holds rows
        {100, 100, 0, 0, 0, 1, 1240, 66}, // nothing fits: still one button
        {-500, 6000, 0, 0, 4, 4, 1240, 66},
    };
    for (const Caso& c : casos) {
        const Grid r = gridFor(c.ancho, c.alto, c.tam);
        EXPECT_EQ(r, (Grid {c.lado, c.cols, c.rows, c.porPagina, c.pixeles})) << c.ancho << "x" << c.alto;
    }
}

TEST(PanelGeometry, BotonesFilaPorFilaDesdeElMargen)
{
    const Grid r = gridFor(8000, 6000, 1); // 4 x 3 of 1740
    EXPECT_EQ(buttonRect(r, 0, 3000, 360), (Rect {3060, 420, 1740, 1740}));
    EXPECT_EQ(buttonRect(r, 3, 3000, 360), (Rect {3060 + 3 * 1740, 420, 1740, 1740}));
    EXPECT_EQ(buttonRect(r, 4, 3000, 360), (Rect {3060, 420 + 1740, 1740, 1740}));
    EXPECT_EQ(buttonRect(r, 11, 3000, 360), (Rect {3060 + 3 * 1740, 420 + 2 * 1740, 1740, 1740}));

    const Grid una = gridFor(2000, 6000, 1); // one column: button 1 starts row two
    ASSERT_EQ(una.cols, 1);
    EXPECT_EQ(buttonRect(una, 1, 0, 0), (Rect {60, 60 + 1740, 1740, 1740}));
}

TEST(PanelGeometry, AnchoDeLaListaTrasSoltarElDivisor)
{
    struct Caso {
        int posicion, ventana, tam, esperado;
    } casos[] = {
        {11000, 12000, 2, 9520}, // the panel keeps T + 480
        {2500, 12000, 2, 2500}, {9520, 12000, 2, 9520}, {9521, 12000, 2, 9520}, {11000, 12000, 0, 10520},
        {-30, 12000, 2, 0}, {0, 12000, 2, 0}, {100, 2000, 2, 0}, // a window narrower than the minimum panel
    };
    for (const Caso& c : casos)
        EXPECT_EQ(limitListWidth(c.posicion, c.ventana, c.tam), c.esperado)
            << c.posicion << " in " << c.ventana;
}

TEST(PanelGeometry, EncajarYZoom)
{
    // 640 x 480 px in a frame of the same proportions fills it exactly.
    EXPECT_EQ(fitPicture(0, 4800, 3600, 640 * 15, 480 * 15), (Rect {0, 0, 4800, 3600}));
    // Portrait in a landscape frame: the frame's height, centred across.
    EXPECT_EQ(fitPicture(0, 8000, 6000, 3000, 6000), (Rect {2500, 0, 3000, 6000}));
    // Landscape, relatively wider than the frame: the frame's width, centred down.
    EXPECT_EQ(fitPicture(0, 6000, 6000, 6000, 3000), (Rect {0, 1500, 6000, 3000}));
    // Small pictures are enlarged to fit as well.
    EXPECT_EQ(fitPicture(0, 8000, 6000, 400, 300), (Rect {0, 0, 8000, 6000}));

    const Rect cien = fitPicture(100, 8000, 6000, 4000, 3000);
    EXPECT_EQ(cien, (Rect {2000, 1500, 4000, 3000}));
    EXPECT_FALSE(overflows(cien));
    const Rect cuatro = fitPicture(400, 8000, 6000, 4000, 3000);
    EXPECT_EQ(cuatro, (Rect {-4000, -3000, 16000, 12000}));
    EXPECT_TRUE(overflows(cuatro));
    EXPECT_EQ(fitPicture(12, 8000, 6000, 10000, 5000), (Rect {3400, 2700, 1200, 600}));
    EXPECT_EQ(fitPicture(0, 8000, 0, 10000, 5000).width, 0); // a frame of no height: nothing to show
}

TEST(PanelGeometry, ArrastreEnPasosDe480)
{
    const Rect img {-4000, -3000, 16000, 12000}; // 400 % in an 8000 x 6000 frame
    struct Caso {
        Rect imagen;
        double x, y;
        Position esperada;
    } casos[] = {
        {img, 1200, 1000, {-3520, -3000}}, // 200 right: one step right
        {img, 1190, 1000, {-4000, -3000}}, // 190 is not past the threshold
        {img, 800, 1000, {-4480, -3000}}, // left
        {img, 1000, 800, {-4000, -3480}}, // pointer up: the picture goes up
        {img, 1000, 1200, {-4000, -2520}}, // down
        {{-300, -3000, 16000, 12000}, 1200, 1000, {0, -3000}}, // stops at the frame's left edge
        {{-7800, -3000, 16000, 12000}, 800, 1000, {-8000, -3000}}, // and at its right edge
        {{1000, 1000, 6000, 4000}, 1500, 1500, {1000, 1000}}, // fits: never moves
        {{0, -3000, 6000, 12000}, 1500, 1500, {0, -2520}}, // only the overflowing direction
    };
    for (const Caso& c : casos)
        EXPECT_EQ(dragStep(c.imagen, 8000, 6000, c.x, c.y, 1000, 1000), c.esperada) << c.x << "," << c.y;
}

TEST(PanelGeometry, RedondeoDelZoom)
{
    struct Caso {
        double valor;
        int zoom;
    } casos[] = {{12.5, 12}, {24, 25}, {13.5, 14}, {50, 50}, {400, 400}, {0, 0}, {6.25, 6}, {23.6, 25}};
    for (const Caso& c : casos)
        EXPECT_EQ(roundZoom(c.valor), c.zoom) << c.valor;
}

TEST(PanelGeometry, CajasDeInformacionCrecenConSuTexto)
{
    struct Caso {
        const char* nombre;
        InfoTextSizes medidas;
        InfoBoxes esperadas;
    } casos[] = {
        // A small font: the boxes keep their placement, the notice sits at the window's right edge.
        {"small font", {180, 150, 150, 900, 1200},
            {{3150, 90, 1425, 255}, {4695, 90, 19200, 195}, {12000 - 1845, 90, 1845, 195}, 360}},
        // Taller texts: every box as tall as its text, the row 15 twips under the tallest.
        {"tall font", {300, 285, 270, 900, 1200},
            {{3150, 90, 1425, 300}, {4695, 90, 19200, 285}, {12000 - 1845, 90, 1845, 270}, 405, 405}},
        // A wider position text pushes the path box right by as much; a wider notice grows leftwards.
        {"wide texts", {180, 150, 150, 2025, 2400},
            {{3150, 90, 2025, 255}, {5295, 90, 19200, 195}, {12000 - 2400, 90, 2400, 195}, 360}},
        // Box 2 needs just the room between the position and the notice: it stays on the row.
        {"path box just fits", {180, 150, 150, 900, 1200, 12000 - 1845 - 4695},
            {{3150, 90, 1425, 255}, {4695, 90, 19200, 195}, {12000 - 1845, 90, 1845, 195}, 360}},
        // One twip more: box 2 goes under the toolbar, as wide as the window, and the list and the
        // panel start under it with the same margin.
        {"path box on a row of its own", {180, 285, 150, 900, 1200, 12000 - 1845 - 4695 + 1},
            {{3150, 90, 1425, 255}, {90, 360, 19200, 285}, {12000 - 1845, 90, 1845, 195}, 360 + 285 + 15,
                360}},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(infoBoxes(c.medidas, 12000, 19200), c.esperadas) << c.nombre;
}
