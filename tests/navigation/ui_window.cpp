// SPDX-License-Identifier: GPL-3.0-or-later
// The commands on the real main window: held F11/F12 on a long list, the advance modes and their
// indicator, "Seleccionar Pantalla" from the page drawn, and a filter put on and taken off.

#include "catalogue/CatalogueModel.h"
#include "commands/NavigationCommands.h"
#include "commands/frmFiltro.h"
#include "support/ExifBuilder.h"
#include "support/FakePlatform.h"
#include "support/WindowTest.h"
#include "viewer/CatalogueView.h"
#include "viewer/MainMenu.h"
#include "viewer/ThumbnailButton.h"
#include "viewer/ViewPanel.h"
#include "viewer/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace lumetra;
using lumetra::test::FakePlatform;

namespace {

class NavigationWindow : public lumetra::test::WindowTest {
protected:
    // A catalogue of n rows of files that need not exist: folder d<i/50>, one hour apart.
    void fCatalogo(int n)
    {
        QByteArray dat;
        const QDateTime t0(QDate(2008, 1, 1), QTime(10, 0));
        for (int i = 0; i < n; ++i)
            dat += QFile::encodeName(fRaiz() + QStringLiteral("d%1/IMG_%2.jpg").arg(i / 50).arg(i)) + "\r\n"
                + t0.addSecs(3600LL * i).toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")).toLatin1()
                + "\r\n 10 \r\n";
        QFile f(fRaiz() + QStringLiteral("Lumetra.dat"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(dat), dat.size());
    }

    static std::vector<qint64> fTags(frmMain& v)
    {
        std::vector<qint64> t;
        for (ThumbnailButton* b : v.findChildren<ThumbnailButton*>(QStringLiteral("cmdMini")))
            if (b->tag >= 0 && !b->isHidden())
                t.push_back(b->tag);
        std::sort(t.begin(), t.end());
        return t;
    }

    // Auto-repeat: presses keep arriving while the window draws.
    static void fMantener(frmMain& v, Qt::Key tecla, int intVeces)
    {
        for (int i = 0; i < intVeces; ++i) {
            for (int k = 0; k < 4; ++k)
                QCoreApplication::postEvent(
                    v.lstFotos(), new QKeyEvent(QEvent::KeyPress, tecla, Qt::NoModifier, QString(), true));
            QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST_F(NavigationWindow, HeldF12AndF11LeaveTheCurrentRowsPageDrawn)
{
    fCatalogo(100000);
    auto v = fArrancar();
    ASSERT_TRUE(v->fModoMiniaturas());
    ASSERT_EQ(v->lista().rowTotal(), 100000);
    v->lstFotos()->setFocus();
    fMantener(*v, Qt::Key_F12, 60);
    const qint64 lngAdelante = v->lngActual();
    EXPECT_GT(lngAdelante, 0);
    EXPECT_EQ(v->intOcupado(), 0);
    EXPECT_TRUE(v->isEnabled());
    EXPECT_FALSE(v->bolNavegando());
    std::vector<qint64> t = fTags(*v);
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t.front(), v->lngActual());
    EXPECT_EQ(qint64(t.size()), qMin<qint64>(v->panel()->intPorPagina(), 100000 - t.front()));

    fMantener(*v, Qt::Key_F11, 20);
    EXPECT_LT(v->lngActual(), lngAdelante);
    EXPECT_TRUE(v->isEnabled());
    EXPECT_FALSE(v->bolNavegando());
    t = fTags(*v);
    ASSERT_FALSE(t.empty());
    EXPECT_TRUE(std::find(t.begin(), t.end(), v->lngActual()) != t.end());
}

// Keys that come in while the full view steps are all obeyed, one step each: no draw lets them reach the
// window while it is busy (they would be dropped there).
TEST_F(NavigationWindow, KeysQueuedWhileTheFullViewStepsAreAllObeyed)
{
    QByteArray dat;
    for (int i = 0; i < 12; ++i) {
        QImage foto(1200, 900, QImage::Format_RGB32), mini(160, 120, QImage::Format_RGB32);
        foto.fill(QColor(20 * i, 100, 200));
        mini.fill(Qt::red);
        QByteArray a, b;
        QBuffer ba(&a), bb(&b);
        ba.open(QIODevice::WriteOnly);
        bb.open(QIODevice::WriteOnly);
        ASSERT_TRUE(foto.save(&ba, "JPG") && mini.save(&bb, "JPG"));
        exifbuild::CameraPhoto c;
        c.image = a.toStdString();
        c.thumbnail = b.toStdString();
        const QString ruta = fRaiz() + QStringLiteral("IMG_%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
        QFile f(ruta);
        const std::string bytes = exifbuild::fCameraPhoto(c);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
        dat += QFile::encodeName(ruta) + "\r\n2009/07/15 18:" + QByteArray::number(10 + i) + ":00\r\n "
            + QByteArray::number(qint64(bytes.size())) + " \r\n";
    }
    QFile f(fRaiz() + QStringLiteral("Lumetra.dat"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(dat), dat.size());
    f.close();
    auto v = fArrancar();
    ASSERT_EQ(v->lista().rowTotal(), 12);
    v->fPulsarMiniaturas(false);
    v->panel()->fAplicarModo();
    v->lstFotos()->setFocus();
    ASSERT_EQ(v->lngActual(), 0);
    for (int i = 0; i < 10; ++i)
        QCoreApplication::postEvent(
            v->lstFotos(), new QKeyEvent(QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier));
    QCoreApplication::processEvents();
    EXPECT_EQ(v->lngActual(), 10);
    EXPECT_TRUE(v->isEnabled());
}

TEST_F(NavigationWindow, AdvanceModesOnTheWindow)
{
    fCatalogo(2000); // one row an hour from 01/01/2008 10:00
    auto v = fArrancar();
    QMenu* indicador = v->menu().mnuAVance;
    EXPECT_FALSE(indicador->menuAction()->isVisible());
    v->lstFotos()->setFocus();
    QTest::keyClick(v->lstFotos(), Qt::Key_Less);
    QTest::keyClick(v->lstFotos(), Qt::Key_Less);
    EXPECT_TRUE(indicador->menuAction()->isVisible());
    EXPECT_EQ(indicador->title(), QStringLiteral("[Avance por DÍA]"));
    // Día forwards from 01/01 10:00: the first row of 02/01, 00:00, fourteen hours later.
    QTest::keyClick(v->lstFotos(), Qt::Key_F12);
    EXPECT_EQ(v->lngActual(), 14);
    QTest::keyClick(v->lstFotos(), Qt::Key_Less);
    QTest::keyClick(v->lstFotos(), Qt::Key_Less);
    QTest::keyClick(v->lstFotos(), Qt::Key_F12); // Mes: 01/02/2008 00:00
    EXPECT_EQ(v->lngActual(), 31 * 24 - 10);
    QTest::keyClick(v->lstFotos(), Qt::Key_Escape);
    EXPECT_FALSE(indicador->menuAction()->isVisible());
    // Carpeta by the toolbar, which follows the mode as F12 does.
    QTest::keyClick(v->lstFotos(), Qt::Key_Less);
    v->findChild<QAction*>(QStringLiteral("Siguiente"))->trigger();
    EXPECT_EQ(v->lngActual(), 750);
    platform.fResponderTexto(QStringLiteral("10032008"));
    QTest::keyClick(v->lstFotos(), Qt::Key_D);
    EXPECT_EQ(v->lngActual(), (31 + 29 + 9) * 24 - 10);
}

TEST_F(NavigationWindow, SelectScreenTicksThePageDrawnLast)
{
    fCatalogo(30);
    auto v = fArrancar();
    v->findChild<QAction*>(QStringLiteral("Última"))->trigger();
    const std::vector<qint64> t = fTags(*v);
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t.back(), 29);
    // In the full view too: the page's tags stay.
    QTest::keyClick(v->lstFotos(), Qt::Key_M);
    ASSERT_FALSE(v->fModoMiniaturas());
    v->menu().mnuSeleccion[1]->trigger();
    for (qint64 r = 0; r < 30; ++r)
        EXPECT_EQ(v->isTicked(r), r >= t.front()) << r;
    v->menu().mnuSeleccion[3]->trigger();
    EXPECT_EQ(v->lista().fContarMarcados(), t.front());
}

TEST_F(NavigationWindow, FilterOnAndOff)
{
    QDir().mkpath(fRaiz() + QStringLiteral("viaje"));
    struct {
        const char* n;
        QDateTime t;
    } archivos[] = {
        {"viaje/playa_1.jpg", QDateTime(QDate(2008, 3, 15), QTime(18, 0))},
        {"viaje/playa_2.jpg", QDateTime(QDate(2008, 3, 1), QTime(9, 0))},
        {"campo.jpg", QDateTime(QDate(2007, 1, 1), QTime(9, 0))},
    };
    for (const auto& a : archivos) {
        QFile f(fRaiz() + QString::fromLatin1(a.n));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("xxxx");
        f.flush();
        ASSERT_TRUE(f.setFileTime(a.t, QFileDevice::FileModificationTime));
    }
    auto v = fArrancar();
    ASSERT_EQ(v->lista().rowTotal(), 3);
    QAction* quitar = v->menu().mnuOpcionesQuitarFiltro;
    EXPECT_FALSE(quitar->isEnabled());
    QString strTitulo;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<frmFiltro*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        strTitulo = d->windowTitle();
        d->txtTexto()->setText(QStringLiteral("PLAYA"));
        d->cmdAceptar()->click();
    });
    QTest::keyClick(v->lstFotos(), Qt::Key_F);
    EXPECT_EQ(strTitulo, QStringLiteral("Filtro (3 archivos)"));
    ASSERT_EQ(v->lista().rowTotal(), 2);
    // Sorted again by date, the first row current.
    EXPECT_EQ(v->fCelda(1, Cell::Name), QStringLiteral("playa_2.jpg"));
    EXPECT_EQ(v->fCelda(2, Cell::Date), QStringLiteral("2008/03/15 18:00:00"));
    EXPECT_EQ(v->lngActual(), 0);
    EXPECT_TRUE(quitar->isEnabled());

    platform.fResponder(MsgResult::Ok);
    QTest::keyClick(v->lstFotos(), Qt::Key_F, Qt::ShiftModifier);
    EXPECT_TRUE(platform.registro.contains(QStringLiteral("MsgBox[Question,OkCancel] ¿Quitar Filtro?")));
    EXPECT_EQ(v->lista().rowTotal(), 3);
    EXPECT_FALSE(quitar->isEnabled());
}

TEST_F(NavigationWindow, WheelOverThePageAndEnterOnTheList)
{
    fCatalogo(100);
    auto v = fArrancar();
    const int intPorPagina = v->panel()->intPorPagina();
    ASSERT_LT(intPorPagina, 100);
    QWidget* fondo = v->findChild<QWidget*>(QStringLiteral("lblFondo"));
    ASSERT_TRUE(fondo);
    auto fRueda = [&](QWidget* w, int angulo) {
        QWheelEvent e(QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, angulo), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &e);
    };
    // Toward the user: the next page, from half notches as a touchpad sends them.
    fRueda(fondo, -60);
    EXPECT_EQ(v->lngActual(), 0);
    fRueda(fondo, -60);
    EXPECT_EQ(v->lngActual(), intPorPagina);
    EXPECT_EQ(fTags(*v).front(), intPorPagina);
    fRueda(v->findChildren<ThumbnailButton*>(QStringLiteral("cmdMini")).first(), 120);
    EXPECT_EQ(v->lngActual(), 0);

    // Enter opens the list's selected row once: the list does not act on it after the map.
    platform.registro.clear();
    v->lstFotos()->setFocus();
    QTest::keyClick(v->lstFotos(), Qt::Key_Return);
    EXPECT_EQ(platform.registro, QStringList {QStringLiteral("Abrir ") + v->fCelda(1, Cell::Path)});
}

TEST_F(NavigationWindow, KeySlotsOfOtherCommands)
{
    fCatalogo(5);
    auto v = fArrancar();
    v->lstFotos()->setFocus();
    QStringList antes = platform.registro;
    // E and W run the date commands: E lands on the selected row (its file is gone, so its date is not
    // right) without a word; W on that file says it is missing.
    QTest::keyClick(v->lstFotos(), Qt::Key_E);
    EXPECT_EQ(platform.registro, antes);
    QTest::keyClick(v->lstFotos(), Qt::Key_W);
    ASSERT_EQ(platform.registro.size(), antes.size() + 1);
    EXPECT_TRUE(platform.registro.last().contains(QStringLiteral("Hay algún problema con el fichero: ")))
        << qPrintable(platform.registro.last());
    antes = platform.registro;
    // The file commands' keys run their menu commands: C shows the selected file in its folder.
    QTest::keyClick(v->lstFotos(), Qt::Key_C);
    ASSERT_EQ(platform.registro.size(), antes.size() + 1);
    EXPECT_TRUE(platform.registro.last().startsWith(QStringLiteral("MostrarEnCarpeta ")))
        << qPrintable(platform.registro.last());
    QStringList llamadas;
    CommandTable& t = v->navegacion().comandos();
    t.mnuBaulAnadir = [&] { llamadas << "A"; };
    t.fModificarFecha = [&](int m) { llamadas << QStringLiteral("W%1").arg(m); };
    QTest::keyClick(v->lstFotos(), Qt::Key_A);
    QTest::keyClick(v->lstFotos(), Qt::Key_W, Qt::ShiftModifier);
    EXPECT_EQ(llamadas, (QStringList {"A", "W1"}));
}
