// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The About window: the program's logo, name and version, and its two links (the contact address and
// the home page, fixed when the program is built). A click on the window or any key closes it; the
// links underline under the pointer and open through the desktop.

#include <QDialog>

class QLabel;

namespace lumetra {

class Platform;

class FormDurnholm : public QDialog {
    Q_OBJECT
public:
    FormDurnholm(Platform& platform, QWidget* owner);

    // Shows the window modally, centred on its owner.
    static void fShow(Platform& platform, QWidget* owner);

    QLabel* imgLogo() const { return m_imgLogo; }
    QLabel* lblMas() const { return m_lblMas; }
    QLabel* lblMail() const { return m_lblMail; }
    QLabel* lblURL() const { return m_lblURL; }

protected:
    void paintEvent(QPaintEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;
    void mouseReleaseEvent(QMouseEvent* ev) override;
    void mouseMoveEvent(QMouseEvent* ev) override;
    bool eventFilter(QObject* objeto, QEvent* ev) override;

private:
    void fSubrayar(QLabel* label);

    Platform& m_platform;
    QLabel* m_imgLogo;
    QLabel* m_lblMas;
    QLabel* m_lblMail;
    QLabel* m_lblURL;
};

} // namespace lumetra
