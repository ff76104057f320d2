// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewer/PhotoImage.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace lumetra {

// Paints a picture over the widget by one of two paths: a copy already at the right size, or the
// full picture scaled during the paint. setImage stores both and schedules the repaint. Mouse
// events go to the handlers that are set.
PhotoImage::PhotoImage(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("imgFoto"));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void PhotoImage::setImage(const QImage& imagen, const QImage& reducida)
{
    m_image = imagen;
    m_scaled = imagen.isNull() ? QImage() : reducida;
    update();
}

void PhotoImage::paintEvent(QPaintEvent* e)
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return;
    // Only the exposed part, clipped to what the frame lets through.
    const QRect visible = e->rect() & visibleRegion().boundingRect();
    if (visible.isEmpty())
        return;
    const qreal dpr = devicePixelRatioF();
    // The prepared copy is measured in device pixels: a 400 by 300 widget at ratio 1.5 needs 600
    // by 450. After a resize it no longer matches, and the full picture is scaled instead.
    if (!m_scaled.isNull() && m_scaled.size() == (QSizeF(size()) * dpr).toSize()) {
        QPainter p(this);
        p.drawImage(QRectF(visible), m_scaled,
            QRectF(visible.x() * dpr, visible.y() * dpr, visible.width() * dpr, visible.height() * dpr));
        return;
    }
    // Source pixels per widget pixel: 4000 across a width of 1000 gives 4, so x = 100 reads from
    // 400.
    const double fx = double(m_image.width()) / width();
    const double fy = double(m_image.height()) / height();
    const QRectF origen(visible.x() * fx, visible.y() * fy, visible.width() * fx, visible.height() * fy);
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(visible), m_image, origen);
}

void PhotoImage::mousePressEvent(QMouseEvent* e)
{
    if (onPress)
        onPress(e);
}

void PhotoImage::mouseMoveEvent(QMouseEvent* e)
{
    if (onMove)
        onMove(e);
}

void PhotoImage::mouseReleaseEvent(QMouseEvent* e)
{
    if (onRelease)
        onRelease(e);
}

} // namespace lumetra
