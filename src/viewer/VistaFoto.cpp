/*
 * Draws the full view's picture and hands mouse events to the callbacks set on the two widgets.
 * fPonerImagen stores the image and asks for a repaint, and paintEvent fits it to whatever size
 * the widget has then, so resizing the widget alone changes the scale. An event whose callback is
 * unset is dropped.
 */
#include "VistaFoto.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace lumetra {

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
    // Image pixels per widget pixel: a 1000-pixel-wide image in a 4000-pixel-wide widget gives
    // 0.25, so 400 exposed pixels from x = 800 are drawn from 100 source pixels at x = 200.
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
