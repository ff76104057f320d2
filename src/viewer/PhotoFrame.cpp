// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewer/PhotoFrame.h"

#include <QMouseEvent>

namespace lumetra {

// Fills a borderless area with the palette's base colour and passes mouse releases to onRelease,
// ignoring them while no handler is set.
PhotoFrame::PhotoFrame(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("frmRecuadro"));
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

void PhotoFrame::mouseReleaseEvent(QMouseEvent* e)
{
    if (onRelease)
        onRelease(e);
}

} // namespace lumetra
