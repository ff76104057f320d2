// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewer/PanelGeometry.h"

#include <algorithm>
#include <cmath>

namespace lumetra::geometry {

// Turns window, font and picture measurements into rectangles and counts, keeping no state between
// calls. gridFor fixes the button side and column count that buttonRect then uses to place each
// index. The rectangle from fitPicture is likewise where dragStep begins, and each step's result
// feeds the next.
InfoBoxes infoBoxes(const InfoTextSizes& m, int intAnchoVentana, int intAnchoPantalla)
{
    InfoBoxes c;
    const int ancho1 = std::max(INFO1_ANCHO, m.intAncho1);
    const int ancho3 = std::max(INFO3_ANCHO, m.intAncho3);
    c.info1 = {INFO1_IZQUIERDA, INFO1_ARRIBA, ancho1, std::max(INFO1_ALTO, m.intAlto1)};
    c.info2 = {INFO2_IZQUIERDA + ancho1 - INFO1_ANCHO, INFO2_ARRIBA, intAnchoPantalla,
        std::max(INFO2_ALTO, m.intAlto2)};
    c.info3 = {intAnchoVentana - ancho3, INFO3_ARRIBA, ancho3, std::max(INFO3_ALTO, m.intAlto3)};
    // The row keeps the margin it has under box 1, the tallest box, at the smallest font.
    const int margen = ALTO_BARRA - INFO1_ARRIBA - INFO1_ALTO;
    // This needs box 2's left edge already shifted by box 1's growth. Even a width of 0 wraps in a
    // window under 6540 twips, where a notice of 1845 starts left of 4695.
    const bool bolDosFilas = c.info2.left + m.intAncho2 > c.info3.left;
    // On two rows box 2 no longer counts towards the first row's height, so box 1 takes its place
    // in the maximum.
    const Rect& bajo2 = bolDosFilas ? c.info1 : c.info2;
    const int bajo
        = std::max({c.info1.top + c.info1.height, bajo2.top + bajo2.height, c.info3.top + c.info3.height});
    c.intAltoHerramientas = c.intAltoBarra = std::max(ALTO_BARRA, bajo + margen);
    if (bolDosFilas) {
        c.info2.left = INFO2_FILA2_IZQUIERDA;
        c.info2.top = c.intAltoHerramientas;
        c.intAltoBarra = c.info2.top + c.info2.height + margen;
    }
    return c;
}

Grid gridFor(int intAnchoPanel, int intAltoPanel, int intTamMini)
{
    Grid r;
    const int S = intTamanos[std::clamp(intTamMini, 0, 2)];
    // The whole pixels inside S: 1000 twips ask the generator for 66.
    r.pixelesMiniatura = S / twips::kPerPixel;
    r.lado = S + BORDE_BOTON;
    // The width test ignores the 60-twip margin, so the last column may overhang the panel.
    r.cols = std::max(0, intAnchoPanel) / r.lado;
    r.rows = std::max(0, intAltoPanel) / r.lado;
    r.intPorPagina = r.rows * r.cols;
    // At least one count is zero here, so the sum is the other: 1000 by 3000 twips at the smallest
    // size has no column and 2 rows, giving 2 buttons.
    if (r.intPorPagina == 0)
        r.intPorPagina = r.rows + r.cols;
    if (r.intPorPagina == 0)
        r.intPorPagina = 1;
    return r;
}

Rect buttonRect(const Grid& r, int k, int intIzquierdaPanel, int intArribaPanel)
{
    const int x0 = intIzquierdaPanel + MARGEN_PANEL;
    const int y0 = intArribaPanel + MARGEN_PANEL;
    // With no column the buttons run on in one line, which keeps the count.
    const int col = r.cols > 0 ? k % r.cols : k;
    const int row = r.cols > 0 ? k / r.cols : 0;
    return {x0 + col * r.lado, y0 + row * r.lado, r.lado, r.lado};
}

int limitListWidth(int intPosicion, int intAnchoVentana, int intTamMini)
{
    if (intPosicion < 0)
        return 0;
    const int minimo = intTamanos[std::clamp(intTamMini, 0, 2)] + HOLGURA_PANEL;
    int ancho = intPosicion;
    // A 9000-twip window at the smallest size keeps 1480 for the panel, so a drop at 8000 gives
    // 7520.
    if (intAnchoVentana - ancho < minimo)
        ancho = intAnchoVentana - minimo;
    return std::max(0, ancho);
}

Rect fitPicture(int intZoom, int intAnchoMarco, int intAltoMarco, int intAnchoNatural, int intAltoNatural)
{
    double w = 0, h = 0;
    if (intZoom != 0) {
        w = double(intAnchoNatural) * intZoom / 100.0;
        h = double(intAltoNatural) * intZoom / 100.0;
    } else if (intAnchoNatural > 0 && intAltoNatural > 0 && intAltoMarco > 0) {
        // The tighter side decides, and small pictures are enlarged too: 3000 by 1000 in a frame
        // of 6000 by 4000 becomes 6000 by 2000.
        if (double(intAnchoMarco) / intAltoMarco < double(intAnchoNatural) / intAltoNatural) {
            w = intAnchoMarco;
            h = double(intAltoNatural) * intAnchoMarco / intAnchoNatural;
        } else {
            w = double(intAnchoNatural) * intAltoMarco / intAltoNatural;
            h = intAltoMarco;
        }
    }
    const int iw = int(std::lround(w)), ih = int(std::lround(h));
    // A side longer than the frame's gets a negative offset, which is what overflows tests.
    return {int(std::lround((intAnchoMarco - w) / 2)), int(std::lround((intAltoMarco - h) / 2)), iw, ih};
}

Position dragStep(const Rect& imagen, int intAnchoMarco, int intAltoMarco, double X, double Y,
    double dblArrastreX, double dblArrastreY)
{
    Position p {imagen.left, imagen.top};
    const bool anchaDeMas = imagen.width > intAnchoMarco;
    const bool altaDeMas = imagen.height > intAltoMarco;
    // However far the pointer went, one move shifts by one step, clamped so that no gap opens at
    // the edge: 9000 wide in 6000 stays between -3000 and 0.
    if (X > dblArrastreX + UMBRAL_ARRASTRE && anchaDeMas)
        p.left = std::min(0, p.left + PASO_ARRASTRE);
    if (X < dblArrastreX - UMBRAL_ARRASTRE && anchaDeMas)
        p.left = std::max(intAnchoMarco - imagen.width, p.left - PASO_ARRASTRE);
    if (Y < dblArrastreY - UMBRAL_ARRASTRE && altaDeMas)
        p.top = std::max(intAltoMarco - imagen.height, p.top - PASO_ARRASTRE);
    if (Y > dblArrastreY + UMBRAL_ARRASTRE && altaDeMas)
        p.top = std::min(0, p.top + PASO_ARRASTRE);
    return p;
}

int roundZoom(double dblValor)
{
    const int z = int(std::nearbyint(dblValor)); // default rounding mode: halves to even
    // Both 23.5 and 24.5 round to 24 and so become 25, while 12.5 gives 12.
    return z == 24 ? 25 : z;
}

} // namespace lumetra::geometry
