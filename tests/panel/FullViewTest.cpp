// SPDX-License-Identifier: GPL-3.0-or-later
#include "PanelFixture.h"
#include "imaging/ImageLimits.h"
#include "support/ExifBuilder.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <utility>

namespace lumetra::test {

namespace {

class FullView : public PanelFixture {
protected:
    void fVer(const QStringList& rutas, qint64 fila = 0)
    {
        fFilas(rutas);
        fCrear();
        host.miniaturas = false;
        panel->fAplicarModo();
        if (fila)
            host.fMostrarFila(fila, false, true);
    }
    void fRaton(QEvent::Type tipo, QPoint p, Qt::MouseButton boton, Qt::MouseButtons botones)
    {
        QMouseEvent e(tipo, QPointF(p), fImgFoto()->mapToGlobal(QPointF(p)), boton, botones, {});
        QCoreApplication::sendEvent(fImgFoto(), &e);
    }
    QRect fFoto() const { return fImgFoto()->geometry(); }
    // A step to fila, and its photo once the threads have brought it (a step decodes nothing itself).
    void fPasoHecho(qint64 fila)
    {
        host.fMostrarFila(fila, false, true);
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return !panel->bolEsperandoFoto() && !panel->bolProvisional(); }, 20000));
    }

    // A photo that carries an EXIF thumbnail of its own (160 x 120, of another colour).
    QString fFotoConMiniatura(const QString& nombre, int w, int h)
    {
        const QString plana = PanelFixture::fFoto(QStringLiteral("plana_") + nombre, w, h);
        QFile f(plana);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        exifbuild::CameraPhoto foto;
        foto.image = f.readAll().toStdString();
        QImage mini(160, 120, QImage::Format_RGB32);
        mini.fill(QColor(200, 30, 30));
        QByteArray bytes;
        QBuffer b(&bytes);
        b.open(QIODevice::WriteOnly);
        EXPECT_TRUE(mini.save(&b, "JPG", 80));
        foto.thumbnail = bytes.toStdString();
        return PanelFixture::fArchivo(nombre, QByteArray::fromStdString(exifbuild::fCameraPhoto(foto)));
    }
    // The full view at "Ajustar" on these rows, the first one shown.
    void fAjustadas(const QStringList& rutas)
    {
        fFilas(rutas);
        fCrear();
        host.miniaturas = false;
        panel->fZoom(0);
        panel->fAplicarModo();
    }
};

// Counts the times imgFoto is hidden or painted without a picture: an empty full view.
class Vacios : public QObject {
public:
    explicit Vacios(PhotoImage* foto)
        : m_foto(foto)
    {
        foto->installEventFilter(this);
    }
    int intVeces = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Hide || (e->type() == QEvent::Paint && m_foto->image().isNull()))
            ++intVeces;
        return false;
    }

private:
    PhotoImage* m_foto;
};

} // namespace

TEST_F(FullView, AjustarYLosSeisPasos)
{
    // Frame 526 x 392 px. A 1200 x 800 picture is relatively wider: the frame's width.
    fVer({PanelFixture::fFoto(QStringLiteral("a.JPG"), 1200, 800)});
    EXPECT_FALSE(fRecuadro()->isHidden());
    panel->fZoom(0);
    EXPECT_EQ(fFoto().width(), 526);
    EXPECT_NEAR(fFoto().height(), 351, 1);
    EXPECT_EQ(fFoto().left(), 0);
    EXPECT_NEAR(fFoto().top(), (392 - 351) / 2, 1);
    EXPECT_EQ(fImgFoto()->cursor().shape(), Qt::ArrowCursor);

    struct Paso {
        double valor;
        int zoom;
    } pasos[] = {{400, 400}, {200, 200}, {100, 100}, {50, 50}, {25, 25}, {12, 12}, {12.5, 12}, {24, 25}};
    for (const Paso& p : pasos) {
        panel->fZoom(p.valor);
        EXPECT_EQ(panel->intZoom(), p.zoom);
        EXPECT_EQ(fFoto().size(), QSize(1200 * p.zoom / 100, 800 * p.zoom / 100)) << p.zoom;
        EXPECT_NEAR(fFoto().left() + fFoto().width() / 2, 526 / 2, 1) << p.zoom;
        const bool desborda = p.zoom >= 50;
        EXPECT_EQ(fImgFoto()->cursor().shape(), desborda ? Qt::BitmapCursor : Qt::ArrowCursor) << p.zoom;
    }
}

TEST_F(FullView, RetratoYOrientacionExif)
{
    // Stored 600 x 400 with orientation 6 (rotate 90): shown upright, 400 x 600.
    fVer({PanelFixture::fFoto(QStringLiteral("r.JPG"), 600, 400, 6)});
    panel->fZoom(100);
    EXPECT_EQ(fImgFoto()->image().size(), QSize(400, 600));
    EXPECT_EQ(fFoto().size(), QSize(400, 600));
    panel->fZoom(0); // portrait in a landscape frame: the frame's height, centred across
    EXPECT_EQ(fFoto().height(), 392);
    EXPECT_EQ(fFoto().top(), 0);
    EXPECT_NEAR(fFoto().left() + fFoto().width() / 2, 526 / 2, 1);
}

TEST_F(FullView, UnaDecodificacionCompletaPorFila)
{
    const QString a = PanelFixture::fFoto(QStringLiteral("a.JPG"), 3200, 2400);
    const QString b = PanelFixture::fFoto(QStringLiteral("b.JPG"), 3200, 2400);
    fFilas({a, b});
    fCrear();
    host.miniaturas = false;
    panel->fZoom(0);
    panel->fAplicarModo();
    // Fitted: a reduced decode (1/4 covers 526 x 392) and no full one.
    EXPECT_EQ(panel->intDecodificaciones(), 1);
    EXPECT_EQ(panel->intDecodificacionesCompletas(), 0);
    EXPECT_EQ(fImgFoto()->image().size(), QSize(800, 600));

    panel->fZoom(400);
    EXPECT_EQ(panel->intDecodificacionesCompletas(), 1);
    EXPECT_EQ(fImgFoto()->image().size(), QSize(3200, 2400));
    for (double z : {12.0, 0.0, 200.0, 25.0, 100.0, 400.0})
        panel->fZoom(z);
    fRaton(QEvent::MouseButtonPress, {300, 200}, Qt::LeftButton, Qt::LeftButton);
    fRaton(QEvent::MouseMove, {330, 200}, Qt::NoButton, Qt::LeftButton);
    fRaton(QEvent::MouseButtonRelease, {330, 200}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(panel->intDecodificaciones(), 2);
    EXPECT_EQ(panel->intDecodificacionesCompletas(), 1);

    // The next row at 100 %: straight at full size, once.
    fPasoHecho(1);
    panel->fZoom(100);
    panel->fZoom(50);
    EXPECT_EQ(panel->intDecodificaciones(), 3);
    EXPECT_EQ(panel->intDecodificacionesCompletas(), 2);
}

TEST_F(FullView, ArrastreEnPasosYMenuFoto)
{
    fVer({PanelFixture::fFoto(QStringLiteral("a.JPG"), 640, 480)});
    panel->fZoom(400); // 2560 x 1920 px in 526 x 392: centred, so left = (526 - 2560) / 2
    const QRect inicio = fFoto();
    ASSERT_EQ(inicio.left(), (7890 - 38400) / 2 / 15);

    // 200 twips to the right: one step of 480 twips (32 px) to the right.
    fRaton(QEvent::MouseButtonPress, {1000, 900}, Qt::LeftButton, Qt::LeftButton);
    fRaton(QEvent::MouseMove, {1000 + 14, 900}, Qt::NoButton, Qt::LeftButton); // 210 twips
    EXPECT_EQ(fFoto().topLeft(), inicio.topLeft() + QPoint(32, 0));
    fRaton(QEvent::MouseMove, {1000, 900 - 13}, Qt::NoButton, Qt::LeftButton); // 195 twips up
    EXPECT_EQ(fFoto().topLeft(), inicio.topLeft() + QPoint(32, -32));
    // Far right, over and over: it stops with its left edge on the frame's left edge.
    for (int i = 0; i < 60; ++i)
        fRaton(QEvent::MouseMove, {1500, 900}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(fFoto().left(), 0);
    fRaton(QEvent::MouseButtonRelease, {1500, 900}, Qt::LeftButton, Qt::NoButton);
    fRaton(QEvent::MouseMove, {100, 900}, Qt::NoButton, Qt::NoButton); // no drag after the release
    EXPECT_EQ(fFoto().left(), 0);
    EXPECT_FALSE(mnuFoto->isVisible());

    fRaton(QEvent::MouseButtonPress, {500, 500}, Qt::RightButton, Qt::RightButton);
    fRaton(QEvent::MouseButtonRelease, {500, 500}, Qt::RightButton, Qt::NoButton);
    EXPECT_TRUE(mnuFoto->isVisible());
    mnuFoto->hide();

    // A right release on the frame outside the picture opens it too.
    panel->fZoom(12);
    QMouseEvent e(QEvent::MouseButtonRelease, QPointF(5, 5), fRecuadro()->mapToGlobal(QPointF(5, 5)),
        Qt::RightButton, Qt::NoButton, {});
    QCoreApplication::sendEvent(fRecuadro(), &e);
    EXPECT_TRUE(mnuFoto->isVisible());
    mnuFoto->hide();

    // A picture that fits cannot be dragged.
    panel->fZoom(50);
    const QRect quieta = fFoto();
    fRaton(QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
    fRaton(QEvent::MouseMove, {200, 200}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(fFoto(), quieta);
}

TEST_F(FullView, MarcadoresAlCienPorCienConElZoomGuardado)
{
    const QString foto = PanelFixture::fFoto(QStringLiteral("a.JPG"), 640, 480);
    const QString basura
        = fArchivo(QStringLiteral("b.JPG"), QByteArray("\xff\xd8\xff\xe0 no es una foto", 20));
    const QString video = fArchivo(QStringLiteral("c.AVI"), {});
    fVer({foto, dir.filePath(QStringLiteral("falta.JPG")), basura, video});
    panel->fZoom(0);
    for (qint64 fila : {1, 2, 3}) {
        host.fMostrarFila(fila, false, true);
        EXPECT_EQ(fImgFoto()->image().size(), QSize(303, 77)) << fila;
        EXPECT_EQ(fFoto().size(), QSize(303, 77)) << fila;
        EXPECT_NEAR(fFoto().left(), (526 - 303) / 2, 1) << fila;
        EXPECT_NEAR(fFoto().top(), (392 - 77) / 2, 1) << fila;
        EXPECT_EQ(panel->intZoom(), 0);
    }
    EXPECT_EQ(host.avisos, 1); // only the missing file warns
    panel->fZoom(200); // the placeholder scales like a picture
    EXPECT_EQ(fFoto().size(), QSize(606, 154));
    panel->fZoom(0);
    host.fMostrarFila(0, false, true); // the next photo uses the kept zoom
    EXPECT_EQ(fFoto().height(), 392);
}

TEST_F(FullView, ArchivosDificiles)
{
    // Each shows something (the picture or the placeholder) and the program goes on.
    QFile fuente(PanelFixture::fFoto(QStringLiteral("entera.JPG"), 800, 600));
    ASSERT_TRUE(fuente.open(QIODevice::ReadOnly));
    const QByteArray jpg = fuente.readAll();
    QImage png(50, 40, QImage::Format_RGB32);
    png.fill(Qt::red);
    const QString pngJpg = dir.filePath(QStringLiteral("png.JPG"));
    ASSERT_TRUE(png.save(pngJpg, "PNG"));
    const QString carpeta = dir.filePath(QStringLiteral("carpeta.JPG")); // exists, cannot be read
    ASSERT_TRUE(QDir().mkpath(carpeta));
    const QString borrada = PanelFixture::fFoto(QStringLiteral("borrada.JPG"), 64, 48);

    struct Caso {
        QString ruta;
        QSize imagen; // at 100 %
    } casos[] = {
        {fArchivo(QStringLiteral("cortada.JPG"), jpg.left(jpg.size() / 2)), {800, 600}},
        {pngJpg, {50, 40}},
        {fArchivo(QStringLiteral("vacio.MP4"), {}), {303, 77}},
        {PanelFixture::fFoto(QStringLiteral("fina.JPG"), 1, 30000), {1, 30000}},
        {carpeta, {303, 77}},
        {borrada, {303, 77}},
    };
    QStringList rutas;
    for (const Caso& c : casos)
        rutas << c.ruta;
    fFilas(rutas);
    fCrear();
    ASSERT_TRUE(QFile::remove(borrada));
    host.fMostrarFila(0, true, true); // the grid first
    QList<ThumbnailButton*> b = fBotones();
    EXPECT_EQ(b[2]->text(), QStringLiteral("(No disponible)"));
    EXPECT_EQ(b[4]->text(), QStringLiteral("(No disponible)"));
    EXPECT_EQ(b[5]->text(), QStringLiteral("(No existe)"));

    host.miniaturas = false;
    panel->fAplicarModo();
    panel->fZoom(100);
    for (int i = 0; i < int(std::size(casos)); ++i) {
        fPasoHecho(i);
        EXPECT_EQ(fImgFoto()->image().size(), casos[i].imagen) << casos[i].ruta.toStdString();
        EXPECT_EQ(fFoto().size(), casos[i].imagen) << i;
    }
}

// 16,000 x 16,000 passes the image-size limit at full size: the largest scale that fits (1/2) is
// shown at the zoom asked, whether the photo comes fitted first or straight at 100 %.
TEST_F(FullView, FotoEnormeALaMayorEscalaQueCabe)
{
    if (QStandardPaths::findExecutable(QStringLiteral("vips")).isEmpty())
        GTEST_SKIP() << "vips not installed";
    const QString ruta = dir.filePath(QStringLiteral("enorme.JPG"));
    QProcess p;
    p.start(QStringLiteral("vips"), {"black", ruta, "16000", "16000", "--bands", "3"});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_TRUE(QFile::exists(ruta));
    fFilas({ruta});
    fCrear();
    host.miniaturas = false;
    panel->fZoom(0);
    panel->fAplicarModo();
    EXPECT_EQ(fImgFoto()->image().size(), QSize(2000, 2000)); // fitted: 1/8 is enough
    EXPECT_EQ(fFoto().height(), 392);
    panel->fZoom(100);
    EXPECT_EQ(fImgFoto()->image().size(), QSize(8000, 8000));
    EXPECT_EQ(fFoto().size(), QSize(16000, 16000));
    EXPECT_EQ(panel->intDecodificaciones(), 2);

    host.fMostrarFila(0, false, true); // the row again, now at 100 % from the start
    EXPECT_EQ(fImgFoto()->image().size(), QSize(8000, 8000));
    EXPECT_EQ(fFoto().size(), QSize(16000, 16000));
    EXPECT_EQ(panel->intDecodificaciones(), 3);
}

// The next photos in the direction of travel are decoded while one is looked at: the step shows the
// next one at once, and the one behind is still there for a turn back. The view is never empty between
// two photos.
TEST_F(FullView, ElPasoMuestraLaFotoDecodificadaDeAntemanoSinVaciarLaVista)
{
    QStringList rutas;
    for (const char* n : {"a.JPG", "b.JPG", "c.JPG", "d.JPG"})
        rutas << PanelFixture::fFoto(QString::fromLatin1(n), 3200, 2400);
    fAjustadas(rutas);
    Vacios vacios(fImgFoto());
    // Rows 1 and 2 are decoded ahead (1/4 covers the frame).
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->intDecodificacionesAdelante() >= 2; }, 20000));
    host.fMostrarFila(1, false, true);
    EXPECT_EQ(panel->intVistasAdelantadas(), 1);
    EXPECT_EQ(fImgFoto()->image().size(), QSize(800, 600));
    EXPECT_TRUE(fImgFoto()->isVisible());
    // Back to the first: it was kept.
    host.fMostrarFila(0, false, true);
    EXPECT_EQ(panel->intVistasAdelantadas(), 2);
    EXPECT_EQ(fImgFoto()->image().size(), QSize(800, 600));
    QCoreApplication::processEvents();
    EXPECT_EQ(vacios.intVeces, 0);
}

// A photo not decoded yet (a jump) shows its EXIF thumbnail at the photo's place and size at once,
// then the decode replaces it; the view is never empty meanwhile. Zooming while it stands in waits for
// the decode at the new zoom instead of decoding here.
TEST_F(FullView, UnaFotoSinDecodificarMuestraSuMiniaturaHastaQueLlegaSuDecodificacion)
{
    QStringList rutas;
    for (const char* n : {"a.JPG", "b.JPG", "c.JPG", "d.JPG", "e.JPG"})
        rutas << fFotoConMiniatura(QString::fromLatin1(n), 3200, 2400);
    fAjustadas(rutas);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->bolProvisional(); }, 20000));
    const QRect ajustada = fFoto();
    Vacios vacios(fImgFoto());
    host.fMostrarFila(4, false, true);
    EXPECT_TRUE(panel->bolProvisional());
    EXPECT_EQ(fImgFoto()->image().size(), QSize(160, 120));
    EXPECT_EQ(fFoto(), ajustada);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->bolProvisional(); }, 20000));
    EXPECT_EQ(fImgFoto()->image().size(), QSize(800, 600));
    EXPECT_EQ(fFoto(), ajustada);

    QCoreApplication::processEvents();
    EXPECT_EQ(vacios.intVeces, 0);

    // (A zoom hides the picture while it is refitted, as it always did.)
    const int intCompletas = panel->intDecodificacionesCompletas();
    host.fMostrarFila(2, false, true);
    ASSERT_TRUE(panel->bolProvisional());
    panel->fZoom(400);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->bolProvisional(); }, 20000));
    EXPECT_EQ(fImgFoto()->image().size(), QSize(3200, 2400));
    EXPECT_EQ(panel->intDecodificacionesCompletas(), intCompletas + 1);
}

// Photos without an EXIF thumbnail, at 100 %: a decode is the whole 3200 x 2400 picture (about 30 MB of
// the decode budget), a 1/8 stand-in 400 x 300 (well under 1 MB). The budget is held so that only
// stand-ins fit while the steps are checked, then let go.
class FullViewWithoutThumbnail : public FullView {
protected:
    void SetUp() override
    {
        FullView::SetUp();
        for (const char* n : {"a.JPG", "b.JPG", "c.JPG", "d.JPG", "e.JPG", "f.JPG"})
            rutas << PanelFixture::fFoto(QString::fromLatin1(n), 3200, 2400);
    }
    void TearDown() override
    {
        if (lngRetenido)
            DecodeBudget::instance().release(std::exchange(lngRetenido, 0));
        FullView::TearDown();
    }
    void fRetener(std::int64_t lngLibre)
    {
        DecodeBudget& budget = DecodeBudget::instance();
        lngRetenido = budget.total() - lngLibre;
        // Waits for whatever an earlier test's threads still hold.
        ASSERT_TRUE(budget.acquire(lngRetenido));
    }
    void fSoltar() { DecodeBudget::instance().release(std::exchange(lngRetenido, 0)); }
    QStringList rutas;
    std::int64_t lngRetenido = 0;
};

// A step to a photo not decoded yet shows the 1/8 decode made ahead of it at once, in the photo's
// place, and its decode replaces it; nothing is decoded on the window's thread.
TEST_F(FullViewWithoutThumbnail, MuestraElOctavoHechoDeAntemanoHastaSuDecodificacion)
{
    fRetener(8'000'000);
    fVer(rutas);
    const int intEnVentana = panel->intDecodificacionesEnVentana(); // the first photo (a jump)
    const QRect entera = fFoto();
    ASSERT_EQ(fImgFoto()->image().size(), QSize(3200, 2400));
    // The stand-ins of the photo on screen and of the next one come first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->intProvisionalesAdelante() >= 2; }, 20000));
    Vacios vacios(fImgFoto());
    host.fMostrarFila(1, false, true);
    EXPECT_TRUE(panel->bolProvisional());
    EXPECT_FALSE(panel->bolEsperandoFoto());
    EXPECT_EQ(panel->strFotoMostrada(), rutas[1]);
    EXPECT_EQ(fImgFoto()->image().size(), QSize(400, 300));
    EXPECT_EQ(fFoto(), entera);
    // The next ones', while this one is looked at (all of the six photos').
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->intProvisionalesAdelante() >= 6; }, 20000));
    host.fMostrarFila(2, false, true);
    EXPECT_TRUE(panel->bolProvisional());
    EXPECT_EQ(panel->strFotoMostrada(), rutas[2]);
    EXPECT_EQ(panel->intDecodificacionesEnVentana(), intEnVentana);

    fSoltar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->bolProvisional(); }, 20000));
    EXPECT_EQ(fImgFoto()->image().size(), QSize(3200, 2400));
    EXPECT_EQ(panel->strFotoMostrada(), rutas[2]);
    EXPECT_EQ(panel->intDecodificacionesEnVentana(), intEnVentana);
    QCoreApplication::processEvents();
    EXPECT_EQ(vacios.intVeces, 0);
}

// While a photo is looked at, the stand-ins of the photos several steps ahead are made too: the first
// steps of a key held down, faster than a 1/8 decode, each show their photo at once. Those passed are
// kept, and a turn back shows them at once as well. (The decodes find no room: only stand-ins.)
TEST_F(FullViewWithoutThumbnail, UnaRafagaDePasosMuestraCadaFotoPasadaYLaVueltaTambien)
{
    fRetener(20'000'000);
    fVer(rutas);
    const int intEnVentana = panel->intDecodificacionesEnVentana(); // the first photo (a jump)
    // This photo's stand-in and those of the five next.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->intProvisionalesAdelante() >= 6; }, 20000));
    Vacios vacios(fImgFoto());
    const auto fPaso = [&](qint64 fila) {
        host.fMostrarFila(fila, false, true);
        EXPECT_TRUE(panel->bolProvisional()) << fila;
        EXPECT_FALSE(panel->bolEsperandoFoto()) << fila;
        EXPECT_EQ(panel->strFotoMostrada().toStdString(), rutas[int(fila)].toStdString()) << fila;
        EXPECT_EQ(fImgFoto()->image().size(), QSize(400, 300)) << fila;
    };
    for (qint64 fila = 1; fila <= 5; ++fila)
        fPaso(fila);
    for (qint64 fila = 4; fila >= 0; --fila)
        fPaso(fila);
    EXPECT_EQ(panel->intDecodificacionesEnVentana(), intEnVentana);
    EXPECT_EQ(panel->intProvisionalesAdelante(), 6); // none made twice
    QCoreApplication::processEvents();
    EXPECT_EQ(vacios.intVeces, 0);
}

// With nothing made yet for it, a step leaves the photo before on screen and decodes nothing itself:
// the photo comes from the threads, and keys are obeyed meanwhile.
TEST_F(FullViewWithoutThumbnail, SinNadaHechoDejaLaFotoAnteriorHastaQueLlegaLaSuya)
{
    fRetener(0);
    fVer(rutas);
    const int intEnVentana = panel->intDecodificacionesEnVentana();
    Vacios vacios(fImgFoto());
    host.fMostrarFila(1, false, true);
    EXPECT_TRUE(panel->bolEsperandoFoto());
    EXPECT_EQ(panel->strFotoMostrada(), rutas[0]);
    EXPECT_FALSE(fImgFoto()->image().isNull());
    EXPECT_TRUE(host.strMensaje.isEmpty()); // no "Procesando...": the status keeps the row's details
    host.fMostrarFila(2, false, true); // the next key, before anything came
    EXPECT_TRUE(panel->bolEsperandoFoto());
    EXPECT_EQ(panel->strFotoMostrada(), rutas[0]);
    EXPECT_EQ(panel->intDecodificacionesEnVentana(), intEnVentana);

    fSoltar();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !panel->bolEsperandoFoto() && !panel->bolProvisional(); }, 20000));
    EXPECT_EQ(panel->strFotoMostrada(), rutas[2]);
    EXPECT_EQ(fImgFoto()->image().size(), QSize(3200, 2400));
    EXPECT_EQ(panel->intDecodificacionesEnVentana(), intEnVentana);
    QCoreApplication::processEvents();
    EXPECT_EQ(vacios.intVeces, 0);
}

} // namespace lumetra::test
