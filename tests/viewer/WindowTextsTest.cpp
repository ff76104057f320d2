// SPDX-License-Identifier: GPL-3.0-or-later
// The main window in a desktop's font and under a user's hands: every text fits its box, the list
// keeps its letters for the program, a quick Shift-click still ticks, the focus comes back to the
// list after a layout.

#include "CatalogueModel.h"
#include "CatalogueView.h"
#include "FakePlatform.h"
#include "InfoPanel.h"
#include "ViewPanel.h"
#include "WindowTest.h"
#include "frmMain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace lumetra;
using lumetra::test::FakePlatform;

namespace {

class WindowTextsTest : public lumetra::test::WindowTest {
protected:
    void TearDown() override { QApplication::setFont(fuenteOriginal); }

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
};

} // namespace

TEST_F(WindowTextsTest, CadaTextoCabeEnSuCaja)
{
    fFuenteGrande();
    fArchivos({QStringLiteral("IMG_0073.JPG"), QStringLiteral("DSC_0001.JPG")});
    auto v = fArrancar();
    v->resize(1200, 600);
    QTest::qWait(300); // the deferred layout
    QCoreApplication::processEvents();

    const InfoPanel& info = v->informacion();
    for (const QLineEdit* caja : {info.txtInfo1(), info.txtInfo2(), info.txtInfo3()}) {
        SCOPED_TRACE(caja->objectName().toStdString());
        // Descenders included: the font's whole height inside the box.
        EXPECT_GE(caja->height(), caja->fontMetrics().height() + 2);
        EXPECT_LE(caja->y() + caja->height(), v->lstFotos()->y()) << "the list starts under the boxes";
    }
    EXPECT_EQ(v->findChild<QToolBar*>(QStringLiteral("toolBar"))->height(), v->lstFotos()->y());
    EXPECT_LT(fAnchoNecesario(info.txtInfo1(), info.txtInfo1()->text()), info.txtInfo1()->width());
    EXPECT_LT(fAnchoNecesario(info.txtInfo3(), info.txtInfo3()->text()), info.txtInfo3()->width());
    EXPECT_LE(info.txtInfo1()->x() + info.txtInfo1()->width(), info.txtInfo2()->x());

    // The notice shows (no EXIF, no date in the name) and covers the right of box 2: the date and
    // the size stay clear of it, the path gives way in the middle.
    ASSERT_FALSE(info.txtInfo3()->isHidden());
    const QString strLinea = info.txtInfo2()->text();
    EXPECT_TRUE(strLinea.endsWith(QStringLiteral("Fecha: 01/07/2009 18:30:45      Tamaño: 0 KB")))
        << strLinea.toStdString();
    EXPECT_TRUE(strLinea.contains(QChar(0x2026))) << strLinea.toStdString();
    EXPECT_TRUE(
        strLinea.endsWith(QStringLiteral("0073.JPG      Fecha: 01/07/2009 18:30:45      Tamaño: 0 KB")))
        << strLinea.toStdString();
    EXPECT_LE(info.txtInfo2()->x() + fAnchoNecesario(info.txtInfo2(), strLinea), info.txtInfo3()->x());
    EXPECT_TRUE(info.txtInfo2()->toolTip().startsWith(raiz.path())) << "the whole line as tooltip";

    // A window wide enough shows the whole path again.
    v->resize(1900, 600);
    QTest::qWait(300);
    EXPECT_FALSE(info.txtInfo2()->text().contains(QChar(0x2026))) << info.txtInfo2()->text().toStdString();
    EXPECT_TRUE(info.txtInfo2()->text().startsWith(raiz.path()));
}

TEST_F(WindowTextsTest, FechaYTamanoTanAnchasComoSuContenido)
{
    fFuenteGrande();
    fArchivos({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}, qint64(3) * 1024 * 1024 * 1024);
    auto v = fArrancar();
    const CatalogueView* l = v->lstFotos();
    const QFontMetrics fm = l->fontMetrics();
    // The item view draws a cell's text this far inside each side.
    const int intMargen = l->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, l) + 1;
    for (int c : {int(CatalogueModel::ColFecha), int(CatalogueModel::ColTamano)}) {
        SCOPED_TRACE(c);
        for (int r = 0; r < l->model()->rowCount(); ++r) {
            const QString t = l->model()->index(r, c).data().toString(); // as drawn, blanks and all
            EXPECT_LE(fm.horizontalAdvance(t) + 2 * intMargen, l->columnWidth(c)) << t.toStdString();
        }
        EXPECT_LT(
            fm.horizontalAdvance(l->model()->headerData(c, Qt::Horizontal).toString()), l->columnWidth(c));
    }
    // Name and folder keep their widths in twips.
    EXPECT_EQ(l->columnWidth(CatalogueModel::ColNombre), CatalogueView::intAnchos[0] / 15);
    EXPECT_EQ(l->columnWidth(CatalogueModel::ColCarpeta), CatalogueView::intAnchos[3] / 15);
}

TEST_F(WindowTextsTest, LasLetrasNoBuscanEnLaLista)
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
TEST_F(WindowTextsTest, ShiftClicDePulsacionYSueltaJuntas)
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
    QTest::qWait(50);
    EXPECT_EQ(v->lngActual(), 3);
    for (qint64 r = 1; r <= 6; ++r)
        EXPECT_EQ(v->isTicked(r - 1), r <= 4) << "row " << r;
}

TEST_F(WindowTextsTest, ElFocoVuelveALaListaTrasUnaDistribucion)
{
    fArchivos({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    auto v = fArrancar();
    v->resize(v->width() + 40, v->height());
    QTest::qWait(300);
    QCoreApplication::processEvents();
    EXPECT_EQ(v->focusWidget(), v->lstFotos());

    // A splitter drop in an empty list shows no row and so runs no busy state.
    v->lista().fColumnas();
    v->panel()->fFijarAncho(4000);
    EXPECT_EQ(v->focusWidget(), v->lstFotos());
}
