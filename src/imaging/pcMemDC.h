// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// pcMemDC: an off-screen drawing surface that takes copies of images and hands out independent
// copies of any rectangle of itself. Its size only ever grows.

#include <QImage>

namespace lumetra {

class pcMemDC {
public:
    // Makes the surface a copy of the image (grows to it, never shrinks); null leaves it as it is sized.
    void CreateFromHBitmap(const QImage* bitmap);
    // An independent copy of the rectangle at (x, y); a negative width or height means the surface's own.
    QImage Picture(int x, int y, int width, int height) const;

    int Width() const { return m_intWidth; }
    int Height() const { return m_intHeight; }
    // Writing a larger value rebuilds the surface at the new size, its content lost; a smaller one does
    // nothing.
    void setWidth(int w);
    void setHeight(int h);
    const QImage& hdc() const { return m_image; }

private:
    void fRebuild(int w, int h);
    QImage m_image;
    // Kept apart from the image: a surface may be w x 0 on its way to w x h, which QImage cannot hold.
    int m_intWidth = 0;
    int m_intHeight = 0;
};

} // namespace lumetra
