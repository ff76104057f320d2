// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// imgFoto, the full view's picture: it stretches the staging picture (a PhotoDocument) to its own size
// but paints only the part of it that is visible.

#include <QImage>
#include <QWidget>
#include <functional>

namespace lumetra {

// imgFoto: shows its picture stretched to the widget's size, drawing only the exposed area from the
// matching source rectangle, so a picture at 400 % never exists as a 400 % bitmap.
class PhotoImage : public QWidget {
public:
    explicit PhotoImage(QWidget* parent);
    // A null image removes the picture. reducida: the same picture already at the widget's size,
    // painted as it is while the widget keeps that size (no scaling in the paint).
    void setImage(const QImage& imagen, const QImage& reducida = QImage());
    const QImage& image() const { return m_image; }

    std::function<void(QMouseEvent*)> onPress, onMove, onRelease;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QImage m_image; // shared with imgPuente, not a copy
    QImage m_scaled;
};

} // namespace lumetra
