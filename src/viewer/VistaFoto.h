#pragma once
// The full view's pieces: the staging picture imgPuente (decoded once per row, at a reduced scale
// while a fitted view is enough), the frame frmRecuadro that clips, and imgFoto, which stretches the
// staging picture to its own size but paints only the part of it that is visible.

#include <QFrame>
#include <QImage>
#include <QSize>
#include <QString>
#include <functional>

namespace lumetra {

// The decoded picture of the current row. `natural` is the picture's full size in pixels, upright;
// `imagen` may hold it at a reduced scale.
struct VistaPuente {
    QImage imagen;
    QSize natural;
    bool completa = false; // imagen holds every pixel of the file
    bool marcador = false; // imagen is a placeholder, not the file
    bool intentoCompleto = false; // a full decode was tried for this row (it is never tried twice)
    QString ruta;

    bool fVacia() const { return imagen.isNull(); }
    void fVaciar() { *this = VistaPuente {}; }
};

struct VistaDecodificacion {
    QImage imagen;
    QSize natural;
    bool completa = false;
};

// Decodes a picture file upright (EXIF orientation applied). A JPEG is decoded at the smallest DCT
// scale (1/8, 1/4, 1/2, else full) that still covers its display at intZoom percent (0: fitted to a
// frame of `marco` pixels); bolCompleta forces the full size. A null image on any failure.
VistaDecodificacion fDecodificar(const QString& strRuta, int intZoom, QSize marco, bool bolCompleta);

// frmRecuadro: clips imgFoto; reports button releases on its own area.
class VistaMarco : public QFrame {
public:
    explicit VistaMarco(QWidget* parent);
    std::function<void(QMouseEvent*)> alSoltar;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
};

// imgFoto: shows its picture stretched to the widget's size, drawing only the exposed area from the
// matching source rectangle, so a picture at 400 % never exists as a 400 % bitmap.
class VistaImagen : public QWidget {
public:
    explicit VistaImagen(QWidget* parent);
    void fPonerImagen(const QImage& imagen); // a null image removes the picture
    const QImage& imagen() const { return m_imagen; }

    std::function<void(QMouseEvent*)> alPulsar, alMover, alSoltar;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QImage m_imagen; // shared with imgPuente, not a copy
};

} // namespace lumetra
