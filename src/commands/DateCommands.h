// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The date commands of the main window: E (fBuscarFechaIncorrecta), W and Shift+W (fModificarFecha),
// the undo of the last correction, and the start-up recovery of one cut short. They see the window
// through DateCommandsHost, rows numbered from 0.

#include "catalogue/DateCorrection.h"
#include "catalogue/NameRepair.h"

#include <QString>
#include <functional>
#include <optional>
#include <span>

class QWidget;

namespace lumetra {

class ListContext;
class Platform;

// What the date commands need of the main window besides its list (ListContext, rows 0-based).
class DateCommandsHost {
public:
    virtual ~DateCommandsHost() = default;
    virtual ListContext& list() = 0;
    // fMostrarFila (row, fModoMiniaturas, busy true).
    virtual void showRow(qint64 row) = 0;
    // The viewing panel emptied: pictures cleared, thumbnail buttons hidden.
    virtual void clearViewPanel() = 0;
    // The position box of the information panel, repainted at once.
    virtual void showProgress(const QString& text) = 0;
    // fCargarLista without rebuilding, making that path current.
    virtual void reloadList(const QString& path) = 0;
    // The same after walking the tree again (names changed that the catalogue's rewrite does not follow).
    virtual void rebuildList(const QString& path) = 0;
    virtual bool rootWritable() const = 0;
    virtual QWidget* window() = 0;
};

// The search of E, rows from `from` down to 0: the first whose date is not correct, or none.
// progress(row) is called before each row is examined.
std::optional<qint64> findWrongDate(
    qint64 from, const std::function<bool(qint64)>& isCorrect, const std::function<void(qint64)>& progress);

// The row the list comes back to after "Cambiar y quedarse": below the last ticked row when the last
// row is not ticked, otherwise the nearest unticked row above the trailing ticked ones; none when
// every row is ticked (or none is).
std::optional<qint64> neighbourRow(std::span<const bool> ticked);

// The question before "Deshacer última corrección" (how many files, when that correction was made)
// and what it says afterwards.
QString fPreguntaDeshacer(const JournalState& s);
QString fAvisoDeshecho(int n);
// The question before the names are mended: the renames, the names left as they are, and that the
// mending takes the place of the last correction's undo (when there is one).
QString fPreguntaRenombrar(const NameRepairPlan& plan, bool bolHayCorreccion);

class DateCommands {
public:
    DateCommands(DateCommandsHost& host, Platform& platform, QString root, CatalogueRewrite rewrite);

    void fBuscarFechaIncorrecta();
    // pintShift: the Shift mask of the key (1 with Shift alone).
    void fModificarFecha(int pintShift);
    // "Desplazar fechas de los marcados...": the ticked files (the selected one when none is) moved by
    // the offset the user types, on their wall clock, and renamed to their new day.
    void fDesplazarFechas();
    // "Deshacer última corrección".
    void fDeshacer();
    // Whether the journal's last entry is a finished correction not yet undone.
    bool fPuedeDeshacer() const;
    // Before the list is loaded: resolves an entry left unfinished by a crash, with a message.
    void fRecuperar();
    // The recovery resolved a mending of names: the first load walks the tree again.
    bool fNombresRecuperados() const { return m_bolNombresRecuperados; }
    // "Renombrar ..." of the warning about names that are not UTF-8: lists each old name beside its
    // new one, asks, renames through the journal and walks the tree again.
    void fRenombrarNombres();

    // Fewest milliseconds between two repaints of the search's progress text.
    static constexpr int kPintarCadaMs = 30;

private:
    DateCommandsHost& m_host;
    ListContext& m_list;
    Platform& m_platform;
    QString m_root;
    DateCorrection m_correction;
    bool m_bolAvisoSoloLectura = false;
    bool m_bolNombresRecuperados = false; // the read-only tree has been mentioned once

    // False on a tree that cannot be written, having said so the first time.
    bool fArbolEscribible();
};

} // namespace lumetra
