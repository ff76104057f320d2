// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The splitter cmdAncho between the list and the panel. Pressing it starts the drag (a line follows
// the pointer); releasing drops it on whatever control lies under the pointer.

#include <QPushButton>
#include <functional>

class QRubberBand;

namespace lumetra {

class SplitterButton : public QPushButton {
public:
    explicit SplitterButton(QWidget* parent);
    std::function<void(QPoint)> onDrop; // the drop point in the window's coordinates

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void moveLine(QMouseEvent* e);
    QRubberBand* m_line; // a sibling, owned by the window
    bool m_dragging = false;
};

} // namespace lumetra
