// SPDX-License-Identifier: GPL-3.0-or-later
// The Ctrl key as the main window follows it, and the exclusive menu entries whose ticks must show
// the choice in force whatever the menu itself toggled.

#include "support/FakePlatform.h"
#include "support/WindowTest.h"
#include "viewer/CatalogueView.h"
#include "viewer/InfoPanel.h"
#include "viewer/MainMenu.h"
#include "viewer/ThumbnailButton.h"
#include "viewer/ViewPanel.h"
#include "viewer/frmMain.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

using namespace lumetra;
using lumetra::test::FakePlatform;

namespace {

class CtrlAndMenuTicks : public lumetra::test::WindowTest {
protected:
    // Files of a few bytes: the list takes them by extension, the grid shows placeholders.
    void fArchivos(const QStringList& nombres)
    {
        for (const QString& n : nombres) {
            QFile f(raiz.filePath(n));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("xxxxxxxxxx");
        }
    }

    static QList<ThumbnailButton*> fBotones(frmMain& v)
    {
        QList<ThumbnailButton*> b = v.findChildren<ThumbnailButton*>(QStringLiteral("cmdMini"));
        b.removeIf([](ThumbnailButton* x) { return x->tag < 0; });
        std::sort(b.begin(), b.end(), [](ThumbnailButton* x, ThumbnailButton* y) { return x->tag < y->tag; });
        return b;
    }

    static QList<bool> fTicks(const QVector<QAction*>& grupo)
    {
        QList<bool> r;
        for (QAction* a : grupo)
            r << a->isChecked();
        return r;
    }

    static QList<bool> fSolo(int i)
    {
        QList<bool> r {false, false, false};
        r[i] = true;
        return r;
    }
};

} // namespace

TEST_F(CtrlAndMenuTicks, CtrlSeSigueEnTodaLaVentanaYCtrlClicMarcaUnaMiniatura)
{
    fArchivos({"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"});
    auto v = fArrancar();
    ASSERT_EQ(v->lngUltimaFila(), 4);
    ASSERT_TRUE(v->fModoMiniaturas());
    EXPECT_FALSE(v->bolControlPulsado());

    // Down and up of Ctrl wherever the focus is inside the window; a key of another window does
    // nothing, and neither does another key.
    QLineEdit otra;
    otra.show();
    QWidget* dentro[] = {v->lstFotos(), v->informacion().txtInfo1(), v.get()};
    for (QWidget* w : dentro) {
        SCOPED_TRACE(w->objectName().toStdString());
        QTest::keyPress(w, Qt::Key_Control);
        EXPECT_TRUE(v->bolControlPulsado());
        QTest::keyRelease(&otra, Qt::Key_Control);
        QTest::keyPress(w, Qt::Key_Shift);
        QTest::keyRelease(w, Qt::Key_Shift);
        EXPECT_TRUE(v->bolControlPulsado());
        QTest::keyRelease(w, Qt::Key_Control);
        EXPECT_FALSE(v->bolControlPulsado());
        QTest::keyPress(&otra, Qt::Key_Control);
        EXPECT_FALSE(v->bolControlPulsado());
        QTest::keyRelease(&otra, Qt::Key_Control);
    }

    // Ctrl held: each click toggles the row it shows and makes it current, nothing else.
    QList<ThumbnailButton*> b = fBotones(*v);
    ASSERT_GE(b.size(), 5);
    ASSERT_EQ(b[4]->tag, 4);
    QTest::keyPress(v->lstFotos(), Qt::Key_Control);
    QTest::mousePress(b[3], Qt::LeftButton, Qt::ControlModifier, QPoint(5, 5));
    QTest::mousePress(b[1], Qt::LeftButton, Qt::ControlModifier, QPoint(5, 5));
    QTest::mousePress(b[3], Qt::LeftButton, Qt::ControlModifier, QPoint(5, 5));
    QTest::keyRelease(v->lstFotos(), Qt::Key_Control);
    EXPECT_EQ(v->lngActual(), 3);
    for (qint64 r = 1; r <= 5; ++r)
        EXPECT_EQ(v->isTicked(r - 1), r == 2) << "row " << r;

    // Released: Shift+click toggles the range from the current row again.
    QTest::mousePress(b[0], Qt::LeftButton, Qt::ShiftModifier, QPoint(5, 5));
    for (qint64 r = 1; r <= 5; ++r)
        EXPECT_EQ(v->isTicked(r - 1), r == 1 || r == 3 || r == 4) << "row " << r;
}

TEST_F(CtrlAndMenuTicks, LasMarcasDelMenuMuestranLaOpcionVigente)
{
    struct Caso {
        const char* nombre;
        QStringList archivos;
    };
    const Caso casos[] = {
        {"empty list", {"notas.txt"}},
        {"three photos", {"a.jpg", "b.jpg", "c.jpg"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ASSERT_TRUE(QDir(raiz.path()).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(raiz.path()));
        fArchivos(c.archivos);
        auto v = fArrancar();
        const bool vacia = v->lngUltimaFila() < 0;
        const QVector<QAction*>& tamanos = v->menu().mnuOpcionesThump;
        const int inicial = v->panel()->intTamMini();
        ASSERT_EQ(fTicks(tamanos), fSolo(inicial));

        // Another size, then the size already ticked.
        const int otro = (inicial + 1) % 3;
        tamanos[otro]->trigger();
        const int elegido = vacia ? inicial : otro;
        EXPECT_EQ(v->panel()->intTamMini(), elegido);
        EXPECT_EQ(fTicks(tamanos), fSolo(elegido));
        tamanos[elegido]->trigger();
        EXPECT_EQ(v->panel()->intTamMini(), elegido);
        EXPECT_EQ(fTicks(tamanos), fSolo(elegido));

        // The media kind entry already ticked stays the only one ticked.
        const QVector<QAction*>& medios = v->menu().mnuOpcionesFotosVideos;
        const int medio = MainMenu::fMarcada(medios);
        ASSERT_GE(medio, 0);
        medios[medio]->trigger();
        EXPECT_EQ(fTicks(medios), fSolo(medio));
        medios[(medio + 1) % 3]->trigger();
        EXPECT_EQ(fTicks(medios), fSolo((medio + 1) % 3));
    }
}
