// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/pcMemDC.h"

#include <QPainter>

namespace lumetra {

namespace {
// A screen-compatible surface: no alpha, as a display bitmap has none.
constexpr QImage::Format kFormato = QImage::Format_RGB32;
} // namespace

void pcMemDC::fRebuild(int w, int h)
{
    m_image = QImage();
    m_intWidth = 0;
    m_intHeight = 0;
    if (w < 0 || h < 0)
        return;
    if (w > 0 && h > 0) {
        QImage nueva(w, h, kFormato);
        if (nueva.isNull())
            return; // could not be allocated: the surface stays empty
        nueva.fill(Qt::black);
        m_image = std::move(nueva);
    }
    m_intWidth = w;
    m_intHeight = h;
}

void pcMemDC::setWidth(int w)
{
    if (w > m_intWidth)
        fRebuild(w, m_intHeight);
}

void pcMemDC::setHeight(int h)
{
    if (h > m_intHeight)
        fRebuild(m_intWidth, h);
}

void pcMemDC::CreateFromHBitmap(const QImage* bitmap)
{
    const int w = (bitmap && !bitmap->isNull()) ? bitmap->width() : 0;
    const int h = (bitmap && !bitmap->isNull()) ? bitmap->height() : 0;
    setWidth(w);
    setHeight(h);
    if (w == 0 || h == 0 || m_image.isNull())
        return;
    QPainter painter(&m_image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(0, 0), *bitmap, QRect(0, 0, w, h));
}

QImage pcMemDC::Picture(int x, int y, int width, int height) const
{
    if (width < 0)
        width = m_intWidth;
    if (height < 0)
        height = m_intHeight;
    if (width == 0 || height == 0)
        return {};
    // copy() fills what lies outside the surface with 0, the black of a fresh display bitmap, and
    // never shares pixels with the surface.
    if (m_image.isNull()) {
        QImage vacia(width, height, kFormato);
        if (!vacia.isNull())
            vacia.fill(Qt::black);
        return vacia;
    }
    return m_image.copy(x, y, width, height);
}

} // namespace lumetra
