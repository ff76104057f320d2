// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the key map, the moves, the selection commands and the filter need of the main window. The
// main window answers through a small adapter; tests answer with a fake list.

#include "catalogue/AdvanceRule.h"
#include "catalogue/CatalogueRow.h"

#include <QString>
#include <optional>
#include <utility>
#include <vector>

class QWidget;

namespace lumetra {

class Platform;

class NavigationHost {
public:
    virtual ~NavigationHost() = default;

    virtual Platform& platform() = 0;
    // The main window: the parent of the dialogs, and the window whose keys the map reads.
    virtual QWidget* window() = 0;

    // The list, rows 0-based in display order.
    virtual qint64 rowCount() const = 0;
    virtual qint64 currentRow() const = 0;
    // The row selected in the list (Enter opens it); -1 for none.
    virtual qint64 selectedRow() const = 0;
    virtual QString rowPath(qint64 row) const = 0;
    virtual QString rowName(qint64 row) const = 0;
    // The row's calendar day, fixed when the row was added; kSinDia when its date could not be read.
    virtual DayKey rowDay(qint64 row) const = 0;
    // Equal for two rows exactly when their folders are the same text.
    virtual qint64 rowFolder(qint64 row) const = 0;
    virtual bool ticked(qint64 row) const = 0;
    virtual void setTicked(qint64 row, bool bolMarca) = 0;

    // fMostrarFila (position, rebuild the page, enter the busy state).
    virtual void showRow(qint64 row, bool bolReconstruir, bool bolOcupado) = 0;
    // The move flag every move shares: set for the length of one move.
    virtual bool navigating() const = 0;
    virtual void setNavigating(bool bolNavegando) = 0;
    // fPaso: 1 first, 2 previous, 3 next, 4 last.
    virtual void step(int intPeticion) = 0;

    // The rows of the last thumbnail page drawn (first and last shown), none when button 0 shows none.
    virtual std::optional<std::pair<qint64, qint64>> pageRows() const = 0;

    virtual bool thumbnailMode() const = 0;
    // Presses or releases the ThumbNail button and applies the mode, as a click on it does.
    virtual void toggleThumbnailMode() = 0;
    virtual int thumbSizeIndex() const = 0; // 0..2
    virtual void chooseThumbSize(int i) = 0;
    virtual int zoom() const = 0; // 0 = fit
    virtual void setZoom(double dblValor) = 0;
    virtual void showExif() = 0;

    // Empties the list and adds these rows, in this order, unticked.
    virtual void replaceRows(const std::vector<CatalogueRow>& filas) = 0;
    // Sorts the list again by the column and direction it had, and makes the first row current.
    virtual void resortAsBefore() = 0;
    // Reloads the full list from the catalogue data file, keeping the current file when it is there.
    virtual void reloadList() = 0;
    // The position box of the information panel, repainted at once.
    virtual void showInfoText(const QString& strTexto) = 0;
};

} // namespace lumetra
