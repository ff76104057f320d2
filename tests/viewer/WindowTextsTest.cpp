// SPDX-License-Identifier: GPL-3.0-or-later
// The main window in a desktop's font and under a user's hands: every text fits its box, the list
// keeps its letters for the program, a quick Shift-click still ticks, the focus comes back to the
// list after a layout.

#include "app/MainWindow.h"
#include "catalogue/CatalogueModel.h"
#include "support/FakePlatform.h"
#include "support/LayoutWait.h"
#include "support/WindowTest.h"
#include "viewer/CatalogueView.h"
#include "viewer/InfoPanel.h"
#include "viewer/ViewPanel.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QPalette>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace lumetra;
using lumetra::test::FakePlatform;
using lumetra::test::fEsperarDistribucion;

namespace {

class WindowTexts : public lumetra::test::WindowTest {
protected:
    void TearDown() override
    {
        QApplication::setFont(fuenteOriginal);
        QApplication::setPalette(paletaOriginal);
    }

    // Files of the given sizes in a folder as deep as a usual photo path, with dates a day apart.
    void fArchivos(const QStringList& nombres, qint64 bytes = 10)
    {
        const QString carpeta = raiz.filePath(QStringLiteral("Fotos/2009/Vacaciones de verano en la playa"));
        ASSERT_TRUE(QDir().mkpath(carpeta));
        int dia = 1;
        for (const QString& n : nombres) {
            QFile f(carpeta + QLatin1Char('/') + n);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_TRUE(f.resize(bytes));
            f.flush();
            ASSERT_TRUE(f.setFileTime(
                QDateTime(QDate(2009, 7, dia++), QTime(18, 30, 45)), QFileDevice::FileModificationTime));
        }
    }

    // A font the size desktops use, larger than the one the window's placement was made for.
    void fFuenteGrande()
    {
        QFont f = fuenteOriginal;
        f.setPixelSize(16);
        QApplication::setFont(f);
    }

    // Pixels a line box needs to show its text whole.
    static int fAnchoNecesario(const QLineEdit* caja, const QString& t)
    {
        return caja->fontMetrics().horizontalAdvance(t);
    }

    const QFont fuenteOriginal = QApplication::font();
    const QPalette paletaOriginal = QApplication::palette();
};

} // namespace

// The date, the size, the position and the notice are never cut, and the path keeps at least its
// whole file name: at the window's first size in the font a 96-dpi and a 144-dpi desktop give, on a
// screen as narrow as a scale factor of 2 makes it, and in a wide window, where the path box stays
// beside the notice.
TEST_F(WindowTexts, CadaTextoCabeEnSuCaja)
{
    const QString strNombre = QStringLiteral("IMG_20080322_171500.jpg");
    const QString strResto = QStringLiteral("      Fecha: 01/07/2009 18:30:45      Tamaño: 0 KB");
    struct Caso {
        const char* nombre;
        int intPixelesFuente;
        int intAnchoPantalla;
        int intAnchoVentana; // 0: as it first opens
        bool bolUnaFila;
    } casos[] = {
        {"first size, 96 dpi", 12, 1920, 0, false},
        {"first size, 144 dpi", 18, 1920, 0, false},
        {"scale factor 2 on a 1280-pixel screen", 12, 640, 0, false},
        {"wide window, 144 dpi", 18, 1920, 1900, true},
    };
    fArchivos({strNombre, QStringLiteral("DSC_0001.JPG")});
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        QFont f = fuenteOriginal;
        f.setPixelSize(c.intPixelesFuente);
        QApplication::setFont(f);
        platform.anchoPantalla = c.intAnchoPantalla;
        auto v = fArrancar();
        v->show();
        if (c.intAnchoVentana > 0)
            v->resize(c.intAnchoVentana, 600);
        ASSERT_TRUE(fEsperarDistribucion(*v->panel()));
        QCoreApplication::processEvents();
        EXPECT_LE(v->width(), c.intAnchoPantalla);

        const InfoPanel& info = v->informacion();
        const QLineEdit *t1 = info.txtInfo1(), *t2 = info.txtInfo2(), *t3 = info.txtInfo3();
        ASSERT_EQ(t1->text(), QStringLiteral("1 de 2"));
        ASSERT_FALSE(t3->isHidden()) << "no EXIF, no name date on 01/07/2009: the notice shows";
        for (const QLineEdit* caja : {t1, t2, t3}) {
            SCOPED_TRACE(caja->objectName().toStdString());
            // Descenders included: the font's whole height inside the box.
            EXPECT_GE(caja->height(), caja->fontMetrics().height() + 2);
            EXPECT_LE(caja->y() + caja->height(), v->lstFotos()->y()) << "the list starts under the boxes";
        }
        EXPECT_LT(fAnchoNecesario(t1, t1->text()), t1->width());
        EXPECT_LT(fAnchoNecesario(t3, t3->text()), t3->width());
        EXPECT_LE(t3->x() + t3->width(), t3->parentWidget()->width()) << "the notice inside the window";
        EXPECT_LE(t1->x() + t1->width(), t3->x());

        const bool bolUnaFila = t2->y() < t3->y() + t3->height();
        EXPECT_EQ(bolUnaFila, c.bolUnaFila);
        if (bolUnaFila)
            EXPECT_LE(t1->x() + t1->width(), t2->x());
        else
            EXPECT_GE(t2->y(), t1->y() + t1->height());
        const QString strLinea = t2->text();
        EXPECT_TRUE(strLinea.endsWith(QLatin1Char('/') + strNombre + strResto)) << strLinea.toStdString();
        const int intDerecha = bolUnaFila ? t3->x() : t2->parentWidget()->width();
        EXPECT_LE(t2->x() + fAnchoNecesario(t2, strLinea), intDerecha) << strLinea.toStdString();
        if (strLinea.contains(QChar(0x2026)))
            EXPECT_TRUE(t2->toolTip().startsWith(raiz.path())) << "the whole line as tooltip";
        else
            EXPECT_TRUE(strLinea.startsWith(raiz.path()));
    }
}

// Room for the path: the whole path; then its folders give way in the middle; then all of them but
// the "/" before the name; the name itself only when even it does not fit.
TEST_F(WindowTexts, LaRutaCedeSusCarpetasAntesQueElNombre)
{
    const QFontMetrics fm(fuenteOriginal);
    const QString strRuta = QStringLiteral("/home/ana/Fotos/2009/Vacaciones/IMG_0073.JPG");
    const QString strNombre = QStringLiteral("IMG_0073.JPG");
    const auto ancho = [&](const QString& t) { return fm.horizontalAdvance(t); };
    EXPECT_EQ(InfoPanel::fRutaAbreviada(strRuta, fm, ancho(strRuta)), strRuta);

    const QString strMitad = InfoPanel::fRutaAbreviada(strRuta, fm, ancho(strRuta) * 3 / 4);
    EXPECT_TRUE(strMitad.startsWith(QLatin1String("/home"))) << strMitad.toStdString();
    EXPECT_TRUE(strMitad.endsWith(QLatin1Char('/') + strNombre)) << strMitad.toStdString();
    EXPECT_TRUE(strMitad.contains(QChar(0x2026)));
    EXPECT_LE(ancho(strMitad), ancho(strRuta) * 3 / 4);

    const QString strSolo = QStringLiteral("\u2026/") + strNombre;
    EXPECT_EQ(InfoPanel::fRutaAbreviada(strRuta, fm, ancho(strSolo)), strSolo);

    const QString strCorto = InfoPanel::fRutaAbreviada(strRuta, fm, ancho(strNombre) - 1);
    EXPECT_TRUE(strCorto.startsWith(QLatin1String("IMG"))) << strCorto.toStdString();
    EXPECT_TRUE(strCorto.contains(QChar(0x2026)));
    EXPECT_LT(ancho(strCorto), ancho(strNombre));
}

// The position's red reads on the desktop's colours, dark or light, also when they change while
// the window is open: its strokes stand out of the box's background at least 4.5:1.
TEST_F(WindowTexts, LaPosicionSeLeeConColoresOscurosYClaros)
{
    const auto paleta = [](QColor boton, QColor texto) {
        QPalette p(boton);
        p.setColor(QPalette::Button, boton);
        p.setColor(QPalette::Window, boton);
        p.setColor(QPalette::Base, boton.lighter(110));
        p.setColor(QPalette::Text, texto);
        p.setColor(QPalette::WindowText, texto);
        p.setColor(QPalette::ButtonText, texto);
        return p;
    };
    struct Caso {
        const char* nombre;
        QPalette paleta;
    } casos[] = {
        {"dark", paleta(QColor(0x35, 0x35, 0x35), Qt::white)},
        {"light", paleta(QColor(0xEF, 0xEF, 0xEF), Qt::black)},
        {"black", paleta(Qt::black, Qt::white)},
        {"mid grey", paleta(QColor(0x80, 0x80, 0x80), Qt::black)},
    };
    // The strokes' colour against the background, read off the drawn box.
    const auto contraste = [](QLineEdit* caja) {
        const QImage img = caja->grab().toImage();
        const QColor fondo = img.pixelColor(1, 1);
        double mejor = 1;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                mejor = std::max(mejor, InfoPanel::fContraste(img.pixelColor(x, y), fondo));
        return mejor;
    };
    fArchivos({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    for (const bool bolAlArrancar : {true, false}) {
        SCOPED_TRACE(bolAlArrancar ? "set before the start" : "changed while open");
        QApplication::setPalette(paletaOriginal);
        std::unique_ptr<MainWindow> v;
        if (!bolAlArrancar)
            v = fArrancar();
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nombre);
            QApplication::setPalette(c.paleta);
            if (bolAlArrancar)
                v = fArrancar();
            QCoreApplication::processEvents();
            QLineEdit* t1 = v->informacion().txtInfo1();
            ASSERT_EQ(t1->text(), QStringLiteral("1 de 2"));
            EXPECT_GE(contraste(t1), 4.5);
            // Still a red.
            const QColor rojo = InfoPanel::fRojoPosicion(c.paleta.color(QPalette::Button));
            EXPECT_EQ(rojo.hslHue(), 0);
            EXPECT_GE(InfoPanel::fContraste(rojo, c.paleta.color(QPalette::Button)), 4.5);
        }
    }
    // The desktop's usual light colours keep the program's own dark red.
    EXPECT_EQ(InfoPanel::fRojoPosicion(QColor(0xEF, 0xEF, 0xEF)), QColor(0x80, 0x00, 0x00));
}

TEST_F(WindowTexts, FechaYTamanoTanAnchasComoSuContenido)
{
    fFuenteGrande();
    fArchivos({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}, qint64(3) * 1024 * 1024 * 1024);
    auto v = fArrancar();
    const CatalogueView* l = v->lstFotos();
    const QFontMetrics fm = l->fontMetrics();
    // The item view draws a cell's text this far inside each side.
    const int intMargen = l->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, l) + 1;
    for (int c : {int(CatalogueModel::DateColumn), int(CatalogueModel::SizeColumn)}) {
        SCOPED_TRACE(c);
        for (int r = 0; r < l->model()->rowCount(); ++r) {
            const QString t = l->model()->index(r, c).data().toString(); // as drawn, blanks and all
            EXPECT_LE(fm.horizontalAdvance(t) + 2 * intMargen, l->columnWidth(c)) << t.toStdString();
        }
        EXPECT_LT(
            fm.horizontalAdvance(l->model()->headerData(c, Qt::Horizontal).toString()), l->columnWidth(c));
    }
    // Name and folder keep their widths in twips.
    EXPECT_EQ(l->columnWidth(CatalogueModel::NameColumn), CatalogueView::intAnchos[0] / 15);
    EXPECT_EQ(l->columnWidth(CatalogueModel::FolderColumn), CatalogueView::intAnchos[3] / 15);
}

TEST_F(WindowTexts, LasLetrasNoBuscanEnLaLista)
{
    fArchivos({QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")});
    auto v = fArrancar();
    ASSERT_EQ(v->lngActual(), 0); // oldest first: a.jpg
    for (Qt::Key k : {Qt::Key_C, Qt::Key_B}) {
        QTest::keyClick(v->lstFotos(), k);
        QTest::keyClick(v->lstFotos(), k, Qt::ShiftModifier);
    }
    EXPECT_EQ(v->lstFotos()->lngSeleccionada(), 0);
    EXPECT_EQ(v->lngActual(), 0);
}

// A tap on a touchpad gives the press and the release at once: the release comes while the press is
// still showing its row, with the window busy.
TEST_F(WindowTexts, ShiftClicDePulsacionYSueltaJuntas)
{
    QStringList nombres;
    for (int i = 1; i <= 6; ++i)
        nombres << QStringLiteral("f%1.jpg").arg(i);
    fArchivos(nombres);
    auto v = fArrancar();
    CatalogueView* l = v->lstFotos();
    ASSERT_EQ(v->lngActual(), 0);
    const QPoint p = l->visualRect(l->model()->index(3, 1)).center();
    QWidget* vp = l->viewport();
    QCoreApplication::postEvent(vp,
        new QMouseEvent(QEvent::MouseButtonPress, QPointF(p), vp->mapToGlobal(QPointF(p)), Qt::LeftButton,
            Qt::LeftButton, Qt::ShiftModifier));
    QCoreApplication::postEvent(vp,
        new QMouseEvent(QEvent::MouseButtonRelease, QPointF(p), vp->mapToGlobal(QPointF(p)), Qt::LeftButton,
            Qt::NoButton, Qt::ShiftModifier));
    QCoreApplication::processEvents();
    EXPECT_EQ(v->lngActual(), 3);
    for (qint64 r = 1; r <= 6; ++r)
        EXPECT_EQ(v->isTicked(r - 1), r <= 4) << "row " << r;
}

TEST_F(WindowTexts, ElFocoVuelveALaListaTrasUnaDistribucion)
{
    fArchivos({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    auto v = fArrancar();
    v->resize(v->width() + 40, v->height());
    QCoreApplication::processEvents(); // the resize event arms the deferred layout
    ASSERT_TRUE(v->panel()->layoutPending());
    ASSERT_TRUE(fEsperarDistribucion(*v->panel()));
    QCoreApplication::processEvents();
    EXPECT_EQ(v->focusWidget(), v->lstFotos());

    // A splitter drop in an empty list shows no row and so runs no busy state.
    v->lista().fColumnas();
    v->panel()->fFijarAncho(4000);
    EXPECT_EQ(v->focusWidget(), v->lstFotos());
}
