// SPDX-License-Identifier: GPL-3.0-or-later
#include "PanelFixture.h"
#include "support/LayoutWait.h"
#include "viewer/PanelGeometry.h"

#include <QCoreApplication>
#include <QFile>
#include <QMouseEvent>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QToolBar>
#include <climits>
#include <cstdlib>
#include <utility>

namespace lumetra::test {

namespace {

class ThumbnailGrid : public PanelFixture {
protected:
    // n rows; the photos exist (small JPEGs), so each button gets a picture.
    void fLista(int n)
    {
        QStringList rutas;
        for (int i = 0; i < n; ++i)
            rutas << fFoto(QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0')), 64, 48);
        fFilas(rutas);
    }
    QList<qint64> fTags() const
    {
        QList<qint64> t;
        for (ThumbnailButton* b : fBotones())
            t << b->tag;
        return t;
    }
    int fVisibles() const
    {
        int n = 0;
        for (ThumbnailButton* b : fBotones())
            n += b->isHidden() ? 0 : 1;
        return n;
    }
    void fPulsar(ThumbnailButton* b, Qt::MouseButton boton, Qt::KeyboardModifiers mods = {})
    {
        QMouseEvent e(
            QEvent::MouseButtonPress, QPointF(5, 5), b->mapToGlobal(QPointF(5, 5)), boton, boton, mods);
        QCoreApplication::sendEvent(b, &e);
    }
};

} // namespace

TEST_F(ThumbnailGrid, PaginasDeDoceSobreVeinticincoFilas)
{
    fLista(25);
    fCrear();
    ASSERT_EQ(panel->intPorPagina(), 12);
    ASSERT_EQ(fBotones().size(), 12);

    host.fMostrarFila(24, false, true); // the third page: row 25 alone
    QList<qint64> tags = fTags();
    EXPECT_EQ(tags.first(), 24);
    EXPECT_EQ(fVisibles(), 1);
    EXPECT_EQ(tags.count(-1), 11);
    EXPECT_FALSE(fBotones().first()->picture().isNull());

    host.llamadas.clear();
    panel->fPaso(Step::Next); // the last page: nothing
    EXPECT_TRUE(host.llamadas.isEmpty());
    EXPECT_FALSE(host.lista.moving());

    panel->fPaso(Step::Previous); // previous page: rows 13 to 24, row 13 current
    EXPECT_EQ(host.llamadas, QStringList {QStringLiteral("Mostrar 12 R B")});
    EXPECT_EQ(host.lista.currentRow(), 12);
    tags = fTags();
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(tags[k], 12 + k);
    EXPECT_EQ(fVisibles(), 12);
    EXPECT_EQ(fBotones().first()->background, QColor(Qt::yellow));

    panel->fPaso(Step::Previous);
    EXPECT_EQ(host.lista.currentRow(), 0);
    host.llamadas.clear();
    panel->fPaso(Step::Previous); // the first page has no previous one
    panel->fPaso(Step::First); // and row 0 is already first
    EXPECT_TRUE(host.llamadas.isEmpty());

    panel->fPaso(Step::Last);
    EXPECT_EQ(host.llamadas, QStringList {QStringLiteral("Mostrar 24 R B")});
    panel->fPaso(Step::Next); // the next-page step from the middle page
    host.fMostrarFila(15, false, true);
    host.llamadas.clear();
    panel->fPaso(Step::Next);
    EXPECT_EQ(host.llamadas, QStringList {QStringLiteral("Mostrar 24 R B")});

    // A move already running: fPaso does nothing and leaves the mark alone.
    const ListContext::MoveGuard enCurso(host.lista);
    host.llamadas.clear();
    panel->fPaso(Step::First);
    EXPECT_TRUE(host.llamadas.isEmpty());
    EXPECT_TRUE(host.lista.moving());
}

TEST_F(ThumbnailGrid, UltimaPaginaLlenaNoTieneSiguiente)
{
    fLista(24);
    fCrear();
    host.fMostrarFila(13, false, true);
    ASSERT_EQ(fTags().last(), 23);
    host.llamadas.clear();
    panel->fPaso(Step::Next);
    EXPECT_TRUE(host.llamadas.isEmpty());
}

TEST_F(ThumbnailGrid, PasoEnLaVistaCompletaVaDeFilaEnFila)
{
    fLista(3);
    fCrear();
    host.miniaturas = false;
    host.fMostrarFila(0, false, true);
    host.llamadas.clear();
    panel->fPaso(Step::Next);
    panel->fPaso(Step::Next);
    panel->fPaso(Step::Next); // already the last row
    panel->fPaso(Step::Previous);
    EXPECT_EQ(host.llamadas,
        (QStringList {QStringLiteral("Mostrar 1 - B"), QStringLiteral("Mostrar 2 - B"),
            QStringLiteral("Mostrar 1 - B")}));
    panel->fPaso(static_cast<Step>(7));
    EXPECT_EQ(host.llamadas.size(), 3);
}

TEST_F(ThumbnailGrid, ClicEnLaPaginaSoloRecolorea)
{
    QStringList rutas;
    rutas << fFoto(QStringLiteral("a.JPG"), 64, 48) << dir.filePath(QStringLiteral("borrada.JPG"))
          << fFoto(QStringLiteral("c.JPG"), 64, 48) << fFoto(QStringLiteral("d.JPG"), 64, 48);
    fFilas(rutas);
    fCrear();
    host.fMostrarFila(0, true, true);
    EXPECT_EQ(host.avisos, 1);
    QList<ThumbnailButton*> b = fBotones();
    EXPECT_EQ(b[1]->text(), QStringLiteral("(No existe)"));
    const qint64 clave0 = b[0]->picture().cacheKey(), clave2 = b[2]->picture().cacheKey();

    fPulsar(b[2], Qt::LeftButton);
    EXPECT_EQ(host.llamadas.last(), QStringLiteral("Mostrar 2 - B"));
    EXPECT_EQ(host.avisos, 1); // no warning repeated: no button was made again
    EXPECT_EQ(b[0]->picture().cacheKey(), clave0);
    EXPECT_EQ(b[2]->picture().cacheKey(), clave2);
    EXPECT_EQ(b[2]->background, QColor(Qt::yellow));
    EXPECT_EQ(b[0]->background, b[0]->palette().color(QPalette::Active, QPalette::Base));

    // Ctrl+click ticks the row and makes it current: the active title colour.
    host.control = true;
    fPulsar(b[3], Qt::LeftButton, Qt::ControlModifier);
    host.control = false;
    EXPECT_TRUE(host.lista.isTicked(3));
    EXPECT_EQ(host.lista.currentRow(), 3);
    EXPECT_EQ(b[3]->background, b[3]->palette().color(QPalette::Active, QPalette::Highlight));
    fPulsar(b[0], Qt::LeftButton);
    EXPECT_EQ(b[3]->background, QColor(0x7A, 0x96, 0xDF)); // ticked, not current

    // Shift+click: ticks from the current row (1-based 1) to the clicked one, then shows it.
    host.llamadas.clear();
    fPulsar(b[2], Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_GE(host.llamadas.size(), 2);
    EXPECT_EQ(host.llamadas.first(), QStringLiteral("Invertir 3 1"));
    EXPECT_EQ(host.llamadas.last(), QStringLiteral("Mostrar 2 - B"));
    EXPECT_TRUE(host.lista.isTicked(0) && host.lista.isTicked(1) && host.lista.isTicked(2));
    EXPECT_EQ(host.avisos, 1);
}

TEST_F(ThumbnailGrid, ClicDerechoPasaALaVistaCompleta)
{
    fLista(3);
    fCrear();
    host.fMostrarFila(0, true, true);
    fPulsar(fBotones()[2], Qt::RightButton);
    EXPECT_FALSE(host.miniaturas);
    EXPECT_TRUE(host.llamadas.contains(QStringLiteral("Pulsar 0")));
    EXPECT_EQ(host.lista.currentRow(), 2);
    EXPECT_FALSE(fRecuadro()->isHidden());
    EXPECT_FALSE(fImgFoto()->isHidden());
    EXPECT_EQ(fImgFoto()->image().size(), QSize(64, 48));
    EXPECT_EQ(fVisibles(), 0);
}

TEST_F(ThumbnailGrid, MarcadoresRotulosYAyudas)
{
    const QString foto = fFoto(QStringLiteral("foto.JPG"), 64, 48);
    const QString basura = fArchivo(QStringLiteral("basura.JPG"), QByteArray(3000, 'x'));
    const QString video = fArchivo(QStringLiteral("vacio.MP4"), {});
    fFilas({foto, dir.filePath(QStringLiteral("no_esta.JPG")), basura, video});
    fCrear();
    host.fMostrarFila(0, true, true);
    QList<ThumbnailButton*> b = fBotones();
    EXPECT_TRUE(b[0]->text().isEmpty());
    EXPECT_FALSE(b[0]->picture().isNull());
    EXPECT_LE(b[0]->picture().width(), 100);
    EXPECT_EQ(b[0]->toolTip(), foto + QStringLiteral(" (2008/03/10 08:15:01) - 1 KB"));
    EXPECT_EQ(b[1]->text(), QStringLiteral("(No existe)"));
    EXPECT_EQ(b[2]->text(), QStringLiteral("(No disponible)"));
    EXPECT_EQ(b[3]->text(), QStringLiteral("(No disponible)")); // a video without thumbnail: no video label
    EXPECT_EQ(host.avisos, 1);
    for (int k = 1; k < 4; ++k)
        EXPECT_FALSE(b[k]->picture().isNull()) << k; // a placeholder, never an empty button
    EXPECT_EQ(b[1]->picture().cacheKey() == b[2]->picture().cacheKey(), false);

    // Without a rebuild the captions stay; with one they are made again from scratch.
    host.fMostrarFila(1, false, true);
    EXPECT_EQ(b[2]->text(), QStringLiteral("(No disponible)"));
    host.fMostrarFila(1, true, true);
    EXPECT_EQ(b[2]->text(), QStringLiteral("(No disponible)"));
    EXPECT_EQ(host.avisos, 2); // the host decides how often it warns; the grid asks on each extraction
}

TEST_F(ThumbnailGrid, VideoConMiniaturaLlevaElRotulo)
{
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
        GTEST_SKIP() << "ffmpeg not installed";
    const QString video = dir.filePath(QStringLiteral("clip.MP4"));
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
        {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=5", "-t", "1", "-pix_fmt", "yuv420p",
            video});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_TRUE(QFile::exists(video));
    fFilas({video});
    fCrear();
    host.fMostrarFila(0, true, true);
    ThumbnailButton* b = fBotones().first();
    EXPECT_FALSE(b->picture().isNull());
    EXPECT_EQ(b->text(), QStringLiteral("v  i  d  e  o"));
}

// Events run inside a page draw (here in the stale-list warning, a modal box in the program): whatever
// they start must neither re-lay out under the draw nor leave the grid on another page.
TEST_F(ThumbnailGrid, LoQueOcurreDuranteUnDibujoNoLoDescoloca)
{
    struct Caso {
        const char* nombre;
        bool miniaturas;
        qint64 fila; // the row drawn; row 12 is missing, so its warning runs inside the draw
        bool redimensionarAntes; // a resize armed the deferred layout just before the draw
        std::function<void()> durante; // once, inside the draw
        QStringList alVolver; // draws recorded when the outer one returns
        QStringList alFinal; // and once the window is idle
        qint64 actual;
    };
    const auto fArranque = [this] {
        ventana->resize(1100, 424);
        host.iniciando = true;
        panel->fRedimensionar();
        host.iniciando = false;
    };
    // The deferred layout comes due inside the draw.
    const auto fEspera = [this] { EXPECT_TRUE(QSignalSpy(panel.get(), &ViewPanel::layoutDue).wait(10000)); };
    const auto fOtraFila = [this] { host.fMostrarFila(2, false, true); };
    const QString d14 = QStringLiteral("Mostrar 14 R B"), r14 = QStringLiteral("Mostrar 14 R -");
    const QString d2 = QStringLiteral("Mostrar 2 - B");
    const QString v12 = QStringLiteral("Mostrar 12 - B"), r12 = QStringLiteral("Mostrar 12 R -");
    const Caso casos[] = {
        {"timer tick", true, 14, true, fEspera, {d14}, {d14, r14}, 14},
        {"start-up resize", true, 14, false, fArranque, {d14}, {d14, r14}, 14},
        {"another row shown", true, 14, false, fOtraFila, {d14, d2}, {d14, d2}, 2},
        {"timer tick, full view", false, 12, true, fEspera, {v12}, {v12, r12}, 12},
    };
    QStringList rutas;
    for (int i = 0; i < 25; ++i)
        rutas << (i == 12 ? dir.filePath(QStringLiteral("falta.JPG"))
                          : fFoto(QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0')), 64, 48));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        host.fReiniciar();
        fFilas(rutas);
        fCrear();
        ASSERT_EQ(panel->intPorPagina(), 12);
        host.miniaturas = c.miniaturas;
        if (c.redimensionarAntes) {
            ventana->resize(1100, 424);
            panel->fRedimensionar();
        }
        bool hecho = false;
        host.alAvisar = [&] {
            if (!std::exchange(hecho, true))
                c.durante();
        };
        host.fMostrarFila(c.fila, c.miniaturas, true);
        EXPECT_TRUE(hecho);
        EXPECT_EQ(host.llamadas, c.alVolver);
        ASSERT_TRUE(fEsperarDistribucion(*panel));
        QCoreApplication::processEvents();
        host.alAvisar = nullptr;
        EXPECT_EQ(host.llamadas, c.alFinal);
        EXPECT_EQ(host.lista.currentRow(), c.actual);

        // The grid is the one the present layout makes (21 medium buttons in 900 x 400 pixels),
        // showing the page of the current row.
        const QList<ThumbnailButton*> b = fBotones();
        ASSERT_EQ(b.size(), panel->intPorPagina());
        EXPECT_EQ(b.size(), c.alFinal.contains(r14) || c.alFinal.contains(r12) ? 21 : 12);
        if (c.miniaturas) {
            const qint64 primero = host.lista.currentRow() / panel->intPorPagina() * panel->intPorPagina();
            for (int k = 0; k < b.size(); ++k) {
                const qint64 j = primero + k;
                EXPECT_EQ(b[k]->tag, j < 25 ? j : -1) << "button " << k;
                EXPECT_EQ(b[k]->isHidden(), j >= 25) << "button " << k;
            }
        } else {
            EXPECT_FALSE(fImgFoto()->isHidden());
            EXPECT_EQ(fRecuadro()->width(), 900 - 8);
        }
        panel.reset();
        ventana.reset();
    }
}

TEST_F(ThumbnailGrid, MenuDeTamanos)
{
    fCrear(); // no rows
    EXPECT_TRUE(tamanos[1]->isChecked());
    panel->fTamanoMiniatura(0);
    EXPECT_TRUE(host.ini.isEmpty());
    EXPECT_TRUE(tamanos[1]->isChecked());
    EXPECT_EQ(panel->intTamMini(), 1);

    fLista(30);
    panel->fTamanoMiniatura(0);
    EXPECT_EQ(host.ini.value(QStringLiteral("TAM_MINI")), QStringLiteral("0"));
    EXPECT_EQ(panel->intPorPagina(), 24); // 6 x 4 small buttons in 8010 x 6000
    EXPECT_EQ(host.llamadas.last(), QStringLiteral("Mostrar 0 R B"));
    EXPECT_TRUE(tamanos[0]->isChecked());
    EXPECT_FALSE(tamanos[1]->isChecked() || tamanos[2]->isChecked());
    EXPECT_EQ(generador->DesiredWidth, 66);
    panel->fTamanoMiniatura(2);
    EXPECT_EQ(panel->intPorPagina(), 6);
    EXPECT_EQ(generador->DesiredHeight, 133);
    EXPECT_EQ(fBotones().size(), 6);
    EXPECT_EQ(fBotones()[1]->pos(), QPoint(204 + 149, 28)); // 5300 twips
}

// The captions as painted on a bare button of each size: every caption stays inside the button,
// centred, on one line when it fits and on two when it does not.
TEST(ThumbnailButtonCaption, CabeDentroDelBotonCentrado)
{
    struct Tinta {
        int izquierda = INT_MAX, derecha = -1;
        QList<int> filas; // rows holding ink
    };
    const auto fTinta = [](ThumbnailButton& b) {
        const QImage img = b.grab().toImage();
        Tinta t;
        // The bevel is one pixel all round; the caption sits in the lower part.
        for (int y = 1; y < img.height() - 1; ++y) {
            bool hay = false;
            for (int x = 1; x < img.width() - 1; ++x) {
                if (qGray(img.pixel(x, y)) < 128) {
                    hay = true;
                    t.izquierda = std::min(t.izquierda, x);
                    t.derecha = std::max(t.derecha, x);
                }
            }
            if (hay)
                t.filas << y;
        }
        return t;
    };
    const auto fBandas = [](const QList<int>& filas) {
        int n = 0;
        for (int i = 0; i < filas.size(); ++i)
            n += (i == 0 || filas[i] != filas[i - 1] + 1) ? 1 : 0;
        return n;
    };

    for (int intTam = 0; intTam < 3; ++intTam) {
        for (const char* rotulo : {"(No disponible)", "(No existe)", "v  i  d  e  o"}) {
            const QString texto = QString::fromUtf8(rotulo);
            SCOPED_TRACE(texto.toStdString() + " size " + std::to_string(intTam));
            ThumbnailButton b(nullptr);
            const int lado = twips::toPixels(geometry::intTamanos[intTam] + geometry::BORDE_BOTON);
            b.resize(lado, lado);
            b.background = Qt::white;
            b.setText(texto);
            const bool cabe = b.fontMetrics().horizontalAdvance(texto) <= lado - 4;
            const Tinta t = fTinta(b);
            ASSERT_FALSE(t.filas.isEmpty());
            EXPECT_GE(t.izquierda, 2);
            EXPECT_LE(t.derecha, lado - 3);
            EXPECT_LE(std::abs(t.izquierda - (lado - 1 - t.derecha)), 3);
            EXPECT_EQ(fBandas(t.filas), cabe ? 1 : 2);
            EXPECT_GE(t.filas.first(), lado / 2); // below the picture's place
        }
    }
    // The case that wraps: the word for "unavailable" is wider than a small button at this font.
    ThumbnailButton b(nullptr);
    const int pequeno = twips::toPixels(geometry::intTamanos[0] + geometry::BORDE_BOTON);
    EXPECT_GT(b.fontMetrics().horizontalAdvance(QStringLiteral("(No disponible)")), pequeno - 4);
}

// ---- Layout ---------------------------------------------------------------------------------

TEST_F(ThumbnailGrid, DistribucionEnTwips)
{
    fLista(2);
    fCrear();
    EXPECT_EQ(lstFotos->geometry(), QRect(0, 24, 200, 400));
    EXPECT_EQ(fControl("lblFondo")->geometry(), QRect(200, 24, 534, 400));
    EXPECT_EQ(fRecuadro()->geometry(), QRect(204, 28, 526, 392));
    QWidget* divisor = fControl("cmdAncho");
    EXPECT_EQ(divisor->geometry(), QRect(199, 24 - 424, 5, 3 * 424));
    EXPECT_EQ(fBotones()[0]->geometry(), QRect(204, 28, 116, 116));
    EXPECT_EQ(fBotones()[1]->geometry(), QRect(320, 28, 116, 116));
    EXPECT_EQ(fBotones()[4]->geometry(), QRect(204, 144, 116, 116));
    EXPECT_TRUE(fRecuadro()->isHidden()); // thumbnail mode
}

TEST_F(ThumbnailGrid, SoltarElDivisor)
{
    fLista(3);
    fCrear();
    host.fMostrarFila(0, true, true);
    QWidget* divisor = fControl("cmdAncho");
    auto fSoltar = [&](QPoint enVentana) {
        const QPoint local = divisor->mapFrom(ventana.get(), enVentana);
        QTest::mousePress(divisor, Qt::LeftButton, {}, divisor->rect().center());
        QMouseEvent e(QEvent::MouseButtonRelease, QPointF(local), divisor->mapToGlobal(QPointF(local)),
            Qt::LeftButton, Qt::NoButton, {});
        QCoreApplication::sendEvent(divisor, &e);
    };

    // On a thumbnail button: its left plus X.
    host.llamadas.clear();
    fSoltar(fBotones()[1]->geometry().topLeft() + QPoint(10, 10));
    EXPECT_EQ(host.ini.value(QStringLiteral("ANCHO")), QString::number((320 + 10) * 15));
    EXPECT_EQ(panel->intAncho(), 330 * 15);
    EXPECT_EQ(host.llamadas, QStringList {QStringLiteral("Mostrar 0 R B")});

    // On the list, near the left.
    fSoltar(QPoint(100, 200));
    EXPECT_EQ(panel->intAncho(), 1500);
    EXPECT_EQ(lstFotos->width(), 100);

    // On the picture of the full view: the frame's offset is added.
    host.miniaturas = false;
    panel->fAplicarModo();
    panel->fZoom(400);
    ASSERT_FALSE(fImgFoto()->isHidden());
    const QPoint enFoto = fRecuadro()->geometry().topLeft() + QPoint(300, 150);
    ASSERT_EQ(ventana->childAt(enFoto), fImgFoto());
    const int esperado = fRecuadro()->x() * 15 + 300 * 15;
    fSoltar(enFoto);
    EXPECT_EQ(panel->intAncho(), esperado);

    // Near the right edge: the panel keeps T + 480 = 1980 twips.
    fSoltar(QPoint(730, 200));
    EXPECT_EQ(panel->intAncho(), 734 * 15 - 1980);

    // On the toolbar row, or on the splitter itself: nothing.
    const QString antes = host.ini.value(QStringLiteral("ANCHO"));
    host.llamadas.clear();
    fSoltar(QPoint(10, 5));
    fSoltar(divisor->geometry().center());
    EXPECT_TRUE(host.llamadas.isEmpty());
    EXPECT_EQ(host.ini.value(QStringLiteral("ANCHO")), antes);
}

TEST_F(ThumbnailGrid, SoltarConListaVaciaNoMuestraFila)
{
    fCrear();
    panel->fFijarAncho(4500);
    EXPECT_EQ(host.ini.value(QStringLiteral("ANCHO")), QStringLiteral("4500"));
    EXPECT_EQ(fControl("lblFondo")->x(), 300);
    EXPECT_TRUE(host.llamadas.isEmpty());
}

TEST_F(ThumbnailGrid, UnArrastreDelBordeDaUnaSolaDistribucion)
{
    fLista(5);
    fCrear();
    host.llamadas.clear();
    QSignalSpy distribuciones(panel.get(), &ViewPanel::layoutDone);
    for (int w = 700; w < 760; w += 5) {
        ventana->resize(w, 424);
        panel->fRedimensionar();
    }
    EXPECT_TRUE(host.llamadas.isEmpty());
    ASSERT_TRUE(fEsperarDistribucion(*panel));
    QCoreApplication::processEvents();
    EXPECT_EQ(distribuciones.count(), 1);
    EXPECT_EQ(host.llamadas, QStringList {QStringLiteral("Mostrar 0 R -")});
    EXPECT_EQ(fControl("lblFondo")->width(), 755 - 200);

    // Minimising and restoring draws nothing.
    host.llamadas.clear();
    ventana->setWindowState(Qt::WindowMinimized);
    panel->fRedimensionar();
    ventana->setWindowState(Qt::WindowNoState);
    panel->fRedimensionar();
    EXPECT_FALSE(panel->layoutPending());
    EXPECT_TRUE(host.llamadas.isEmpty());
}

// The window manager sends a drag of the border as resize events some tens of milliseconds apart.
TEST_F(ThumbnailGrid, UnArrastreConPausasEntreEventosDaUnaSolaDistribucion)
{
    fLista(5);
    fCrear();
    host.llamadas.clear();
    QSignalSpy distribuciones(panel.get(), &ViewPanel::layoutDone);
    for (int w = 700; w < 760; w += 10) {
        ventana->resize(w, 424);
        panel->fRedimensionar();
        QTest::qWait(40); // the pause between two events of the drag, not a wait for the layout
    }
    EXPECT_TRUE(host.llamadas.isEmpty());
    EXPECT_EQ(distribuciones.count(), 0);
    ASSERT_TRUE(fEsperarDistribucion(*panel));
    EXPECT_EQ(distribuciones.count(), 1);
    EXPECT_EQ(host.llamadas, QStringList {QStringLiteral("Mostrar 0 R -")});
    EXPECT_EQ(host.focos, 1) << "the layout ran outside the busy state: the focus goes back to the list";

    // Inside the busy state its end gives the focus back instead.
    const ListContext::BusyGuard ocupado(host.lista);
    host.focos = 0;
    ventana->resize(700, 424);
    panel->fRedimensionar();
    ASSERT_TRUE(fEsperarDistribucion(*panel));
    EXPECT_EQ(distribuciones.count(), 2);
    EXPECT_EQ(host.focos, 0);
}

// A window narrowed below the list's width keeps a panel for one thumbnail and a splitter to drag;
// the width the user set comes back when the window grows again.
TEST_F(ThumbnailGrid, VentanaMasEstrechaQueLaLista)
{
    fLista(3);
    fCrear();
    panel->fFijarAncho(6000); // 400 px of list
    ASSERT_EQ(lstFotos->width(), 400);
    host.ini.clear();
    struct Caso {
        int ventana, lista;
    } casos[] = {{450, 450 - 132}, {100, 0}, {734, 400}}; // T + 480 = 1980 twips = 132 px
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.ventana);
        ventana->resize(c.ventana, 424);
        panel->fRedimensionar();
        ASSERT_TRUE(panel->layoutPending());
        ASSERT_TRUE(fEsperarDistribucion(*panel));
        EXPECT_EQ(lstFotos->width(), c.lista);
        QWidget* fondo = fControl("lblFondo");
        EXPECT_EQ(fondo->x(), c.lista);
        EXPECT_EQ(fondo->width(), c.ventana - c.lista);
        QWidget* divisor = fControl("cmdAncho");
        EXPECT_TRUE(divisor->isVisible());
        EXPECT_LT(divisor->x(), c.ventana);
        EXPECT_EQ(panel->intAncho(), 6000);
    }
    EXPECT_TRUE(host.ini.isEmpty()) << "a layout stores no width";
}

// The information boxes take the room their texts need: box 1 the position text of the whole list,
// every box the height of its font, and the toolbar row all of them. In this narrow window box 2's
// line no longer fits beside the notice: it goes to a row of its own under the other two.
TEST_F(ThumbnailGrid, CajasDeInformacionALaMedidaDelTexto)
{
    QStringList rutas;
    for (int i = 0; i < 30000; ++i)
        rutas << dir.filePath(QStringLiteral("x%1.JPG").arg(i));
    fFilas(rutas);
    fCrear();
    QLineEdit* cajas[3];
    for (int i = 0; i < 3; ++i)
        cajas[i] = ventana->findChild<QLineEdit*>(QStringLiteral("txtInfo%1").arg(i + 1));
    QFont grande = cajas[0]->font();
    grande.setPixelSize(18);
    for (QLineEdit* c : cajas)
        c->setFont(grande);
    cajas[2]->setText(QStringLiteral("CONFLICTO FECHAS"));
    host.miniaturas = false;
    host.fMostrarFila(29999, false, true);
    panel->fRedistribuir();

    const QFontMetrics fm(grande);
    EXPECT_GT(cajas[0]->width(), fm.horizontalAdvance(QStringLiteral("30000 de 30000")));
    EXPECT_GT(cajas[2]->width(), fm.horizontalAdvance(QStringLiteral("CONFLICTO FECHAS")));
    EXPECT_EQ(cajas[2]->x() + cajas[2]->width(), ventana->width());
    EXPECT_GE(cajas[1]->y(), cajas[0]->y() + cajas[0]->height());
    EXPECT_GE(cajas[1]->y(), cajas[2]->y() + cajas[2]->height());
    EXPECT_LT(cajas[1]->x(), cajas[0]->x());
    const QToolBar* barra = ventana->findChild<QToolBar*>();
    EXPECT_LE(barra->y() + barra->height(), cajas[1]->y()) << "the toolbar keeps the first row";
    for (QLineEdit* c : cajas) {
        EXPECT_GE(c->height(), fm.height() + 2);
        EXPECT_LE(c->y() + c->height(), lstFotos->y());
    }
    EXPECT_EQ(fControl("lblFondo")->y(), lstFotos->y());
    EXPECT_EQ(lstFotos->y() + lstFotos->height(), ventana->height());
}

// Counts the paints of the buttons while a page is drawn.
class PinturasDeBotones : public QObject {
public:
    explicit PinturasDeBotones(const QList<ThumbnailButton*>& botones)
    {
        for (ThumbnailButton* b : botones)
            b->installEventFilter(this);
    }
    int intVeces = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++intVeces;
        return false;
    }
};

// While a page is looked at, the next one's thumbnails are made: the step to it draws the whole page in
// one frame (no button is painted on its own while it is drawn), each button with its picture. A page
// whose thumbnails are not made yet still shows each one as it comes in.
TEST_F(ThumbnailGrid, LaPaginaSiguienteSeHaceMientrasSeMiraEstaYSeMuestraDeUnaVez)
{
    fLista(36);
    fCrear();
    ASSERT_EQ(panel->intPorPagina(), 12);
    host.fMostrarFila(0, true, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->bolPaginaAdelantada(); }, 20000));
    {
        PinturasDeBotones pinturas(fBotones());
        panel->fPaso(Step::Next);
        EXPECT_EQ(host.lista.currentRow(), 12);
        EXPECT_EQ(pinturas.intVeces, 0);
    }
    for (ThumbnailButton* b : fBotones()) {
        EXPECT_GE(b->tag, 12);
        EXPECT_FALSE(b->isHidden());
        EXPECT_TRUE(b->text().isEmpty());
    }
    // A jump to a page not made ahead: its buttons are painted as their thumbnails arrive.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->bolPaginaAdelantada(); }, 20000));
    PinturasDeBotones pinturas(fBotones());
    host.fMostrarFila(0, false, true);
    EXPECT_GT(pinturas.intVeces, 0);
    EXPECT_EQ(fTags().first(), 0);
}

} // namespace lumetra::test
