// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewer/DragOut.h"

#include "catalogue/CatalogueModel.h"
#include "viewer/CatalogueView.h"
#include "viewer/ThumbnailButton.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

namespace lumetra {

// An event filter on the whole application turns a left press that travels far enough inside one
// window into a drag of files. The press stores the widget, the point and the row. A later move
// over the same widget uses that up, collects the paths for the row and hands them to runDrag,
// which wraps them as URLs. A release or another press forgets the stored one. Rows are 0-based
// here, and one is added only where a cell is read.
QStringList fRutasArrastre(const CatalogueModel& lista, qint64 plngFila)
{
    if (plngFila < 0 || plngFila >= lista.rowTotal())
        return {};
    // The ticks count only when the dragged row is one of them. With rows 2 and 5 ticked, dragging
    // row 5 carries both files, while dragging row 3 carries row 3 alone and leaves the ticks out.
    if (!lista.isTicked(plngFila))
        return {lista.fCelda(plngFila + 1, Cell::Path)};
    QStringList rutas;
    for (qint64 r = 0; r < lista.rowTotal(); ++r)
        if (lista.isTicked(r))
            rutas << lista.fCelda(r + 1, Cell::Path);
    return rutas;
}

// The object has no parent, so it belongs to whoever receives it; in the default runDrag the QDrag
// takes it over.
QMimeData* fDatosArrastre(const QStringList& rutas)
{
    auto* datos = new QMimeData;
    QList<QUrl> urls;
    for (const QString& r : rutas)
        urls << QUrl::fromLocalFile(r);
    datos->setUrls(urls);
    return datos;
}

DragOut::DragOut(QWidget* pVentana, CatalogueView* lstFotos, const CatalogueModel& lista, QObject* parent)
    : QObject(parent)
    , m_window(pVentana)
    , m_list(lstFotos)
    , m_model(lista)
{
    // Copy is the only action offered, so a drop target cannot negotiate a move of the files.
    runDrag = [](QWidget* origen, const QStringList& rutas) {
        auto* drag = new QDrag(origen);
        drag->setMimeData(fDatosArrastre(rutas));
        drag->exec(Qt::CopyAction, Qt::CopyAction);
    };
    qApp->installEventFilter(this);
}

DragOut::~DragOut()
{
    qApp->removeEventFilter(this);
}

// The point is in w's own coordinates. Mouse events of the list arrive at its viewport, not at the
// view, hence the comparison with the viewport; a thumbnail brings its row in its tag.
qint64 DragOut::rowAt(QWidget* w, QPoint p) const
{
    if (m_list && w == m_list->viewport()) {
        const QModelIndex idx = m_list->indexAt(p);
        return idx.isValid() ? idx.row() : -1;
    }
    if (auto* b = dynamic_cast<ThumbnailButton*>(w))
        return b->tag;
    return -1;
}

bool DragOut::eventFilter(QObject* objeto, QEvent* ev)
{
    const QEvent::Type tipo = ev->type();
    // Both tests must come before the casts below: the type makes the event a QMouseEvent, and
    // isWidgetType rules out objects such as QWindow, which get mouse events too.
    if ((tipo != QEvent::MouseButtonPress && tipo != QEvent::MouseMove && tipo != QEvent::MouseButtonRelease)
        || !objeto->isWidgetType())
        return QObject::eventFilter(objeto, ev);
    auto* w = static_cast<QWidget*>(objeto);
    if (w->window() != m_window)
        return QObject::eventFilter(objeto, ev);
    auto* e = static_cast<QMouseEvent*>(ev);
    if (tipo == QEvent::MouseButtonPress) {
        // Forgotten on every press, so a right click or a press with Ctrl or Shift, which belong
        // to selecting, cannot continue an earlier drag.
        m_source = nullptr;
        if (e->button() == Qt::LeftButton && e->modifiers() == Qt::NoModifier) {
            m_row = rowAt(w, e->position().toPoint());
            if (m_row >= 0) {
                m_source = w;
                m_pressedAt = e->position().toPoint();
            }
        }
        return QObject::eventFilter(objeto, ev);
    }
    if (tipo == QEvent::MouseButtonRelease) {
        m_source = nullptr;
        return QObject::eventFilter(objeto, ev);
    }
    // Both points are relative to the same widget, so they can be subtracted. From (10,10) to
    // (14,17) the length is 4 + 7 = 11, enough for a start distance of 10.
    if (w != m_source || !(e->buttons() & Qt::LeftButton)
        || (e->position().toPoint() - m_pressedAt).manhattanLength() < QApplication::startDragDistance())
        return QObject::eventFilter(objeto, ev);
    // The drag takes the move: the list does not go on selecting the rows under the pointer.
    m_source = nullptr;
    // The press is already forgotten here because a drag may run its own event loop, and moves
    // seen meanwhile must not start a second one. Ticks are read now, not at the press.
    const QStringList rutas = fRutasArrastre(m_model, m_row);
    if (!rutas.isEmpty() && runDrag)
        runDrag(w, rutas);
    return true;
}

} // namespace lumetra
