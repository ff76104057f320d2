// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The moving and filtering commands of the main window in one piece: the key map read before the
// focused control, the toolbar buttons, the advance modes, the selection entries, the filter, and
// the mouse wheel over the thumbnail page and the full view. The window builds one and forgets it.

#include "commands/AdvanceCommands.h"
#include "commands/FilterCommand.h"
#include "commands/KeyMap.h"
#include "commands/MainToolBar.h"
#include "commands/WheelSteps.h"

#include <QObject>
#include <QVector>
#include <memory>

class QAction;
class QMenu;
class QToolBar;

namespace lumetra {

// The window's menus and toolbar these commands drive.
struct NavigationMenus {
    QMenu* mnuAVance = nullptr;
    QAction* mnuOpcionesFiltrar = nullptr;
    QAction* mnuOpcionesQuitarFiltro = nullptr;
    QVector<QAction*> mnuSeleccion;
    QToolBar* toolBar = nullptr;
};

class NavigationCommands : public QObject {
    Q_OBJECT
public:
    NavigationCommands(NavigationHost& host, const NavigationMenus& menus, QObject* parent = nullptr);
    ~NavigationCommands() override;

    // The slots of the commands other parts of the program build (A, B, C, E, W).
    CommandTable& comandos() { return m_tabla; }
    AdvanceCommands& avance() { return m_avance; }
    FilterCommand& filtro() { return m_filtro; }
    KeyMap& teclas() { return m_teclas; }
    MainToolBar* barra() const { return m_barra.get(); }

protected:
    bool eventFilter(QObject* objeto, QEvent* ev) override;

private:
    bool fRueda(QWidget* w, QEvent* ev);

    NavigationHost& m_host;
    CommandTable m_tabla;
    AdvanceCommands m_avance;
    FilterCommand m_filtro;
    KeyMap m_teclas;
    std::unique_ptr<MainToolBar> m_barra;
    WheelSteps m_ruedaPagina;
    WheelSteps m_ruedaZoom;
};

} // namespace lumetra
