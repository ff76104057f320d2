// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// frmRecuadro, the full view's frame: clips imgFoto and reports button releases on its own area.

#include <QFrame>
#include <functional>

namespace lumetra {

class PhotoFrame : public QFrame {
public:
    explicit PhotoFrame(QWidget* parent);
    std::function<void(QMouseEvent*)> onRelease;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
};

} // namespace lumetra
