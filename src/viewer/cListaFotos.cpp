/*
 * Shows the photo list and tells the user's own actions apart from changes made by code. A mouse
 * press either lands on a tick box, which is then handled here without the base class, or goes on
 * to QTreeView, which moves the current row and so reaches currentChanged. Ticks made with the
 * mouse are written in mouseReleaseEvent and those made through the delegate, such as with the
 * space bar, in editorEvent; both end in fMarcaCambiada. Rows in the signals count from zero,
 * header columns from one.
 */
#include "cListaFotos.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>

namespace lumetra {

namespace {
// The only path by which the user's tick reaches the model: report it once the model has it.
class cDelegadoMarcas : public QStyledItemDelegate {
public:
    cDelegadoMarcas(cListaFotos* lista, std::function<void(qint64)> fAviso)
        : QStyledItemDelegate(lista)
        , m_fAviso(std::move(fAviso))
    {
    }

protected:
    bool editorEvent(QEvent* ev, QAbstractItemModel* model, const QStyleOptionViewItem& opt,
        const QModelIndex& idx) override
    {
        const QVariant antes = idx.data(Qt::CheckStateRole);
        const bool bolHecho = QStyledItemDelegate::editorEvent(ev, model, opt, idx);
        // Compares the tick before and after, so an event that was handled but left the state as
        // it was is not reported.
        if (bolHecho && antes.isValid() && idx.data(Qt::CheckStateRole) != antes)
            m_fAviso(idx.row());
        return bolHecho;
    }

private:
    std::function<void(qint64)> m_fAviso;
};
} // namespace

cListaFotos::cListaFotos(QWidget* parent)
    : QTreeView(parent)
{
    setObjectName(QStringLiteral("lstFotos"));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(false);
    header()->setStretchLastSection(false);
    setItemDelegate(new cDelegadoMarcas(this, [this](qint64 fila) { emit fMarcaCambiada(fila); }));
    connect(header(), &QHeaderView::sectionClicked, this, [this](int i) { emit fCabeceraPulsada(i + 1); });
}

void cListaFotos::setModel(QAbstractItemModel* model)
{
    QTreeView::setModel(model);
    // A fixed section size per column keeps the header from measuring every row's text.
    for (int i = 0; i < 4; ++i) {
        header()->setSectionResizeMode(i, QHeaderView::Interactive);
        // Widths can only be set after the base call, because the header has no sections until it
        // has a model; the model needs at least four columns. The division turns a width of 3000
        // into 200 pixels.
        setColumnWidth(i, intAnchos[i] / 15);
    }
}

void cListaFotos::fSeleccionar(qint64 lngFila)
{
    // A row out of range is ignored and the present selection stays; -1 does not clear it.
    if (!model() || lngFila < 0 || lngFila >= model()->rowCount())
        return;
    const QModelIndex idx = model()->index(static_cast<int>(lngFila), 0);
    // setCurrentIndex runs currentChanged before it returns, so raising the flag around this one
    // call is enough to keep a selection made by code from being reported as a click.
    m_bolProgramado = true;
    selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_bolProgramado = false;
    scrollTo(idx);
}

qint64 cListaFotos::lngSeleccionada() const
{
    if (!selectionModel())
        return -1;
    const QModelIndex idx = selectionModel()->currentIndex();
    return idx.isValid() ? idx.row() : -1;
}

void cListaFotos::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTreeView::currentChanged(current, previous);
    // An invalid previous index has row -1, so the first row ever chosen counts as a change. A
    // move between columns of one row does not.
    if (!m_bolProgramado && current.isValid() && current.row() != previous.row()) {
        m_bolFilaAvisada = true;
        emit fFilaPulsada(current.row());
    }
}

int cListaFotos::fFilaMarca(const QPoint& p) const
{
    const QModelIndex idx = indexAt(p);
    if (!idx.isValid() || idx.column() != 0 || !idx.data(Qt::CheckStateRole).isValid())
        return -1;
    QStyleOptionViewItem opt;
    initViewItemOption(&opt);
    opt.rect = visualRect(idx);
    // The style reserves room for a tick box only when this feature is set; without it the
    // rectangle below would not match the box on screen.
    opt.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect caja = style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, this);
    return caja.contains(p) ? idx.row() : -1;
}

// A tick changes no row: a click on the tick box neither selects the row nor makes it current.
void cListaFotos::mousePressEvent(QMouseEvent* ev)
{
    m_intMarcaPulsada = ev->button() == Qt::LeftButton ? fFilaMarca(ev->position().toPoint()) : -1;
    if (m_intMarcaPulsada >= 0)
        return;
    // currentChanged raises this flag if the press moves to another row. The test after the base
    // call then knows the row was already reported and does not emit it twice.
    m_bolFilaAvisada = false;
    QTreeView::mousePressEvent(ev);
    // A click on the row that is current already is an item click all the same: it shows the row
    // again, which also makes it the previous row for a Shift-click that follows.
    const QModelIndex idx = indexAt(ev->position().toPoint());
    if (!m_bolFilaAvisada && ev->button() == Qt::LeftButton && idx.isValid())
        emit fFilaPulsada(idx.row());
}

void cListaFotos::mouseDoubleClickEvent(QMouseEvent* ev)
{
    // A double click on a tick box is swallowed, so the base class emits no doubleClicked for it.
    if (fFilaMarca(ev->position().toPoint()) < 0)
        QTreeView::mouseDoubleClickEvent(ev);
}

void cListaFotos::mouseReleaseEvent(QMouseEvent* ev)
{
    if (m_intMarcaPulsada >= 0) {
        const int intFila = m_intMarcaPulsada;
        m_intMarcaPulsada = -1;
        // The tick changes only if the left button comes up over the box where it went down;
        // sliding off before letting go cancels it.
        if (ev->button() == Qt::LeftButton && fFilaMarca(ev->position().toPoint()) == intFila) {
            const QModelIndex idx = model()->index(intFila, 0);
            const bool bolMarcada = idx.data(Qt::CheckStateRole).toInt() == Qt::Checked;
            model()->setData(idx, bolMarcada ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
            emit fMarcaCambiada(intFila);
        }
        return;
    }
    QTreeView::mouseReleaseEvent(ev);
    // Only Shift by itself counts: Ctrl+Shift is turned down, while modifiers outside the mask,
    // such as the keypad's, are ignored.
    const auto mods = ev->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (mods == Qt::ShiftModifier && lngSeleccionada() >= 0)
        emit fSoltadoConShift(lngSeleccionada());
}

} // namespace lumetra
