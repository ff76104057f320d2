// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The viewing panel's geometry as pure functions in twips (15 to a screen pixel): the layout of the
// window's controls, the thumbnail grid, the fitted and zoomed picture and its drag steps.

#include "viewer/Twips.h"

namespace lumetra::geometry {

// Fixed placement of the window's controls.
inline constexpr int ALTO_BARRA = 360; // toolbar row; lstFotos and lblFondo start below it
inline constexpr int INFO1_IZQUIERDA = 3150, INFO1_ARRIBA = 90, INFO1_ANCHO = 1425, INFO1_ALTO = 255;
inline constexpr int INFO2_IZQUIERDA = 4695, INFO2_ARRIBA = 90, INFO2_ALTO = 195;
inline constexpr int INFO3_ARRIBA = 90, INFO3_ANCHO = 1845, INFO3_ALTO = 195;
inline constexpr int ANCHO_DIVISOR = 75;
inline constexpr int SOLAPE_DIVISOR = 15; // the splitter overlaps the list by this much
inline constexpr int MARGEN_PANEL = 60; // frame and first thumbnail sit this far inside lblFondo
inline constexpr int HOLGURA_PANEL = 480; // the panel keeps room for one thumbnail plus this
inline constexpr int ANCHO_INICIAL = 3000;

// Thumbnail sizes, indexed by intTamMini; a button is the size plus a 240-twip border.
inline constexpr int intTamanos[3] = {1000, 1500, 2000};
inline constexpr int BORDE_BOTON = 240;

// Dragging an oversized picture.
inline constexpr int UMBRAL_ARRASTRE = 190;
inline constexpr int PASO_ARRASTRE = 480;

struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
};

// The information boxes and the toolbar row under them. The placement above is for a small font;
// each box grows to what its text needs in the font in use (never shrinks), the path box moves
// right by what the position box grew, and the toolbar row grows with the tallest box, so the list
// and the panel start lower by as much. When the row has no room between the position and the
// notice for the path box's date, size and a long file name, the path box takes a second row of
// its own under the toolbar, as wide as the window.
struct InfoBoxes {
    Rect info1, info2, info3;
    int intAltoBarra = ALTO_BARRA; // where the list and the panel start
    int intAltoHerramientas = ALTO_BARRA; // the toolbar's own height: the first row
    bool operator==(const InfoBoxes&) const = default;
};
struct InfoTextSizes {
    int intAlto1 = 0, intAlto2 = 0, intAlto3 = 0; // heights the texts need, twips
    int intAncho1 = 0, intAncho3 = 0; // widths of the longest texts of boxes 1 and 3
    int intAncho2 = 0; // what box 2 must show beside the notice; 0 asks for no room
};
inline constexpr int INFO2_FILA2_IZQUIERDA = 90; // box 2 on a row of its own
InfoBoxes infoBoxes(const InfoTextSizes& m, int intAnchoVentana, int intAnchoPantalla);

struct Grid {
    int lado = 0; // button side
    int cols = 0, rows = 0;
    int intPorPagina = 1;
    int pixelesMiniatura = 0; // the thumbnail asked of the generator, each side
    bool operator==(const Grid&) const = default;
};
Grid gridFor(int intAnchoPanel, int intAltoPanel, int intTamMini);
// Position of button k: button 0 at the panel's corner plus the margin, the first row continuing to
// its right, every further row starting under it.
Rect buttonRect(const Grid& r, int k, int intIzquierdaPanel, int intArribaPanel);

// The list width for a splitter drop at intPosicion in a window intAnchoVentana wide. A window too
// narrow for the panel's minimum would give a negative width: it is kept at 0.
int limitListWidth(int intPosicion, int intAnchoVentana, int intTamMini);

// The picture's rectangle inside the frame for a zoom in percent (0 fits it to the frame).
Rect fitPicture(int intZoom, int intAnchoMarco, int intAltoMarco, int intAnchoNatural, int intAltoNatural);
// A picture larger than the frame in either direction shows the move pointer.
inline bool overflows(const Rect& imagen)
{
    return imagen.left < 0 || imagen.top < 0;
}

// One pointer move of a drag: the picture's new left and top. X, Y are the pointer relative to the
// picture, dblArrastreX/Y where the drag began, also relative to the picture.
struct Position {
    int left = 0, top = 0;
    bool operator==(const Position&) const = default;
};
Position dragStep(const Rect& imagen, int intAnchoMarco, int intAltoMarco, double X, double Y,
    double dblArrastreX, double dblArrastreY);

// fZoom's value to the stored zoom: nearest integer, halves to the even neighbour, and 24 back to 25.
int roundZoom(double dblValor);

} // namespace lumetra::geometry
