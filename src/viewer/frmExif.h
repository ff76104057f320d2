// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// frmExif: the modal window that shows a photo's EXIF report, one tag a line. Esc closes it,
// also while the report has the focus.

#include <QDialog>

class QPlainTextEdit;

namespace lumetra {

class frmExif : public QDialog {
    Q_OBJECT
public:
    explicit frmExif(QWidget* owner = nullptr);

    // Shows strTexto in a new window, modal and centred on owner (the active window when none is
    // given); returns when the window is closed.
    static void fShow(const QString& strTexto, QWidget* owner = nullptr);

    void fPonerTexto(const QString& strTexto);
    QPlainTextEdit* txtExif() const { return m_txtExif; }

    // Window units: twips.
    static constexpr int kAnchoTwips = 7290;
    static constexpr int kAltoTwips = 5640;
    static constexpr int kTextoIzquierdaTwips = 30;
    static constexpr int kTextoArribaTwips = 30;
    static constexpr int kTextoAnchoTwips = 7215;
    static constexpr int kTextoAltoTwips = 5565;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fCentrar(QWidget* owner);

    QPlainTextEdit* m_txtExif = nullptr;
};

} // namespace lumetra
