// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The information panel over the toolbar row: position or status (txtInfo1), path, date and size of
// the current file (txtInfo2), and the date-conflict notice (txtInfo3). None of the boxes keeps the focus.

#include <QObject>
#include <QString>

class QColor;
class QFontMetrics;
class QLineEdit;
class QWidget;

namespace lumetra {

class InfoPanel : public QObject {
    Q_OBJECT
public:
    // The boxes are created as children of padre; a box that receives the focus hands it to foco.
    InfoPanel(QWidget* padre, QWidget* foco);

    QLineEdit* txtInfo1() const { return m_txtInfo1; }
    QLineEdit* txtInfo2() const { return m_txtInfo2; }
    QLineEdit* txtInfo3() const { return m_txtInfo3; }

    // A status text in box 1; box 2 emptied, the notice hidden; repainted at once.
    void fMensajeInfo(const QString& strTexto);
    // Position in box 1; path, date and size in box 2, the path shortened when the whole line does
    // not fit what is seen of the box (up to the notice when it shows beside it, else the window's
    // edge), so that the date and the size stay readable: its folders give way first, in the middle,
    // and the file name only when it alone is wider than the room.
    void fMostrar(const QString& strPosicion, const QString& strRuta, const QString& strFecha,
        const QString& strTamano, bool bolConflicto);
    // A notice in box 2 in place of the current file's line (what a command just did, say), while that
    // file stays current (a redraw of the same row keeps it; another row ends it); the position in box 1
    // stays.
    void fAviso(const QString& strTexto);

    // A long file name, as phones write them, with the folders' ellipsis: the room the layout keeps
    // for the path beside the date and the size.
    static const QString kNombreLargo;
    // The path in at most intAncho pixels of fm: whole, or its folders elided in the middle before
    // the name, or the name elided in the middle when even it does not fit.
    static QString fRutaAbreviada(const QString& strRuta, const QFontMetrics& fm, int intAncho);

    // Box 1's dark red on a light background; on a dark one a red light enough to read, at least
    // 4.5:1 against it by the WCAG measure, as is the dark red on a light one.
    static QColor fRojoPosicion(const QColor& fondo);
    // WCAG 2 contrast ratio of two opaque colours: 1 (same) to 21 (black and white).
    static double fContraste(const QColor& a, const QColor& b);

    // "5 de 1234" for row 4 of 1234 rows: the position shown counts from 1; no digit grouping.
    static QString fTextoPosicion(qint64 lngFila, qint64 lngTotal);
    // The part of the detail line after the path: six blanks, "Fecha: " dd/MM/yyyy HH:mm:ss, six
    // blanks, "Tamaño: " size. The date cell is the catalogue's "yyyy/MM/dd HH:mm:ss"; a cell that is
    // no date is shown as it stands.
    static QString fTextoFechaTamano(const QString& strFecha, const QString& strTamano);

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    void repaintNow();
    void colourPosition();
    void fitDetail();

    QWidget* m_focus;
    QLineEdit* m_txtInfo1;
    QLineEdit* m_txtInfo2;
    QLineEdit* m_txtInfo3;
    QWidget* m_parent;
    QString m_path, m_rest; // box 2 whole: the path, then date and size
    QString m_notice, m_noticePath; // the notice, and the file current when it came
};

} // namespace lumetra
