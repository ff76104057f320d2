/*
 * Drives the thumbnail grid through a real window and checks what the user would see: which row
 * each button holds, its colour, caption and picture, and where the controls lie. A test writes
 * its photos, turns them into rows and creates the panel, then shows a row, steps, clicks or drops
 * the splitter. The results are read from the buttons and from the host, whose llamadas log tells
 * which rows were shown and whether the page was rebuilt. Tests clear that log just before the
 * action they check, since earlier steps write to it too.
 */
#include "PanelPrueba.h"

#include <QCoreApplication>
#include <QFile>
#include <QMouseEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace lumetra::test {

namespace {

// Tests index the buttons by place on the page, so they depend on fBotones() giving reading order:
// with four columns, button 4 starts the second row.
class Rejilla : public PanelPrueba {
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
        // A button that holds no row has the tag -1, so the list has one entry per button even on
        // a page that is partly filled.
        QList<qint64> t;
        for (RejillaBoton* b : fBotones())
            t << b->lngTag;
        return t;
    }
    int fVisibles() const
    {
        int n = 0;
        // isHidden() tells whether the button itself was hidden; isVisible() would also depend on
        // the window being shown.
        for (RejillaBoton* b : fBotones())
            n += b->isHidden() ? 0 : 1;
        return n;
    }
    void fPulsar(RejillaBoton* b, Qt::MouseButton boton, Qt::KeyboardModifiers mods = {})
    {
        // The press goes straight to the button, without a hit test and without a release.
        // sendEvent returns once it is handled, so the effects can be checked on the next line.
        // The modifiers are those of the event alone; bolControlPulsado() is answered from
        // host.control.
        QMouseEvent e(
            QEvent::MouseButtonPress, QPointF(5, 5), b->mapToGlobal(QPointF(5, 5)), boton, boton, mods);
        QCoreApplication::sendEvent(b, &e);
    }
};

} // namespace

TEST_F(Rejilla, PaginasDeDoceSobreVeinticincoFilas)
{
    fLista(25);
    fCrear();
    ASSERT_EQ(panel->intPorPagina(), 12);
    ASSERT_EQ(fBotones().size(), 12);

    host.fMostrarFila(24, false, true); // the third page: row 25 alone
    QList<qint64> tags = fTags();
    EXPECT_EQ(tags.first(), 24);
    EXPECT_EQ(fVisibles(), 1);
    // One of the twelve buttons holds row 24, and the other eleven stay without a row.
    EXPECT_EQ(tags.count(-1), 11);
    EXPECT_FALSE(fBotones().first()->imagen().isNull());

    host.llamadas.clear();
    panel->fPaso(3); // the last page: nothing
    EXPECT_TRUE(host.llamadas.isEmpty());
    // A step that goes nowhere must leave this mark down, or the steps after it would be ignored
    // as if a move were still running.
    EXPECT_FALSE(host.navegando);

    panel->fPaso(2); // previous page: rows 13 to 24, row 13 current
    EXPECT_EQ(host.llamadas, QStringList {QStringLiteral("Mostrar 12 R B")});
    EXPECT_EQ(host.actual, 12);
    tags = fTags();
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(tags[k], 12 + k);
    EXPECT_EQ(fVisibles(), 12);
    EXPECT_EQ(fBotones().first()->fondo, QColor(Qt::yellow));

    panel->fPaso(2);
    EXPECT_EQ(host.actual, 0);
    host.llamadas.clear();
    panel->fPaso(2); // the first page has no previous one
    panel->fPaso(1); // and row 0 is already first
    EXPECT_TRUE(host.llamadas.isEmpty());

    panel->fPaso(4);
    EXPECT_EQ(host.llamadas, QStringList {QStringLiteral("Mostrar 24 R B")});
    panel->fPaso(3); // the next-page step from the middle page
    // The next page is counted from the start of the current one: row 15 is on the page of rows 12
    // to 23, so the step shows row 24. Adding 12 to the row itself would give 27, past the end.
    host.fMostrarFila(15, false, true);
    host.llamadas.clear();
    panel->fPaso(3);
    EXPECT_EQ(host.llamadas, QStringList {QStringLiteral("Mostrar 24 R B")});

    // A move already running: fPaso does nothing and leaves the mark alone.
    host.navegando = true;
    host.llamadas.clear();
    panel->fPaso(1);
    EXPECT_TRUE(host.llamadas.isEmpty());
    // The mark belongs to the move already running, so the refused step must not take it down.
    EXPECT_TRUE(host.navegando);
}

TEST_F(Rejilla, UltimaPaginaLlenaNoTieneSiguiente)
{
    // 24 rows fill two pages exactly. Row 13 is on the second, whose last button holds row 23; a
    // third page would start at row 24, which does not exist.
    fLista(24);
    fCrear();
    host.fMostrarFila(13, false, true);
    ASSERT_EQ(fTags().last(), 23);
    host.llamadas.clear();
    panel->fPaso(3);
    EXPECT_TRUE(host.llamadas.isEmpty());
}

TEST_F(Rejilla, PasoEnLaVistaCompletaVaDeFilaEnFila)
{
    fLista(3);
    fCrear();
    host.miniaturas = false;
    host.fMostrarFila(0, false, true);
    host.llamadas.clear();
    // From row 0 the steps go to 1 and 2, stay there, and go back to 1, so four steps leave three
    // entries. The dash in each means that no rebuild was asked for.
    panel->fPaso(3);
    panel->fPaso(3);
    panel->fPaso(3); // already the last row
    panel->fPaso(2);
    EXPECT_EQ(host.llamadas,
        (QStringList {QStringLiteral("Mostrar 1 - B"), QStringLiteral("Mostrar 2 - B"),
            QStringLiteral("Mostrar 1 - B")}));
    // A step number the panel does not know shows nothing, so the count stays at three.
    panel->fPaso(7);
    EXPECT_EQ(host.llamadas.size(), 3);
}

TEST_F(Rejilla, ClicEnLaPaginaSoloRecolorea)
{
    QStringList rutas;
    // The second path is never written to disk, so its button gets the missing-file caption and
    // causes the one warning.
    rutas << fFoto(QStringLiteral("a.JPG"), 64, 48) << dir.filePath(QStringLiteral("borrada.JPG"))
          << fFoto(QStringLiteral("c.JPG"), 64, 48) << fFoto(QStringLiteral("d.JPG"), 64, 48);
    fFilas(rutas);
    fCrear();
    host.fMostrarFila(0, true, true);
    EXPECT_EQ(host.avisos, 1);
    QList<RejillaBoton*> b = fBotones();
    EXPECT_EQ(b[1]->text(), QStringLiteral("(No existe)"));
    // A cache key changes when a picture is replaced, so equal keys after the click prove that the
    // thumbnails were kept and not made again.
    const qint64 clave0 = b[0]->imagen().cacheKey(), clave2 = b[2]->imagen().cacheKey();

    fPulsar(b[2], Qt::LeftButton);
    EXPECT_EQ(host.llamadas.last(), QStringLiteral("Mostrar 2 - B"));
    EXPECT_EQ(host.avisos, 1); // no warning repeated: no button was made again
    EXPECT_EQ(b[0]->imagen().cacheKey(), clave0);
    EXPECT_EQ(b[2]->imagen().cacheKey(), clave2);
    EXPECT_EQ(b[2]->fondo, QColor(Qt::yellow));
    EXPECT_EQ(b[0]->fondo, b[0]->palette().color(QPalette::Active, QPalette::Base));

    // Ctrl+click ticks the row and makes it current: the active title colour.
    host.control = true;
    // Both the event and the host report Ctrl here. The host's flag is taken down right after, so
    // that the next click is a plain one.
    fPulsar(b[3], Qt::LeftButton, Qt::ControlModifier);
    host.control = false;
    EXPECT_TRUE(host.filas[3].marcada);
    EXPECT_EQ(host.actual, 3);
    EXPECT_EQ(b[3]->fondo, b[3]->palette().color(QPalette::Active, QPalette::Highlight));
    fPulsar(b[0], Qt::LeftButton);
    EXPECT_EQ(b[3]->fondo, QColor(0x7A, 0x96, 0xDF)); // ticked, not current

    // Shift+click: ticks from the current row (1-based 1) to the clicked one, then shows it.
    host.llamadas.clear();
    fPulsar(b[2], Qt::LeftButton, Qt::ShiftModifier);
    // first() and last() need a list that is not empty, and two entries at least are needed for
    // the ticking and the final show to be separate calls.
    ASSERT_GE(host.llamadas.size(), 2);
    EXPECT_EQ(host.llamadas.first(), QStringLiteral("Invertir 3 1"));
    EXPECT_EQ(host.llamadas.last(), QStringLiteral("Mostrar 2 - B"));
    EXPECT_TRUE(host.filas[0].marcada && host.filas[1].marcada && host.filas[2].marcada);
    EXPECT_EQ(host.avisos, 1);
}

TEST_F(Rejilla, ClicDerechoPasaALaVistaCompleta)
{
    fLista(3);
    fCrear();
    host.fMostrarFila(0, true, true);
    fPulsar(fBotones()[2], Qt::RightButton);
    EXPECT_FALSE(host.miniaturas);
    // The logged bool prints as 0, meaning that thumbnail mode was switched off.
    EXPECT_TRUE(host.llamadas.contains(QStringLiteral("Pulsar 0")));
    EXPECT_EQ(host.actual, 2);
    EXPECT_FALSE(fRecuadro()->isHidden());
    EXPECT_FALSE(fImgFoto()->isHidden());
    EXPECT_EQ(fImgFoto()->imagen().size(), QSize(64, 48));
    EXPECT_EQ(fVisibles(), 0);
}

TEST_F(Rejilla, MarcadoresRotulosYAyudas)
{
    const QString foto = fFoto(QStringLiteral("foto.JPG"), 64, 48);
    // These bytes are no picture despite the file's extension. The file exists, so its caption
    // differs from that of the missing one.
    const QString basura = fArchivo(QStringLiteral("basura.JPG"), QByteArray(3000, 'x'));
    const QString video = fArchivo(QStringLiteral("vacio.MP4"), {});
    fFilas({foto, dir.filePath(QStringLiteral("no_esta.JPG")), basura, video});
    fCrear();
    host.fMostrarFila(0, true, true);
    QList<RejillaBoton*> b = fBotones();
    EXPECT_TRUE(b[0]->text().isEmpty());
    EXPECT_FALSE(b[0]->imagen().isNull());
    EXPECT_LE(b[0]->imagen().width(), 100);
    EXPECT_EQ(b[0]->toolTip(), foto + QStringLiteral(" (2008/03/10 08:15:01) - 1 KB"));
    EXPECT_EQ(b[1]->text(), QStringLiteral("(No existe)"));
    EXPECT_EQ(b[2]->text(), QStringLiteral("(No disponible)"));
    EXPECT_EQ(b[3]->text(), QStringLiteral("(No disponible)")); // a video without thumbnail: no video label
    // Only the missing file warns; the unreadable picture and the empty video get a caption and
    // nothing more.
    EXPECT_EQ(host.avisos, 1);
    for (int k = 1; k < 4; ++k)
        EXPECT_FALSE(b[k]->imagen().isNull()) << k; // a placeholder, never an empty button
    // Missing and unreadable files have different placeholder pictures, not just different
    // captions.
    EXPECT_EQ(b[1]->imagen().cacheKey() == b[2]->imagen().cacheKey(), false);

    // Without a rebuild the captions stay; with one they are made again from scratch.
    host.fMostrarFila(1, false, true);
    EXPECT_EQ(b[2]->text(), QStringLiteral("(No disponible)"));
    host.fMostrarFila(1, true, true);
    EXPECT_EQ(b[2]->text(), QStringLiteral("(No disponible)"));
    EXPECT_EQ(host.avisos, 2); // the host decides how often it warns; the grid asks on each extraction
}

TEST_F(Rejilla, VideoConMiniaturaLlevaElRotulo)
{
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
        GTEST_SKIP() << "ffmpeg not installed";
    const QString video = dir.filePath(QStringLiteral("clip.MP4"));
    QProcess p;
    // Makes one second of a 160 x 120 test pattern at 5 frames a second, enough for a thumbnail to
    // be taken from.
    p.start(QStringLiteral("ffmpeg"),
        {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=5", "-t", "1", "-pix_fmt", "yuv420p",
            video});
    ASSERT_TRUE(p.waitForFinished(30000));
    // waitForFinished also succeeds when ffmpeg ends with an error, so the file itself is checked.
    ASSERT_TRUE(QFile::exists(video));
    fFilas({video});
    fCrear();
    host.fMostrarFila(0, true, true);
    RejillaBoton* b = fBotones().first();
    EXPECT_FALSE(b->imagen().isNull());
    EXPECT_EQ(b->text(), QStringLiteral("v  i  d  e  o"));
}

TEST_F(Rejilla, MenuDeTamanos)
{
    // With no rows a change of size is refused whole: nothing is stored, and the medium size stays
    // checked and in use.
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
    // Large buttons are 2240 twips: three fit across 8010 and two down 6000.
    EXPECT_EQ(panel->intPorPagina(), 6);
    EXPECT_EQ(generador->DesiredHeight, 133);
    EXPECT_EQ(fBotones().size(), 6);
    EXPECT_EQ(fBotones()[1]->pos(), QPoint(204 + 149, 28)); // 5300 twips
}

// ---- Layout ---------------------------------------------------------------------------------

TEST_F(Rejilla, DistribucionEnTwips)
{
    fLista(2);
    fCrear();
    // The toolbar row takes 360 twips, 24 px, and the list and the panel share the 400 px under
    // it.
    EXPECT_EQ(lstFotos->geometry(), QRect(0, 24, 200, 400));
    EXPECT_EQ(fControl("lblFondo")->geometry(), QRect(200, 24, 534, 400));
    // The frame keeps 60 twips, 4 px, inside lblFondo on each side: 534 - 8 = 526 and 400 - 8 =
    // 392.
    EXPECT_EQ(fRecuadro()->geometry(), QRect(204, 28, 526, 392));
    QWidget* divisor = fControl("cmdAncho");
    // The splitter is three window heights tall and starts one height above the list, so its ends
    // lie outside the window.
    EXPECT_EQ(divisor->geometry(), QRect(199, 24 - 424, 5, 3 * 424));
    EXPECT_EQ(fBotones()[0]->geometry(), QRect(204, 28, 116, 116));
    EXPECT_EQ(fBotones()[1]->geometry(), QRect(320, 28, 116, 116));
    EXPECT_EQ(fBotones()[4]->geometry(), QRect(204, 144, 116, 116));
    EXPECT_TRUE(fRecuadro()->isHidden()); // thumbnail mode
}

TEST_F(Rejilla, SoltarElDivisor)
{
    fLista(3);
    fCrear();
    host.fMostrarFila(0, true, true);
    QWidget* divisor = fControl("cmdAncho");
    // Presses the splitter in its middle and sends it the release at a point given in window
    // coordinates. That point may lie far outside the splitter, as it does when a widget holds the
    // mouse during a drag.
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
    // 100 px from the window's left edge are 1500 twips.
    EXPECT_EQ(panel->intAncho(), 1500);
    EXPECT_EQ(lstFotos->width(), 100);

    // On the picture of the full view: the frame's offset is added.
    host.miniaturas = false;
    panel->fAplicarModo();
    // At 400 % the 64 x 48 photo measures 256 x 192 px. Centred in the frame it covers the point
    // (300, 150) used below, which it would miss at 100 %, where it is only 48 px tall.
    panel->fZoom(400);
    ASSERT_FALSE(fImgFoto()->isHidden());
    const QPoint enFoto = fRecuadro()->geometry().topLeft() + QPoint(300, 150);
    ASSERT_EQ(ventana->childAt(enFoto), fImgFoto());
    // Worked out before the drop, because the drop moves the frame.
    const int esperado = fRecuadro()->x() * 15 + 300 * 15;
    fSoltar(enFoto);
    EXPECT_EQ(panel->intAncho(), esperado);

    // Near the right edge: the panel keeps T + 480 = 1980 twips.
    fSoltar(QPoint(730, 200));
    // The drop at 730 px would be 10950 twips; the limit is 11010 - 1980 = 9030.
    EXPECT_EQ(panel->intAncho(), 734 * 15 - 1980);

    // On the toolbar row, or on the splitter itself: nothing.
    const QString antes = host.ini.value(QStringLiteral("ANCHO"));
    host.llamadas.clear();
    fSoltar(QPoint(10, 5));
    fSoltar(divisor->geometry().center());
    EXPECT_TRUE(host.llamadas.isEmpty());
    EXPECT_EQ(host.ini.value(QStringLiteral("ANCHO")), antes);
}

TEST_F(Rejilla, SoltarConListaVaciaNoMuestraFila)
{
    fCrear();
    // 4500 twips are 300 px. The width is stored and the panel laid out, but with no rows there is
    // none to show.
    panel->fFijarAncho(4500);
    EXPECT_EQ(host.ini.value(QStringLiteral("ANCHO")), QStringLiteral("4500"));
    EXPECT_EQ(fControl("lblFondo")->x(), 300);
    EXPECT_TRUE(host.llamadas.isEmpty());
}

TEST_F(Rejilla, UnArrastreDelBordeDaUnaSolaDistribucion)
{
    fLista(5);
    fCrear();
    host.llamadas.clear();
    for (int w = 700; w < 760; w += 5) {
        ventana->resize(w, 424);
        panel->fRedimensionar();
    }
    // The twelve sizes, 700 to 755 px, have drawn nothing yet: the layout waits for the event
    // loop.
    EXPECT_TRUE(host.llamadas.isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !host.llamadas.isEmpty(); }, 2000));
    // Lets any second layout still queued run, so that the exact comparison would catch it.
    QCoreApplication::processEvents();
    EXPECT_EQ(host.llamadas, QStringList {QStringLiteral("Mostrar 0 R -")});
    EXPECT_EQ(fControl("lblFondo")->width(), 755 - 200);

    // Minimising and restoring draws nothing.
    host.llamadas.clear();
    ventana->setWindowState(Qt::WindowMinimized);
    panel->fRedimensionar();
    ventana->setWindowState(Qt::WindowNoState);
    panel->fRedimensionar();
    // Runs the event loop for a moment, so a draw that was put off would reach the log before it
    // is checked.
    QTest::qWait(20);
    EXPECT_TRUE(host.llamadas.isEmpty());
}

} // namespace lumetra::test
