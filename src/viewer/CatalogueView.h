// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The catalogue list lstFotos: a report view over the catalogue model with a tick box per row. It
// tells apart what the user does (a click, a tick, Shift released over a row) from what the program
// does to the rows, so that selecting or ticking rows in code never runs the user's handlers.
//
// A table view with rows of one fixed height, kept by a hidden row header, rather than a tree view:
// a tree view lays out an item for every row whenever the rows are loaded again, which at a
// hundred thousand rows is a good part of a start. Home, End, the focus frame and the header look
// as they do in a list.

#include <QHeaderView>
#include <QMouseEvent>
#include <QTableView>
#include <memory>

namespace lumetra {

class CatalogueView : public QTableView {
    Q_OBJECT
public:
    explicit CatalogueView(QWidget* parent = nullptr);

    // Column widths in twips (15 per pixel), applied once a model is set. The date and size columns
    // then take the width of their content in the font in use, whenever the rows are loaded again.
    static constexpr int intAnchos[4] = {3000, 1800, 1500, 1700};
    void setModel(QAbstractItemModel* model) override;
    // Width in pixels that shows text whole in a cell of this list, margins and all.
    int fAnchoTexto(const QString& strTexto) const;

    // The list has no type-ahead: letters are the program's keys.
    void keyboardSearch(const QString&) override { }

    // Selects the zero-based row and scrolls it into view without raising fFilaPulsada.
    void fSeleccionar(qint64 lngFila);
    // Zero-based row selected now, or -1.
    qint64 lngSeleccionada() const;

    // The column header.
    QHeaderView* header() const { return horizontalHeader(); }

signals:
    void fFilaPulsada(qint64 lngFila); // the user made a row current (mouse or keyboard)
    void fMarcaCambiada(qint64 lngFila); // the user ticked or unticked a row
    void fSoltadoConShift(qint64 lngFila); // a mouse button released with Shift alone
    void fCabeceraPulsada(int intColumna); // one-based column of a header click
    void fFilaDobleClic(qint64 lngFila); // a left double click on a row, off its tick box

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void mousePressEvent(QMouseEvent* ev) override;
    void mouseReleaseEvent(QMouseEvent* ev) override;
    void mouseDoubleClickEvent(QMouseEvent* ev) override;
    bool viewportEvent(QEvent* ev) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void paintEvent(QPaintEvent* ev) override;
    void changeEvent(QEvent* ev) override;

private:
    // The row whose tick box lies under the point, or -1.
    int tickRowAt(const QPoint& p) const;
    void fitColumns();
    // Every row as high as the first row's cells ask to be, in the font in use.
    void fitRowHeight();
    void finishRelease(QMouseEvent* ev);

    bool m_selectingInCode = false;
    bool m_rowReported = false; // fFilaPulsada was raised while the current press was handled
    int m_pressedTick = -1;
    // A release that came while the press was still being handled, with the window busy, which
    // would drop it: the press finishes it.
    bool m_inPress = false;
    std::unique_ptr<QMouseEvent> m_pendingRelease;
};

} // namespace lumetra
