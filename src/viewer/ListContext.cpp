// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewer/ListContext.h"

#include "viewer/BusyState.h"

namespace lumetra {

// Changes to the shared list state are stored first and announced second, so a slot that reads
// back sees the new value. The two guards tie the move flag and the busy level to a scope, which
// returns them on early exits and exceptions too.
ListContext::ListContext(CatalogueModel& rows, BusyState& busy, QObject* parent)
    : QObject(parent)
    , m_rows(rows)
    , m_busy(busy)
{
}

void ListContext::setTicked(qint64 row, bool ticked)
{
    m_rows.setTicked(row, ticked);
    emit tickChanged(row, ticked);
}

void ListContext::setCurrentRow(qint64 row)
{
    m_currentRow = row;
    emit currentRowChanged(row);
}

void ListContext::showRow(qint64 row, bool rebuild, bool busy)
{
    if (m_showRow)
        m_showRow(row, rebuild, busy);
}

bool ListContext::busy() const
{
    return m_busy.intOcupado() > 0;
}

int ListContext::busyLevel() const
{
    return m_busy.intOcupado();
}

void ListContext::setMoving(bool moving)
{
    m_moving = moving;
    emit movingChanged(moving);
}

// m_taken remembers who set the flag: a guard created during a move tests false, and its end
// leaves the outer move running.
ListContext::MoveGuard::MoveGuard(ListContext& list)
    : m_list(list)
    , m_taken(!list.moving())
{
    if (m_taken)
        m_list.setMoving(true);
}

ListContext::MoveGuard::~MoveGuard()
{
    if (m_taken)
        m_list.setMoving(false);
}

ListContext::BusyGuard::BusyGuard(ListContext& list)
    : m_list(list)
{
    m_list.m_busy.fEntrarDiferido();
    emit m_list.busyLevelChanged(m_list.busyLevel());
}

ListContext::BusyGuard::~BusyGuard()
{
    // Gives back one level only; with two guards alive, the first to go announces level 1 and the
    // window stays busy.
    m_list.m_busy.fOcupado(false);
    emit m_list.busyLevelChanged(m_list.busyLevel());
}

} // namespace lumetra
