// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewer/PhotoImage.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace lumetra {

PhotoImage::PhotoImage(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("imgFoto"));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void PhotoImage::fPonerImagen(const QImage& imagen, const QImage& reducida)
{
    m_imagen = imagen;
    m_reducida = imagen.isNull() ? QImage() : reducida;
    update();
}

void PhotoImage::paintEvent(QPaintEvent* e)
{
    if (m_imagen.isNull() || width() <= 0 || height() <= 0)
        return;
    // Only the exposed part, clipped to what the frame lets through.
    const QRect visible = e->rect() & visibleRegion().boundingRect();
    if (visible.isEmpty())
        return;
    const qreal dpr = devicePixelRatioF();
    if (!m_reducida.isNull() && m_reducida.size() == (QSizeF(size()) * dpr).toSize()) {
        QPainter p(this);
        p.drawImage(QRectF(visible), m_reducida,
            QRectF(visible.x() * dpr, visible.y() * dpr, visible.width() * dpr, visible.height() * dpr));
        return;
    }
    const double fx = double(m_imagen.width()) / width();
    const double fy = double(m_imagen.height()) / height();
    const QRectF origen(visible.x() * fx, visible.y() * fy, visible.width() * fx, visible.height() * fy);
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(visible), m_imagen, origen);
}

void PhotoImage::mousePressEvent(QMouseEvent* e)
{
    if (alPulsar)
        alPulsar(e);
}

void PhotoImage::mouseMoveEvent(QMouseEvent* e)
{
    if (alMover)
        alMover(e);
}

void PhotoImage::mouseReleaseEvent(QMouseEvent* e)
{
    if (alSoltar)
        alSoltar(e);
}

} // namespace lumetra
