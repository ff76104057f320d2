// SPDX-License-Identifier: GPL-3.0-or-later
#include "PanelFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace lumetra::test {

// Logs the call before acting on it, so llamadas keeps the order in which rows were asked for.
// Invalidating has to come before fPintarVista, because it is this draw that must make the page
// again.
void FakeHost::fMostrarFila(qint64 lngPosicion, bool bolReconstruir, bool bolOcupado)
{
    llamadas << QStringLiteral("Mostrar %1 %2 %3")
                    .arg(lngPosicion)
                    .arg(bolReconstruir ? "R" : "-")
                    .arg(bolOcupado ? "B" : "-");
    lista.setCurrentRow(lngPosicion);
    panel->fVaciarPuente();
    if (bolReconstruir)
        panel->fInvalidarMiniaturas();
    panel->fPintarVista(bolReconstruir);
    // lngPosicion counts from 0 and filaActual from 1, so position 24 gives 25. It changes after
    // the draw: while fPintarVista runs, intFilaActual() still answers with the earlier row.
    filaActual = int(lngPosicion + 1);
}

void FakeHost::fInvertirMarcas(qint64 a, qint64 b)
{
    llamadas << QStringLiteral("Invertir %1 %2").arg(a).arg(b);
    // Walks from b to a, 1-based and with both ends toggled: a = 5, b = 2 turns over rows 2 to 5,
    // held by the list at 1 to 4. When a equals b the loop ends after one row, before the step is
    // used.
    const int paso = a > b ? 1 : -1;
    for (qint64 r = b;; r += paso) {
        lista.setTicked(r - 1, !lista.isTicked(r - 1));
        if (r == a)
            break;
    }
    fMostrarFila(lista.currentRow(), false, true);
}

void PanelFixture::SetUp()
{
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
    // folder for its files.
    ASSERT_TRUE(dir.isValid());
}

void PanelFixture::fCrear(int anchoPx, int altoPx, int intTamMini)
{
    generador = std::make_unique<cThumbnailGenerator>();
    generador->Options = 36;
    ventana = std::make_unique<QWidget>();
    ventana->resize(anchoPx, altoPx);
    ViewWidgets w;
    w.ventana = ventana.get();
    w.toolBar = new QToolBar(ventana.get());
    w.lstFotos = lstFotos = new QTreeView(ventana.get());
    // Frameless, as the program's boxes are, in a font small enough for the boxes' smallest
    // placement: the toolbar row keeps its 360 twips, and box 2's line fits between the position
    // and the notice in this narrow window, so it keeps its row (tests that need a larger font set
    // one).
    QFont pequena = ventana->font();
    pequena.setPixelSize(10);
    QFont diminuta = pequena;
    diminuta.setPixelSize(4);
    int n = 0;
    // Goes through the addresses of the fields of w, so each box is stored where the panel will
    // look for it, and the address also tells which one gets the tiny font.
    for (QLineEdit** caja : {&w.txtInfo1, &w.txtInfo2, &w.txtInfo3}) {
        *caja = new QLineEdit(ventana.get());
        (*caja)->setObjectName(QStringLiteral("txtInfo%1").arg(++n));
        (*caja)->setFrame(false);
        (*caja)->setFont(caja == &w.txtInfo2 ? diminuta : pequena);
    }
    w.mnuFoto = mnuFoto = new QMenu(QStringLiteral("Foto"), ventana.get());
    mnuFoto->addAction(QStringLiteral("Miniaturas"));
    tamanos.clear(); // a test may make the window more than once
    for (const char* t : {"Thumbnail Pequeño", "Thumbnail Medio", "Thumbnail Grande"}) {
        auto* a = new QAction(QString::fromUtf8(t), ventana.get());
        a->setCheckable(true);
        tamanos << a;
    }
    w.mnuOpcionesThump = tamanos;
    panel = std::make_unique<ViewPanel>(host, host.lista, plataforma, *generador, w);
    host.panel = panel.get();
    // 3000 twips are 200 px at 15 twips each, which leaves 534 of the default 734 px to the panel.
    panel->fIniciar(3000, intTamMini);
    ventana->show();
    // bolIniciando() answers true during this first layout only; later layouts in a test run as in
    // a started program.
    host.iniciando = true;
    panel->fRedimensionar();
    host.iniciando = false;
}

QString PanelFixture::fFoto(const QString& nombre, int w, int h, int orientacion)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(40, 120, 200));
    for (int y = 0; y < h; y += 8)
        for (int x = 0; x < w && x < 64; ++x)
            img.setPixel(x, y, qRgb(250, 250, 0));
    const QString ruta = dir.filePath(nombre);
    if (!orientacion) {
        EXPECT_TRUE(img.save(ruta, "JPG", 90));
        return ruta;
    }
    QByteArray jpg;
    {
        // The inner scope closes the file, and so flushes it, before it is opened again for
        // reading.
        QFile f(ruta);
        EXPECT_TRUE(img.save(&f, "JPG", 90));
    }
    QFile f(ruta);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    jpg = f.readAll();
    f.close();
    // APP1 "Exif": TIFF header II*, one IFD0 entry: Orientation(0x0112) SHORT 1 = orientacion.
    QByteArray tiff = QByteArray::fromHex("49492a0008000000"
                                          "0100"
                                          "1201"
                                          "0300"
                                          "01000000"
                                          "00000000"
                                          "00000000");
    // The value follows 8 header bytes, the 2-byte entry count and 8 bytes of tag, type and count:
    // offset 18, the low byte of a little-endian SHORT.
    tiff[8 + 2 + 8] = char(orientacion);
    // The size is given because the literal holds NUL bytes, at which the one-argument constructor
    // would stop.
    QByteArray app1 = QByteArray("Exif\0\0", 6) + tiff;
    // A JPEG segment length counts its own two bytes but not the marker: 6 + 26 + 2 = 34, written
    // high byte first as 00 22.
    const int len = app1.size() + 2;
    QByteArray seg = QByteArray::fromHex("ffe1");
    seg.append(char(len >> 8)).append(char(len & 0xff)).append(app1);
    // Offset 2 is just behind the start-of-image marker, which must stay first.
    jpg.insert(2, seg);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(jpg);
    return ruta;
}

QString PanelFixture::fArchivo(const QString& nombre, const QByteArray& bytes)
{
    const QString ruta = dir.filePath(nombre);
    QFile f(ruta);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return ruta;
}

void PanelFixture::fFilas(const QStringList& rutas)
{
    host.filas.fColumnas();
    for (qsizetype i = 0; i < rutas.size(); ++i) {
        // Row n gets n KB in bytes and n as its seconds; the remainder keeps the time valid, so
        // row 60 has 00.
        const qint64 n = i + 1;
        host.filas.fAgregarFila(rutas[i],
            QStringLiteral("2008/03/10 08:15:%1").arg(n % 60, 2, 10, QLatin1Char('0')),
            QString::number(n * 1024));
    }
}

QList<ThumbnailButton*> PanelFixture::fBotones() const
{
    QList<ThumbnailButton*> b = ventana->findChildren<ThumbnailButton*>(QStringLiteral("cmdMini"));
    // Sorts by top, then by left, so index k is the k-th place in reading order whatever order the
    // buttons were created in. Hidden buttons are included.
    std::sort(b.begin(), b.end(), [](ThumbnailButton* x, ThumbnailButton* y) {
        return x->y() != y->y() ? x->y() < y->y() : x->x() < y->x();
    });
    return b;
}

} // namespace lumetra::test
