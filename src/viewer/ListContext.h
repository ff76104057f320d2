// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The list as every part of the window shares it: the rows (the catalogue model), which row is
// current, the ticks, whether a move is running and whether the window is busy. The parts read and
// change them here and hear of a change through its signal; each of the two flags is taken by one
// guard, never set by hand. Rows are 0-based (only CatalogueModel::fCelda numbers them from 1).

#include "catalogue/CatalogueModel.h"

#include <QObject>
#include <QString>
#include <functional>

namespace lumetra {

class BusyState;

class ListContext : public QObject {
    Q_OBJECT
public:
    ListContext(CatalogueModel& rows, BusyState& busy, QObject* parent = nullptr);

    CatalogueModel& rows() const { return m_rows; }
    qint64 rowCount() const { return m_rows.rowTotal(); }
    qint64 lastRow() const { return m_rows.lngUltimaFila(); } // rowCount() - 1
    QString cell(qint64 row, Cell cell) const { return m_rows.fCelda(row + 1, cell); }
    QString path(qint64 row) const { return cell(row, Cell::Path); }
    bool isTicked(qint64 row) const { return m_rows.isTicked(row); }
    void setTicked(qint64 row, bool ticked);

    // The one current row; only the window's show-row (fMostrarFila) moves it.
    qint64 currentRow() const { return m_currentRow; }
    void setCurrentRow(qint64 row);
    // The window's show-row, which it installs: makes the row current and shows it, the page
    // rebuilt when asked, inside the busy state when asked.
    using ShowRow = std::function<void(qint64 row, bool rebuild, bool busy)>;
    void setShowRow(ShowRow show) { m_showRow = std::move(show); }
    void showRow(qint64 row, bool rebuild, bool busy);
    // The row selected in the list's view (Enter opens it), -1 for none; the window installs the
    // view's answer.
    using SelectedRow = std::function<qint64()>;
    void setSelectedRow(SelectedRow selected) { m_selectedRow = std::move(selected); }
    qint64 selectedRow() const { return m_selectedRow ? m_selectedRow() : -1; }

    // A move is running: one at a time, held by a MoveGuard for the whole move.
    bool moving() const { return m_moving; }
    // Inside the busy state (window disabled, hourglass), at any level.
    bool busy() const;
    int busyLevel() const;

    // Takes the move flag when no move is running (it is then true) and gives it back when it goes,
    // whichever way the move ends.
    class MoveGuard {
    public:
        explicit MoveGuard(ListContext& list);
        ~MoveGuard();
        MoveGuard(const MoveGuard&) = delete;
        MoveGuard& operator=(const MoveGuard&) = delete;
        explicit operator bool() const { return m_taken; }

    private:
        ListContext& m_list;
        bool m_taken;
    };

    // One level of the busy state for as long as it lives; levels nest.
    class BusyGuard {
    public:
        explicit BusyGuard(ListContext& list);
        ~BusyGuard();
        BusyGuard(const BusyGuard&) = delete;
        BusyGuard& operator=(const BusyGuard&) = delete;

    private:
        ListContext& m_list;
    };

    // f's result, computed inside one level of the busy state.
    template<class F> decltype(auto) whileBusy(F&& f)
    {
        const BusyGuard ocupado(*this);
        return f();
    }

signals:
    void currentRowChanged(qint64 row);
    void tickChanged(qint64 row, bool ticked);
    void movingChanged(bool moving);
    // A BusyGuard came or went: the level it left (0 when the window is given back).
    void busyLevelChanged(int level);

private:
    void setMoving(bool moving);

    CatalogueModel& m_rows;
    BusyState& m_busy;
    qint64 m_currentRow = 0;
    bool m_moving = false;
    ShowRow m_showRow;
    SelectedRow m_selectedRow;
};

} // namespace lumetra
