// SPDX-License-Identifier: GPL-3.0-or-later
// The window's size and place: the rules on their own, the settings they are kept in, and the main
// window opening on a known screen, closing, and opening again as it was left; its menu keys.

#include "viewer/WindowPlacement.h"
#include "catalogue/IniFile.h"
#include "support/TestFiles.h"
#include "support/WindowTest.h"
#include "viewer/CatalogueView.h"
#include "viewer/MainMenu.h"

#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace lumetra;

namespace {

const QRect kPantalla(0, 0, 1280, 1000); // a 1280 x 1024 screen less its panel
// The fixed size handed to fEstadoInicial as its fallback, which the second case expects back
// unchanged when the screen is an empty rectangle.
const QSize kFijo(792, 565);

// One call to fEstadoInicial with its expected answer. An empty guardado means no settings were
// kept, and situable false means the desktop does not let a window choose its place, so posicion
// is then expected empty even when one was remembered.
struct Caso {
    const char* nombre;
    QRect area;
    std::optional<WindowState> guardado;
    bool situable;
    QSize tamano;
    std::optional<QPoint> posicion;
    bool maximizada;
};

// First start takes four fifths of the screen: 1280 x 1000 gives 1024 x 800. The upper limit
// leaves 16 pixels of width and 64 of height, so 800 x 600 gives 784 x 536 and a remembered 1900 x
// 1100 on 1024 x 768 becomes 1008 x 704. A place at x 2500 lies past the 1280 edge and is dropped,
// while (1100, 900) still shows a corner of 180 x 100 and is kept.
TEST(WindowPlacement, OpensFromTheScreenAndTheSettings)
{
    const WindowState guardado {QSize(900, 700), QPoint(100, 50), false};
    const Caso casos[] = {
        {"first start uses the screen", kPantalla, std::nullopt, true, QSize(1024, 800), std::nullopt, false},
        {"no screen known: the fixed size", QRect(), std::nullopt, true, kFijo, std::nullopt, false},
        {"a small screen is filled, not overflowed", QRect(0, 0, 800, 600), std::nullopt, true,
            QSize(784, 536), std::nullopt, false},
        {"remembered size and place", kPantalla, guardado, true, QSize(900, 700), QPoint(100, 50), false},
        {"Wayland: the size, never the place", kPantalla, guardado, false, QSize(900, 700), std::nullopt,
            false},
        {"remembered on a larger screen: cut to this one", QRect(0, 0, 1024, 768),
            WindowState {QSize(1900, 1100), QPoint(0, 0), true}, true, QSize(1008, 704), QPoint(0, 0), true},
        {"a place off the screen is left to the desktop", kPantalla,
            WindowState {QSize(900, 700), QPoint(2500, 40), false}, true, QSize(900, 700), std::nullopt,
            false},
        {"a place mostly off the screen but reachable is kept", kPantalla,
            WindowState {QSize(900, 700), QPoint(1100, 900), false}, true, QSize(900, 700), QPoint(1100, 900),
            false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const WindowState e = fEstadoInicial(c.area, kFijo, c.guardado, c.situable);
        EXPECT_EQ(e.size, c.tamano);
        // Both sides are optionals, so "no place" and a place at (0, 0) are different answers and
        // cannot be taken for each other.
        EXPECT_EQ(e.position, c.posicion);
        EXPECT_EQ(e.maximized, c.maximizada);
    }
}

// List widths are in twips, 15 to a pixel, while the window's width is passed in pixels. For a
// 700-pixel window the limit is 700 * 15 * 3 / 5 = 6300 twips; for 300 pixels it would be 2700, so
// the floor of 3000 wins.
TEST(WindowPlacement, ListWidthFitsItsColumnsOnAKnownScreen)
{
    int intColumnas = 0;
    for (int a : CatalogueView::intAnchos)
        intColumnas += a;
    // With no screen known the old default comes back whatever the window's width.
    EXPECT_EQ(fAnchoListaInicial(QRect(), 1024), 3000);
    EXPECT_GT(fAnchoListaInicial(kPantalla, 1024), intColumnas);
    // Never more than 3/5 of the window, never less than the old default.
    EXPECT_EQ(fAnchoListaInicial(kPantalla, 700), 700 * 15 * 3 / 5);
    EXPECT_EQ(fAnchoListaInicial(kPantalla, 300), 3000);
}

TEST(WindowPlacement, SettingsKeysRoundTripAndOldFilesReadAsNone)
{
    QTemporaryDir d;
    ASSERT_TRUE(d.isValid());
    const QString raiz = d.path() + QLatin1Char('/');
    const QByteArray viejo = "[GENERAL]\r\nANCHO=2400\r\nTAM_MINI=1\r\n";
    test::writeFile(raiz + QStringLiteral("Lumetra.ini"), viejo);
    // One IniFile serves the whole test while the file is rewritten under it, so the later reads
    // also prove that it does not answer from values read earlier.
    IniFile ini(raiz, true);
    EXPECT_FALSE(fLeerEstadoVentana(ini));
    EXPECT_EQ(test::readFile(raiz + QStringLiteral("Lumetra.ini")), viejo); // reading writes nothing

    // A negative x is a legal place, and its sign has to survive being written as text and read
    // back.
    fEscribirEstadoVentana(ini, WindowState {QSize(1000, 720), QPoint(-4, 30), true});
    const auto leido = fLeerEstadoVentana(ini);
    ASSERT_TRUE(leido);
    EXPECT_EQ(leido->size, QSize(1000, 720));
    EXPECT_EQ(leido->position, QPoint(-4, 30));
    EXPECT_TRUE(leido->maximized);
    EXPECT_EQ(ini.fLeerAncho(), 2400); // the other keys are untouched

    // Without a place (Wayland) the size alone is kept.
    test::writeFile(
        raiz + QStringLiteral("Lumetra.ini"), "[GENERAL]\r\nVENTANA_ANCHO=800\r\nVENTANA_ALTO=x\r\n");
    // A height that is not a number voids the whole state, the valid width of 800 included: half a
    // size is never returned.
    EXPECT_FALSE(fLeerEstadoVentana(ini));
    test::writeFile(
        raiz + QStringLiteral("Lumetra.ini"), "[GENERAL]\r\nVENTANA_ANCHO=800\r\nVENTANA_ALTO=600\r\n");
    // The missing place and maximised keys do not void the state: they read as no position and not
    // maximised.
    const auto solo = fLeerEstadoVentana(ini);
    ASSERT_TRUE(solo);
    EXPECT_EQ(solo->position, std::nullopt);
    EXPECT_FALSE(solo->maximized);
}

class WindowOpen : public test::WindowTest {
protected:
    // Call it before fArrancar, whose start lists the tree. One byte is enough, since these tests
    // need a row in the list and not a picture.
    void fUnaFoto()
    {
        test::writeFile(fRaiz() + QStringLiteral("a.jpg"), "x", QDateTime(QDate(2009, 7, 15), QTime(10, 0)));
    }
};

TEST_F(WindowOpen, OpensToTheScreenShowsTheColumnsAndReopensAsLeft)
{
    fUnaFoto();
    // The screen stays the same for both starts, so the second one's 900 x 650 can come from the
    // settings alone; without them it would be 1024 x 800 again.
    platform.areaPantalla = kPantalla;
    {
        // The inner scope destroys the first window before its settings are read and the second
        // one opens on the same tree.
        auto v = fArrancar();
        EXPECT_EQ(v->size(), QSize(1024, 800));
        // The list shows its four columns whole.
        QHeaderView* h = v->lstFotos()->header();
        // Section 3 is the last column, so its right edge inside the viewport means that no column
        // is cut.
        EXPECT_LE(h->sectionViewportPosition(3) + h->sectionSize(3), v->lstFotos()->viewport()->width());
        v->resize(900, 650);
        v->close();
    }
    const QByteArray ini = test::readFile(fRaiz() + QStringLiteral("Lumetra.ini"));
    EXPECT_TRUE(ini.contains("VENTANA_ANCHO=900")) << ini.constData();
    EXPECT_TRUE(ini.contains("VENTANA_ALTO=650")) << ini.constData();
    EXPECT_TRUE(ini.contains("VENTANA_MAXIMIZADA=0")) << ini.constData();
    auto v = fArrancar();
    EXPECT_EQ(v->size(), QSize(900, 650));
}

TEST_F(WindowOpen, AltWithAMenusLetterOpensItAndF10TheBar)
{
    // On an empty tree too: the menu bar's keys do not need a list.
    platform.areaPantalla = kPantalla;
    auto v = fArrancar();
    MainMenu& m = v->menu();
    struct {
        Qt::Key tecla;
        QMenu* menu;
    } const casos[] = {
        {Qt::Key_F, m.mnuFoto}, {Qt::Key_B, m.mnuBaul}, {Qt::Key_O, m.mnuOpciones}, {Qt::Key_A, m.mnuAyuda}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.menu->objectName().toStdString());
        // The key goes to the list, not to the menu bar, because that is where the focus normally
        // is: the list must let Alt and a letter through.
        QTest::keyClick(v->lstFotos(), c.tecla, Qt::AltModifier);
        EXPECT_EQ(v->menuBar()->activeAction(), c.menu->menuAction());
        EXPECT_TRUE(c.menu->isVisible());
        // Closing the menu and clearing the active entry keeps one case's result from making the
        // next one pass.
        c.menu->hide();
        v->menuBar()->setActiveAction(nullptr);
    }
    QTest::keyClick(v->lstFotos(), Qt::Key_F10);
    EXPECT_EQ(v->menuBar()->activeAction(), m.mnuFoto->menuAction());
}

} // namespace
