// SPDX-License-Identifier: GPL-3.0-or-later
// Dragging files out: which files a drag carries and in what form, and drags started on the list's
// rows and on the thumbnails of the main window.

#include "viewer/DragOut.h"
#include "catalogue/CatalogueModel.h"
#include "support/TestFiles.h"
#include "support/WindowTest.h"
#include "viewer/CatalogueView.h"
#include "viewer/ThumbnailButton.h"

#include <QApplication>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>

using namespace lumetra;

namespace {

// Starts the window on three dated files and swaps the drag's run step for a recorder, so a test
// sends mouse events and then compares the paths and source widget noted.
class DragOutOfWindow : public test::WindowTest {
protected:
    void SetUp() override
    {
        // The base goes first: it checks the temporary folders that the files and the window then
        // use.
        test::WindowTest::SetUp();
        for (int i = 0; i < 3; ++i)
            test::writeFile(fRaiz() + QStringLiteral("f%1.jpg").arg(i), "x",
                QDateTime(QDate(2009, 7, 10 + i), QTime(10, 0)));
        v = fArrancar();
        // Each drag appends to both lists, so one index in them means the same drag.
        v->arrastre().runDrag = [this](QWidget* origen, const QStringList& rutas) {
            origenes << origen;
            arrastres << rutas;
        };
    }
    // r counts from 0 like the model's rows, while fCelda counts from 1: fRuta(2) asks for row 3.
    QString fRuta(qint64 r) const { return v->fCelda(r + 1, Cell::Path); }
    // Presses on the row's date cell (away from the tick box) and moves by d pixels.
    void fArrastrarFila(qint64 r, int d)
    {
        // visualRect gives viewport coordinates, so the events go to the viewport and not to the
        // list itself.
        QWidget* vp = v->lstFotos()->viewport();
        const QPoint p = v->lstFotos()->visualRect(v->lista().index(int(r), 1)).center();
        QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, p);
        QTest::mouseMove(vp, p + QPoint(d, 0));
        QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, p + QPoint(d, 0));
    }

    // Destroyed before the base's platform and folders, which the window was started with.
    std::unique_ptr<MainWindow> v;
    QList<QStringList> arrastres;
    QList<QWidget*> origenes;
};

TEST_F(DragOutOfWindow, ARowCarriesItsFileOrEveryTickedFile)
{
    // Taken from the desktop's own threshold, so the move is long enough whatever that setting is.
    const int lejos = QApplication::startDragDistance() + 5;
    fArrastrarFila(1, 1);
    EXPECT_TRUE(arrastres.isEmpty()) << "a click that hardly moves is no drag";
    fArrastrarFila(1, lejos);
    ASSERT_EQ(arrastres.size(), 1);
    EXPECT_EQ(arrastres[0], QStringList {fRuta(1)});
    EXPECT_EQ(origenes[0], v->lstFotos()->viewport());

    v->setTicked(0, true);
    v->setTicked(2, true);
    fArrastrarFila(2, lejos);
    fArrastrarFila(1, lejos); // not ticked: itself alone
    ASSERT_EQ(arrastres.size(), 3);
    // The pressed row is 2, yet the ticked files come in list order, row 0 first.
    EXPECT_EQ(arrastres[1], (QStringList {fRuta(0), fRuta(2)}));
    EXPECT_EQ(arrastres[2], QStringList {fRuta(1)});
}

TEST_F(DragOutOfWindow, AThumbnailCarriesItsFile)
{
    ASSERT_TRUE(v->fModoMiniaturas());
    ThumbnailButton* b = nullptr;
    for (ThumbnailButton* x : v->findChildren<ThumbnailButton*>(QStringLiteral("cmdMini")))
        if (x->tag == 2)
            b = x;
    ASSERT_NE(b, nullptr);
    // A tick on another row, which must not join the thumbnail's drag.
    v->setTicked(0, true);
    const QPoint p = b->rect().center();
    QTest::mousePress(b, Qt::LeftButton, Qt::NoModifier, p);
    QTest::mouseMove(b, p + QPoint(QApplication::startDragDistance() + 5, 0));
    QTest::mouseRelease(b, Qt::LeftButton, Qt::NoModifier, p);
    ASSERT_EQ(arrastres.size(), 1);
    EXPECT_EQ(arrastres[0], QStringList {fRuta(2)});
}

TEST(DragOutData, FilesAsAUriList)
{
    std::unique_ptr<QMimeData> d(
        fDatosArrastre({QStringLiteral("/f/año 1/a#b.jpg"), QStringLiteral("/g.mp4")}));
    EXPECT_TRUE(d->hasFormat(QStringLiteral("text/uri-list")));
    // The ñ becomes its two UTF-8 bytes, and # is escaped because it would otherwise start a
    // fragment; CRLF ends the last line too.
    EXPECT_EQ(d->data(QStringLiteral("text/uri-list")),
        QByteArray("file:///f/a%C3%B1o%201/a%23b.jpg\r\nfile:///g.mp4\r\n"));
}

} // namespace
