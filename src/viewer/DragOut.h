// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Dragging files out of the window: a row of the list or a thumbnail carries its file, or every
// ticked file when the row dragged is ticked, as a list of file addresses (text/uri-list) that file
// managers and mail programs take.

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <functional>

class QMimeData;
class QWidget;

namespace lumetra {

class CatalogueModel;
class CatalogueView;

// The files a drag of 0-based row plngFila carries, in list order.
QStringList fRutasArrastre(const CatalogueModel& lista, qint64 plngFila);
// The drag's data: the files' addresses as text/uri-list.
QMimeData* fDatosArrastre(const QStringList& rutas);

class DragOut : public QObject {
    Q_OBJECT
public:
    // pVentana: the main window whose list and thumbnails start drags.
    DragOut(
        QWidget* pVentana, CatalogueView* lstFotos, const CatalogueModel& lista, QObject* parent = nullptr);
    ~DragOut() override;

    // Runs the drag with the files; by default the desktop's drag and drop. Tests record instead.
    std::function<void(QWidget* origen, const QStringList& rutas)> runDrag;

protected:
    bool eventFilter(QObject* objeto, QEvent* ev) override;

private:
    // The row a press on w at p would drag; -1 for none.
    qint64 rowAt(QWidget* w, QPoint p) const;

    QWidget* m_window;
    CatalogueView* m_list;
    const CatalogueModel& m_model;
    QPointer<QWidget> m_source; // where the left button went down
    QPoint m_pressedAt;
    qint64 m_row = -1;
};

} // namespace lumetra
