#include "cListaFotos.h"

#include <QHeaderView>
#include <QMouseEvent>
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
        setColumnWidth(i, intAnchos[i] / 15);
    }
}

void cListaFotos::fSeleccionar(qint64 lngFila)
{
    if (!model() || lngFila < 0 || lngFila >= model()->rowCount())
        return;
    const QModelIndex idx = model()->index(static_cast<int>(lngFila), 0);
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
    if (!m_bolProgramado && current.isValid() && current.row() != previous.row())
        emit fFilaPulsada(current.row());
}

void cListaFotos::mouseReleaseEvent(QMouseEvent* ev)
{
    QTreeView::mouseReleaseEvent(ev);
    const auto mods = ev->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (mods == Qt::ShiftModifier && lngSeleccionada() >= 0)
        emit fSoltadoConShift(lngSeleccionada());
}

} // namespace lumetra
