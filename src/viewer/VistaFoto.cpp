#include "VistaFoto.h"

#include <QImageIOHandler>
#include <QImageReader>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace lumetra {

VistaDecodificacion fDecodificar(const QString& strRuta, int intZoom, QSize marco, bool bolCompleta)
{
    VistaDecodificacion v;
    QImageReader lector(strRuta);
    lector.setAutoTransform(true);
    const QSize crudo = lector.size();
    if (!crudo.isValid() || crudo.isEmpty())
        return v;
    const bool girada = lector.transformation() & QImageIOHandler::TransformationRotate90;
    v.natural = girada ? crudo.transposed() : crudo;

    v.completa = true;
    QSize minimo;
    if (intZoom == 0)
        minimo = v.natural.scaled(marco.expandedTo(QSize(1, 1)), Qt::KeepAspectRatio);
    else
        minimo = QSize(int(std::ceil(v.natural.width() * intZoom / 100.0)),
            int(std::ceil(v.natural.height() * intZoom / 100.0)));
    if (!bolCompleta && lector.format() == "jpeg") {
        // The scaled size is asked before the orientation is applied.
        const QSize m = girada ? minimo.transposed() : minimo;
        for (int denominador : {8, 4, 2}) {
            const QSize s((crudo.width() + denominador - 1) / denominador,
                (crudo.height() + denominador - 1) / denominador);
            if (s.width() >= m.width() && s.height() >= m.height()) {
                lector.setScaledSize(s);
                v.completa = false;
                break;
            }
        }
    }
    v.imagen = lector.read();
    if (v.imagen.isNull())
        return VistaDecodificacion {};
    if (v.completa)
        v.natural = v.imagen.size();
    return v;
}

VistaMarco::VistaMarco(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("frmRecuadro"));
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

void VistaMarco::mouseReleaseEvent(QMouseEvent* e)
{
    if (alSoltar)
        alSoltar(e);
}

VistaImagen::VistaImagen(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("imgFoto"));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void VistaImagen::fPonerImagen(const QImage& imagen)
{
    m_imagen = imagen;
    update();
}

void VistaImagen::paintEvent(QPaintEvent* e)
{
    if (m_imagen.isNull() || width() <= 0 || height() <= 0)
        return;
    // Only the exposed part, clipped to what the frame lets through.
    const QRect visible = e->rect() & visibleRegion().boundingRect();
    if (visible.isEmpty())
        return;
    const double fx = double(m_imagen.width()) / width();
    const double fy = double(m_imagen.height()) / height();
    const QRectF origen(visible.x() * fx, visible.y() * fy, visible.width() * fx, visible.height() * fy);
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(visible), m_imagen, origen);
}

void VistaImagen::mousePressEvent(QMouseEvent* e)
{
    if (alPulsar)
        alPulsar(e);
}

void VistaImagen::mouseMoveEvent(QMouseEvent* e)
{
    if (alMover)
        alMover(e);
}

void VistaImagen::mouseReleaseEvent(QMouseEvent* e)
{
    if (alSoltar)
        alSoltar(e);
}

} // namespace lumetra
