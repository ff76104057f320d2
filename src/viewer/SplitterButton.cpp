// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewer/SplitterButton.h"

#include <QMouseEvent>
#include <QRubberBand>

#include <algorithm>

namespace lumetra {

// Tracks a drag with m_dragging, which only a left press sets, and draws a line at the pointer
// until a release hands the drop point to onDrop.
SplitterButton::SplitterButton(QWidget* parent)
    : QPushButton(parent)
    , m_line(new QRubberBand(QRubberBand::Line, parent))
{
    setObjectName(QStringLiteral("cmdAncho"));
    setCursor(Qt::SizeHorCursor);
    setFocusPolicy(Qt::NoFocus);
}

void SplitterButton::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        m_dragging = true;
    moveLine(e);
}

void SplitterButton::mouseMoveEvent(QMouseEvent* e)
{
    moveLine(e);
}

void SplitterButton::mouseReleaseEvent(QMouseEvent* e)
{
    if (!m_dragging)
        return;
    // The drag is over before onDrop runs, because the panel's handler lays the window out again
    // and lets events run.
    m_dragging = false;
    m_line->hide();
    if (onDrop)
        onDrop(mapTo(parentWidget(), e->position().toPoint()));
}

void SplitterButton::moveLine(QMouseEvent* e)
{
    if (!m_dragging)
        return;
    const QPoint p = mapTo(parentWidget(), e->position().toPoint());
    // Centred on the pointer and at least 2 pixels wide, over the parent's full height.
    m_line->setGeometry(p.x() - width() / 2, 0, std::max(2, width()), parentWidget()->height());
    m_line->show();
}

} // namespace lumetra
