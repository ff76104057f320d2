// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewer/SplitterButton.h"

#include <QMouseEvent>
#include <QRubberBand>

#include <algorithm>

namespace lumetra {

SplitterButton::SplitterButton(QWidget* parent)
    : QPushButton(parent)
    , m_linea(new QRubberBand(QRubberBand::Line, parent))
{
    setObjectName(QStringLiteral("cmdAncho"));
    setCursor(Qt::SizeHorCursor);
    setFocusPolicy(Qt::NoFocus);
}

void SplitterButton::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        m_arrastrando = true;
    fMoverLinea(e);
}

void SplitterButton::mouseMoveEvent(QMouseEvent* e)
{
    fMoverLinea(e);
}

void SplitterButton::mouseReleaseEvent(QMouseEvent* e)
{
    if (!m_arrastrando)
        return;
    m_arrastrando = false;
    m_linea->hide();
    if (alSoltar)
        alSoltar(mapTo(parentWidget(), e->position().toPoint()));
}

void SplitterButton::fMoverLinea(QMouseEvent* e)
{
    if (!m_arrastrando)
        return;
    const QPoint p = mapTo(parentWidget(), e->position().toPoint());
    m_linea->setGeometry(p.x() - width() / 2, 0, std::max(2, width()), parentWidget()->height());
    m_linea->show();
}

} // namespace lumetra
