// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A thumbnail button of the grid (cmdMini): picture, caption and a background colour that tells the
// row's state, and a tag holding the list position it shows (-1 for none), which makes the page a cache.

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>
#include <functional>

namespace lumetra {

class ThumbnailButton : public QAbstractButton {
    // Its own meta-object, so that qobject_cast and findChildren tell a thumbnail from any other button.
    Q_OBJECT

public:
    explicit ThumbnailButton(QWidget* parent);

    qint64 tag = -1;
    QColor background;

    void setPicture(const QPixmap& pixmap);
    const QPixmap& picture() const { return m_picture; }

    // The press of any mouse button, as the grid handles it (button and keyboard modifiers).
    std::function<void(ThumbnailButton*, Qt::MouseButton, Qt::KeyboardModifiers)> onPress;

    QSize sizeHint() const override { return size(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent*) override { }

private:
    QPixmap m_picture;
};

} // namespace lumetra
