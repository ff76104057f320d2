// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewer/ThumbnailButton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

#include <algorithm>

namespace lumetra {

// Draws itself in layers: background, bevel, picture, then caption. The widget is declared opaque,
// so paintEvent must fill its whole area first. Presses go straight to onPress without the base
// class, so the button never enters its pressed state by mouse. The background is a plain field: a
// new colour shows only at the next paint.
ThumbnailButton::ThumbnailButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("cmdMini"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ThumbnailButton::setPicture(const QPixmap& pixmap)
{
    m_picture = pixmap;
    update();
}

void ThumbnailButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, background.isValid() ? background : palette().color(QPalette::Base));

    // A raised bevel, as a graphical command button has.
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(palette().color(QPalette::Dark));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());

    // A caption too wide for the button wraps at its blanks onto a second line, as on a command button.
    const int anchoTexto = r.width() - 4;
    int banderas = Qt::AlignCenter;
    // Zero means no caption, which leaves its height to the picture.
    int altoTexto = 0;
    if (!text().isEmpty()) {
        const QFontMetrics fm = fontMetrics();
        altoTexto = fm.height();
        if (fm.horizontalAdvance(text()) > anchoTexto) {
            banderas |= Qt::TextWordWrap;
            // Two lines at most: with a font height of 16, a longer caption still gets 32 pixels.
            altoTexto = std::min(2 * fm.height(),
                fm.boundingRect(QRect(0, 0, std::max(1, anchoTexto), 4 * fm.height()), banderas, text())
                    .height());
        }
    }
    // The picture gets what the caption leaves: an 82-pixel square with a 16-pixel caption has 78
    // by 62.
    const QRect zona = r.adjusted(2, 2, -2, -2 - altoTexto);
    if (!m_picture.isNull()) {
        QSize s = m_picture.size();
        // Pictures are only ever shrunk; a smaller one keeps its size and is centred.
        if (s.width() > zona.width() || s.height() > zona.height())
            s.scale(zona.size(), Qt::KeepAspectRatio);
        const QRect destino(zona.left() + (zona.width() - s.width()) / 2,
            zona.top() + (zona.height() - s.height()) / 2, s.width(), s.height());
        p.drawPixmap(destino, m_picture);
    }
    if (altoTexto) {
        // Dark backgrounds take the highlighted text colour to keep the caption readable; an unset
        // background counts as light.
        const bool oscuro = background.isValid() && background.lightness() < 128;
        p.setPen(oscuro ? palette().color(QPalette::HighlightedText) : palette().color(QPalette::ButtonText));
        p.drawText(QRect(r.left() + 2, r.bottom() - 2 - altoTexto, anchoTexto, altoTexto), banderas, text());
    }
}

void ThumbnailButton::mousePressEvent(QMouseEvent* e)
{
    if (onPress)
        onPress(this, e->button(), e->modifiers());
}

} // namespace lumetra
