// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Putting and taking off the filter: the dialog run modally over the list, the re-sort of the rows
// it kept, "Quitar Filtro" and its question, and the mark that keeps two of them from nesting.

#include "commands/frmFiltro.h"

#include <functional>

class QAction;

namespace lumetra {

class NavigationHost;

inline constexpr const char* kPreguntaQuitarFiltro = "¿Quitar Filtro?";

class FilterCommand {
public:
    // mnuOpcionesQuitarFiltro: enabled while a filter is on.
    FilterCommand(NavigationHost& host, QAction* mnuOpcionesQuitarFiltro);

    // True: the dialog; when the list changed, the re-sort and "Quitar Filtro" enabled. False: the
    // full list back from the data file.
    void fAplicarFiltro(bool bolAplicar);
    // The menu entries: "Filtrar" on a list with rows; "Quitar Filtro" after its question.
    void mnuOpcionesFiltrar();
    void mnuOpcionesQuitarFiltro();
    bool bolQuitarHabilitado() const;

    FilterMemory& memoria() { return m_memoria; }
    // Tests drive the modal dialog from here: it runs once the dialog is shown.
    std::function<void(frmFiltro&)> alAbrir;

private:
    NavigationHost& m_host;
    QAction* m_mnuQuitar;
    FilterMemory m_memoria;
    bool m_bolAplicando = false;
};

} // namespace lumetra
