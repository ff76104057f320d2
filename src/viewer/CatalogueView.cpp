// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewer/CatalogueView.h"

#include "catalogue/CatalogueModel.h"
#include "viewer/Twips.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <utility>

namespace lumetra {

namespace {
// The only path by which the user's tick reaches the model: report it once the model has it.
class TickDelegate : public QStyledItemDelegate {
public:
    TickDelegate(CatalogueView* lista, std::function<void(qint64)> fAviso)
        : QStyledItemDelegate(lista)
        , m_fAviso(std::move(fAviso))
    {
    }

protected:
    // The current row is framed whole by the view, not cell by cell.
    void initStyleOption(QStyleOptionViewItem* opt, const QModelIndex& idx) const override
    {
        QStyledItemDelegate::initStyleOption(opt, idx);
        opt->state &= ~QStyle::State_HasFocus;
    }

    // The cell's text drawn as one elided line: the style lays a cell's text out twice to place and
    // elide it, which over a screenful of rows costs more than the rest of the list's paint.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& idx) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, idx);
        const QWidget* w = opt.widget;
        const QStyle* estilo = w ? w->style() : QApplication::style();
        const QString texto = std::exchange(opt.text, QString());
        estilo->drawControl(QStyle::CE_ItemViewItem, &opt, p, w);
        if (texto.isEmpty())
            return;
        opt.text = texto;
        const int intMargen = estilo->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w) + 1;
        const QRect caja = estilo->subElementRect(QStyle::SE_ItemViewItemText, &opt, w)
                               .adjusted(intMargen, 0, -intMargen, 0);
        QPalette::ColorGroup grupo
            = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        if (grupo == QPalette::Normal && !(opt.state & QStyle::State_Active))
            grupo = QPalette::Inactive;
        p->save();
        p->setFont(opt.font);
        p->setPen(opt.palette.color(
            grupo, opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        const QString linea = opt.fontMetrics.horizontalAdvance(texto) > caja.width()
            ? opt.fontMetrics.elidedText(texto, opt.textElideMode, caja.width())
            : texto;
        p->drawText(caja,
            int(QStyle::visualAlignment(opt.direction, opt.displayAlignment)) | Qt::TextSingleLine, linea);
        p->restore();
    }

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

CatalogueView::CatalogueView(QWidget* parent)
    : QTableView(parent)
{
    setObjectName(QStringLiteral("lstFotos"));
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    header()->setHighlightSections(false);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(false);
    header()->setStretchLastSection(false);
    setItemDelegate(new TickDelegate(this, [this](qint64 fila) { emit fMarcaCambiada(fila); }));
    connect(header(), &QHeaderView::sectionClicked, this, [this](int i) { emit fCabeceraPulsada(i + 1); });
}

void CatalogueView::setModel(QAbstractItemModel* model)
{
    QTableView::setModel(model);
    // A fixed section size per column keeps the header from measuring every row's text.
    for (int i = 0; i < 4; ++i) {
        header()->setSectionResizeMode(i, QHeaderView::Interactive);
        setColumnWidth(i, twips::toPixels(intAnchos[i]));
    }
    if (model) {
        connect(model, &QAbstractItemModel::modelReset, this, &CatalogueView::fitColumns);
        connect(model, &QAbstractItemModel::modelReset, this, &CatalogueView::fitRowHeight);
        fitColumns();
        fitRowHeight();
    }
}

void CatalogueView::fitRowHeight()
{
    // The height a list of uniform rows takes from its first row, whatever that row holds: each
    // column's text in the font, the tick box in the first.
    QStyleOptionViewItem opt;
    initViewItemOption(&opt);
    int intAlto = 0;
    if (model() && model()->rowCount() > 0) {
        for (int c = 0; c < model()->columnCount(); ++c)
            intAlto = std::max(intAlto, itemDelegate()->sizeHint(opt, model()->index(0, c)).height());
    } else {
        intAlto = opt.fontMetrics.height();
    }
    if (intAlto > 0 && intAlto != verticalHeader()->defaultSectionSize())
        verticalHeader()->setDefaultSectionSize(intAlto);
}

void CatalogueView::changeEvent(QEvent* ev)
{
    QTableView::changeEvent(ev);
    if (ev->type() == QEvent::FontChange || ev->type() == QEvent::StyleChange)
        fitRowHeight();
}

// The keys move as in a list: Home and End go to the first and the last row, not to the ends of the
// current row; the arrows left and right scroll the columns into view.
QModelIndex CatalogueView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    if (!model() || model()->rowCount() == 0)
        return QTableView::moveCursor(action, modifiers);
    const int intColumna = std::max(currentIndex().column(), 0);
    switch (action) {
    case MoveHome:
        return model()->index(0, intColumna);
    case MoveEnd:
        return model()->index(model()->rowCount() - 1, intColumna);
    default:
        return QTableView::moveCursor(action, modifiers);
    }
}

void CatalogueView::paintEvent(QPaintEvent* ev)
{
    QTableView::paintEvent(ev);
    const QModelIndex actual = currentIndex();
    if (!hasFocus() || !actual.isValid() || !model())
        return;
    const int intUltima = header()->logicalIndex(header()->count() - 1);
    const QRect primera = visualRect(actual.siblingAtColumn(header()->logicalIndex(0)));
    const QRect ultima = visualRect(actual.siblingAtColumn(intUltima));
    QStyleOptionFocusRect o;
    o.initFrom(this);
    o.state |= QStyle::State_KeyboardFocusChange;
    o.rect = QRect(primera.topLeft(), ultima.bottomRight()) & viewport()->rect();
    if (o.rect.isEmpty())
        return;
    const QPalette::ColorGroup grupo = isEnabled() ? QPalette::Normal : QPalette::Disabled;
    o.backgroundColor = palette().color(
        grupo, selectionModel()->isSelected(actual) ? QPalette::Highlight : QPalette::Window);
    QPainter p(viewport());
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &o, &p, this);
}

int CatalogueView::fAnchoTexto(const QString& strTexto) const
{
    QStyleOptionViewItem opt;
    initViewItemOption(&opt);
    opt.features |= QStyleOptionViewItem::HasDisplay;
    opt.text = strTexto;
    return style()->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), this).width();
}

void CatalogueView::fitColumns()
{
    // Every date has one form and every size cell the same number of characters, so the widest
    // digit in each place gives the widest cell there can be; for the size only as many digits as
    // the largest file has.
    QChar chrAncho = QLatin1Char('0');
    for (char c = '1'; c <= '9'; ++c)
        if (fontMetrics().horizontalAdvance(QLatin1Char(c)) > fontMetrics().horizontalAdvance(chrAncho))
            chrAncho = QLatin1Char(c);
    const auto fPlantilla = [chrAncho](QString s) {
        for (QChar& c : s)
            if (c.isDigit())
                c = chrAncho;
        return s;
    };
    qint64 lngMayor = 0;
    QChar chrSeparador = QLatin1Char('.');
    if (const auto* lista = qobject_cast<const CatalogueModel*>(model())) {
        lngMayor = lista->largestFileSize();
        chrSeparador = lista->thousandsSeparator();
    }
    const QString strFecha = fPlantilla(QStringLiteral("0000/00/00 00:00:00"));
    const QString strTamano = fPlantilla(CatalogueModel::sizeText(lngMayor, chrSeparador));
    const int cols[2] = {CatalogueModel::DateColumn, CatalogueModel::SizeColumn};
    const QString textos[2] = {strFecha, strTamano};
    for (int i = 0; i < 2; ++i)
        setColumnWidth(cols[i], std::max(fAnchoTexto(textos[i]), header()->sectionSizeHint(cols[i])));
}

void CatalogueView::fSeleccionar(qint64 lngFila)
{
    if (!model() || lngFila < 0 || lngFila >= model()->rowCount())
        return;
    const QModelIndex idx = model()->index(static_cast<int>(lngFila), 0);
    m_selectingInCode = true;
    selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_selectingInCode = false;
    scrollTo(idx);
}

qint64 CatalogueView::lngSeleccionada() const
{
    if (!selectionModel())
        return -1;
    const QModelIndex idx = selectionModel()->currentIndex();
    return idx.isValid() ? idx.row() : -1;
}

void CatalogueView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (!m_selectingInCode && current.isValid() && current.row() != previous.row()) {
        m_rowReported = true;
        emit fFilaPulsada(current.row());
    }
}

int CatalogueView::tickRowAt(const QPoint& p) const
{
    const QModelIndex idx = indexAt(p);
    if (!idx.isValid() || idx.column() != 0 || !idx.data(Qt::CheckStateRole).isValid())
        return -1;
    QStyleOptionViewItem opt;
    initViewItemOption(&opt);
    opt.rect = visualRect(idx);
    opt.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect caja = style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, this);
    return caja.contains(p) ? idx.row() : -1;
}

// A tick changes no row: a click on the tick box neither selects the row nor makes it current.
void CatalogueView::mousePressEvent(QMouseEvent* ev)
{
    m_pressedTick = ev->button() == Qt::LeftButton ? tickRowAt(ev->position().toPoint()) : -1;
    if (m_pressedTick >= 0)
        return;
    m_rowReported = false;
    m_inPress = true;
    QTableView::mousePressEvent(ev);
    // A click on the row that is current already is an item click all the same: it shows the row
    // again, which also makes it the previous row for a Shift-click that follows.
    const QModelIndex idx = indexAt(ev->position().toPoint());
    if (!m_rowReported && ev->button() == Qt::LeftButton && idx.isValid())
        emit fFilaPulsada(idx.row());
    m_inPress = false;
    if (auto soltado = std::move(m_pendingRelease))
        finishRelease(soltado.get());
}

bool CatalogueView::viewportEvent(QEvent* ev)
{
    if (ev->type() == QEvent::MouseButtonRelease && m_inPress && !isEnabled()) {
        m_pendingRelease.reset(static_cast<QMouseEvent*>(ev)->clone());
        return true;
    }
    return QTableView::viewportEvent(ev);
}

// Told from here rather than by doubleClicked: the press before it shows its row, which can leave
// the view's pressed index behind and keep doubleClicked from coming.
void CatalogueView::mouseDoubleClickEvent(QMouseEvent* ev)
{
    const QPoint p = ev->position().toPoint();
    if (tickRowAt(p) >= 0)
        return;
    QTableView::mouseDoubleClickEvent(ev);
    const QModelIndex idx = indexAt(p);
    if (ev->button() == Qt::LeftButton && idx.isValid())
        emit fFilaDobleClic(idx.row());
}

void CatalogueView::mouseReleaseEvent(QMouseEvent* ev)
{
    if (m_pressedTick >= 0) {
        const int intFila = m_pressedTick;
        m_pressedTick = -1;
        if (ev->button() == Qt::LeftButton && tickRowAt(ev->position().toPoint()) == intFila) {
            const QModelIndex idx = model()->index(intFila, 0);
            const bool bolMarcada = idx.data(Qt::CheckStateRole).toInt() == Qt::Checked;
            model()->setData(idx, bolMarcada ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
            emit fMarcaCambiada(intFila);
        }
        return;
    }
    finishRelease(ev);
}

void CatalogueView::finishRelease(QMouseEvent* ev)
{
    QTableView::mouseReleaseEvent(ev);
    const auto mods = ev->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (mods == Qt::ShiftModifier && lngSeleccionada() >= 0)
        emit fSoltadoConShift(lngSeleccionada());
}

} // namespace lumetra
