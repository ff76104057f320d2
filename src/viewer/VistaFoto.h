#pragma once
// The full view's widgets: the frame frmRecuadro that clips, and imgFoto, which stretches the staging
// picture (a PhotoDocument) to its own size but paints only the part of it that is visible.

#include <QFrame>
#include <QImage>
#include <functional>

namespace lumetra {

// frmRecuadro: clips imgFoto; reports button releases on its own area.
class VistaMarco : public QFrame {
public:
    explicit VistaMarco(QWidget* parent);
    std::function<void(QMouseEvent*)> alSoltar;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
};

// imgFoto: shows its picture stretched to the widget's size, drawing only the exposed area from the
// matching source rectangle, so a picture at 400 % never exists as a 400 % bitmap.
class VistaImagen : public QWidget {
public:
    explicit VistaImagen(QWidget* parent);
    void fPonerImagen(const QImage& imagen); // a null image removes the picture
    const QImage& imagen() const { return m_imagen; }

    std::function<void(QMouseEvent*)> alPulsar, alMover, alSoltar;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QImage m_imagen; // shared with imgPuente, not a copy
};

} // namespace lumetra
