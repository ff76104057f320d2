// SPDX-License-Identifier: GPL-3.0-or-later
// Full screen (F9) and the slideshow (F8): the slideshow's order on its own, then the window going
// into either mode and out of it with Esc, its keys still working, and the chosen pace kept.

#include "viewer/FullScreenMode.h"
#include "commands/NavigationCommands.h"
#include "support/TestFiles.h"
#include "support/WindowTest.h"
#include "viewer/CatalogueView.h"
#include "viewer/MainMenu.h"
#include "viewer/PhotoFrame.h"
#include "viewer/ViewPanel.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace lumetra;

namespace {

TEST(SlideshowOrder, NextPhotoByDateFromTheCurrentOne)
{
    // List order is not date order; row 3 is a video; rows 1 and 4 share a date.
    const QStringList fechas = {"2009/01/03 10:00:00", "2009/01/02 10:00:00", "2009/01/01 10:00:00",
        "2009/01/02 11:00:00", "2009/01/02 10:00:00"};
    const auto fFecha = [&](qint64 r) { return fechas[int(r)]; };
    const auto fFoto = [](qint64 r) { return r != 3; };
    struct {
        qint64 actual;
        std::optional<qint64> siguiente;
    } const casos[] = {
        {2, 1}, // the earliest, then the first of two equal dates
        {1, 4}, // then the other one with that date
        {4, 0}, // the video at 11:00 is skipped
        {3, 0}, // from a video, the next photo
        {0, std::nullopt}, // the last one
        {9, std::nullopt},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.actual);
        EXPECT_EQ(fSiguienteFoto(fechas.size(), c.actual, fFecha, fFoto), c.siguiente);
    }
}

class FullScreen : public test::WindowTest {
protected:
    void SetUp() override
    {
        test::WindowTest::SetUp();
        // Names in the reverse of date order, so the list sorted by name is not in date order.
        const char* const nombres[] = {"d.jpg", "c.mp4", "b.jpg", "a.jpg"};
        for (int i = 0; i < 4; ++i)
            test::writeFile(fRaiz() + QString::fromLatin1(nombres[i]), "x",
                QDateTime(QDate(2009, 7, 10 + i), QTime(10, 0)));
    }
    static QString fActual(frmMain& v) { return v.fCelda(v.lngActual() + 1, Cell::Name); }
    static QRect fRecuadro(frmMain& v)
    {
        return v.findChild<PhotoFrame*>(QStringLiteral("frmRecuadro"))->geometry();
    }
};

TEST_F(FullScreen, F9ShowsTheFullViewAloneAndEscLeavesThenResetsTheAdvanceMode)
{
    auto v = fArrancar();
    ASSERT_TRUE(v->fModoMiniaturas());
    v->activateWindow(); // the menu's keys are the active window's
    ASSERT_TRUE(QTest::qWaitForWindowActive(v.get()));
    QTest::keyClick(v->lstFotos(), Qt::Key_Less); // advance mode "Carpeta"
    ASSERT_EQ(v->navegacion().avance().intModoAvance(), 1);

    QTest::keyClick(v->lstFotos(), Qt::Key_F9);
    EXPECT_TRUE(v->windowState() & Qt::WindowFullScreen);
    EXPECT_FALSE(v->menuBar()->isVisible());
    EXPECT_FALSE(v->fModoMiniaturas());
    // The desktop's resize is laid out once it has settled.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fRecuadro(*v) == v->centralWidget()->rect(); }));
    // The full view's keys still work.
    const QString strAntes = fActual(*v);
    QTest::keyClick(v->lstFotos(), Qt::Key_F12);
    EXPECT_NE(fActual(*v), strAntes);
    // And the menu bar's keys, though the bar is hidden.
    QSignalSpy ayuda(v->menu().mnuAyudaAyuda, &QAction::triggered);
    QTest::keyClick(v->lstFotos(), Qt::Key_F1);
    EXPECT_EQ(ayuda.size(), 1) << "F1 in full screen";

    QTest::keyClick(v->lstFotos(), Qt::Key_Escape);
    EXPECT_FALSE(v->windowState() & Qt::WindowFullScreen);
    EXPECT_TRUE(v->menuBar()->isVisible());
    EXPECT_TRUE(v->fModoMiniaturas()) << "the window goes back to the thumbnail page it came from";
    EXPECT_TRUE(QTest::qWaitFor([&] { return fRecuadro(*v).top() > 0; }));
    EXPECT_EQ(v->navegacion().avance().intModoAvance(), 1) << "the first Esc only leaves full screen";
    QTest::keyClick(v->lstFotos(), Qt::Key_Escape);
    EXPECT_EQ(v->navegacion().avance().intModoAvance(), 0);

    // From the menu, and M (the thumbnail page) leaves too.
    v->menu().mnuFotoPantallaCompleta->trigger();
    EXPECT_TRUE(v->pantallaCompleta()->bolActiva());
    QTest::keyClick(v->lstFotos(), Qt::Key_M);
    EXPECT_FALSE(v->pantallaCompleta()->bolActiva());
    EXPECT_TRUE(v->fModoMiniaturas());
    EXPECT_TRUE(v->menuBar()->isVisible());
}

TEST_F(FullScreen, F8ShowsThePhotosInDateOrderAtTheChosenPace)
{
    auto v = fArrancar();
    v->fOrdenarLista(1, false, QString()); // by name: a, b, c, d
    QStringList nombres;
    for (qint64 r = 1; r <= 4; ++r)
        nombres << v->fCelda(r, Cell::Name);
    ASSERT_EQ(nombres, (QStringList {"a.jpg", "b.jpg", "c.mp4", "d.jpg"}));
    v->fMostrarFila(3, false, true); // d.jpg, the earliest

    FullScreenMode& m = *v->pantallaCompleta();
    EXPECT_EQ(m.intSegundos(), 5);
    v->menu().mnuFotoRitmo[0]->trigger();
    EXPECT_EQ(m.intSegundos(), 2);
    EXPECT_TRUE(test::readFile(fRaiz() + QStringLiteral("Lumetra.ini")).contains("PRESENTACION=2"));

    QTest::keyClick(v->lstFotos(), Qt::Key_F8);
    EXPECT_TRUE(m.bolPresentacion());
    EXPECT_TRUE(v->windowState() & Qt::WindowFullScreen);
    EXPECT_EQ(fActual(*v), "d.jpg");
    QStringList vistas;
    for (int i = 0; i < 3; ++i) {
        m.fAvanzar();
        vistas << fActual(*v);
    }
    EXPECT_EQ(vistas, (QStringList {"b.jpg", "a.jpg", "a.jpg"})) << "the video is skipped, the end stops";
    EXPECT_FALSE(m.bolPresentacion());
    EXPECT_TRUE(m.bolActiva()) << "the last photo stays on the full screen";
    QTest::keyClick(v->lstFotos(), Qt::Key_Escape);
    EXPECT_FALSE(m.bolActiva());

    // A restart keeps the pace.
    v.reset();
    auto w = fArrancar();
    EXPECT_EQ(w->pantallaCompleta()->intSegundos(), 2);
    EXPECT_TRUE(w->menu().mnuFotoRitmo[0]->isChecked());
}

} // namespace
