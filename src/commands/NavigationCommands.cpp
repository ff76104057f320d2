// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/NavigationCommands.h"

#include "commands/SelectionCommands.h"
#include "viewer/ListContext.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QToolBar>
#include <QWheelEvent>
#include <QWidget>

namespace lumetra {

// The key map is given references to m_avance, m_filtro and m_tabla, so those members must stay
// declared before m_teclas. Null menu entries and a null toolbar are skipped.
NavigationCommands::NavigationCommands(NavigationHost& host, const NavigationMenus& menus, QObject* parent)
    : QObject(parent)
    , m_host(host)
    , m_avance(host, menus.mnuAVance)
    , m_filtro(host, menus.mnuOpcionesQuitarFiltro)
    , m_teclas(host, m_avance, m_filtro, m_tabla)
{
    if (menus.toolBar)
        m_barra = std::make_unique<MainToolBar>(menus.toolBar, m_teclas, this);
    if (menus.mnuOpcionesFiltrar) {
        menus.mnuOpcionesFiltrar->setEnabled(true);
        connect(
            menus.mnuOpcionesFiltrar, &QAction::triggered, this, [this] { m_filtro.mnuOpcionesFiltrar(); });
    }
    if (menus.mnuOpcionesQuitarFiltro) {
        menus.mnuOpcionesQuitarFiltro->setEnabled(false);
        connect(menus.mnuOpcionesQuitarFiltro, &QAction::triggered, this,
            [this] { m_filtro.mnuOpcionesQuitarFiltro(); });
    }
    const QStringList textos = fTextosSeleccion();
    // Stops at the shorter of the two lists. The index is the command's number for fSeleccion, so
    // actions and texts must be in the same order.
    for (int i = 0; i < menus.mnuSeleccion.size() && i < textos.size(); ++i) {
        QAction* a = menus.mnuSeleccion[i];
        a->setText(textos[i]);
        a->setEnabled(true);
        connect(a, &QAction::triggered, this, [this, i] { fSeleccion(m_host, i); });
    }
    // On the application rather than the window, so that keys are seen before whichever control
    // has the focus.
    qApp->installEventFilter(this);
}

NavigationCommands::~NavigationCommands()
{
    qApp->removeEventFilter(this);
}

bool NavigationCommands::fRueda(QWidget* w, QEvent* ev)
{
    auto* rueda = static_cast<QWheelEvent*>(ev);
    const QString strNombre = w->objectName();
    // The widgets are told apart by object name; renaming one elsewhere would silently switch its
    // wheel off.
    const bool bolPagina = strNombre == QLatin1String("lblFondo") || strNombre == QLatin1String("cmdMini");
    const bool bolVista = strNombre == QLatin1String("frmRecuadro") || strNombre == QLatin1String("imgFoto");
    if (m_host.list().rowCount() == 0)
        return false;
    if (bolPagina && m_host.thumbnailMode() && !(rueda->modifiers() & Qt::ControlModifier)) {
        // Away from the user is back, as every viewer scrolls.
        for (int n = m_ruedaPagina.fSumar(rueda->angleDelta().y()); n != 0; n += n > 0 ? -1 : 1)
            m_host.step(n > 0 ? Step::Previous : Step::Next);
        return true;
    }
    if (bolVista && !m_host.thumbnailMode() && (rueda->modifiers() & Qt::ControlModifier)) {
        // Sent through the key map, so the wheel zooms with the same steps and limits as + and -.
        for (int n = m_ruedaZoom.fSumar(rueda->angleDelta().y()); n != 0; n += n > 0 ? -1 : 1)
            m_teclas.fKeyDown(n > 0 ? Qt::Key_Plus : Qt::Key_Minus, Qt::KeypadModifier);
        return true;
    }
    return false;
}

bool NavigationCommands::eventFilter(QObject* objeto, QEvent* ev)
{
    const QEvent::Type tipo = ev->type();
    // An application filter sees the events of every object, so the cheap test of type comes
    // first.
    if ((tipo != QEvent::KeyPress && tipo != QEvent::Wheel) || !objeto->isWidgetType())
        return QObject::eventFilter(objeto, ev);
    auto* w = static_cast<QWidget*>(objeto);
    QWidget* ventana = m_host.window();
    // Dialogs are windows of their own, so typing in them is left alone.
    if (!ventana || w->window() != ventana)
        return QObject::eventFilter(objeto, ev);
    // While the window is busy (a page being drawn lets events run) input is dropped, not queued
    // into a second move.
    if (!ventana->isEnabled())
        return true;
    if (tipo == QEvent::Wheel)
        return fRueda(w, ev);
    auto* k = static_cast<QKeyEvent*>(ev);
    // True stops the key here; false lets the focused control have it.
    return m_teclas.fKeyDown(k->key(), k->modifiers(), k->text(), k->nativeScanCode());
}

} // namespace lumetra
