// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the key map, the moves, the selection commands and the filter need of the main window. The
// main window answers through a small adapter; tests answer with a fake list.

#include "catalogue/CatalogueRow.h"
#include "viewer/ViewPanel.h"

#include <QString>
#include <optional>
#include <utility>
#include <vector>

class QWidget;

namespace lumetra {

class ListContext;
class Platform;

class NavigationHost {
public:
    virtual ~NavigationHost() = default;

    virtual Platform& platform() = 0;
    // The main window: the parent of the dialogs, and the window whose keys the map reads.
    virtual QWidget* window() = 0;

    // The list: its rows (0-based, in display order), ticks, current row and move flag.
    virtual ListContext& list() = 0;

    // fPaso: the first, previous, next or last row or page.
    virtual void step(Step peticion) = 0;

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
