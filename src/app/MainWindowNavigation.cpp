// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainWindowNavigation.h"

#include "catalogue/CatalogueModel.h"
#include "viewer/CatalogueView.h"
#include "viewer/InfoPanel.h"
#include "viewer/ListContext.h"
#include "viewer/MainMenu.h"
#include "viewer/ThumbnailButton.h"
#include "viewer/ViewPanel.h"
#include "viewer/frmMain.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>

#include <optional>

namespace lumetra {

namespace {

// Lets the navigation commands work on the main window through an interface. MainWindowHost
// answers them from the window, its panel, its menus and its row model, and holds only references,
// so the window must outlive it. installNavigation builds the host, gathers the menus and the
// toolbar, and returns the commands with the host inside them.
class MainWindowHost : public NavigationHost {
public:
    MainWindowHost(frmMain& v, Platform& p)
        : m_v(v)
        , m_platform(p)
    {
    }

    Platform& platform() override { return m_platform; }
    QWidget* window() override { return &m_v; }
    ListContext& list() override { return m_v.contexto(); }
    void step(Step peticion) override { m_v.panel()->fPaso(peticion); }
    std::optional<std::pair<qint64, qint64>> pageRows() const override
    {
        // The page fills its buttons from button 0 on, so the lowest tag is button 0's; the
        // buttons' order among the window's children says nothing (raising one moves it).
        qint64 lngPrimera = -1;
        qint64 lngUltima = -1;
        for (ThumbnailButton* x : m_v.findChildren<ThumbnailButton*>(QStringLiteral("cmdMini"))) {
            // Negative tags are left out, so -1 can stand for "no row found yet": tags 12, 10, -1
            // and 11 give the pair (10, 12).
            if (x->tag < 0)
                continue;
            lngPrimera = lngPrimera < 0 ? x->tag : qMin(lngPrimera, x->tag);
            lngUltima = qMax(lngUltima, x->tag);
        }
        if (lngPrimera < 0)
            return std::nullopt;
        return std::make_pair(lngPrimera, lngUltima);
    }
    bool thumbnailMode() const override { return m_v.fModoMiniaturas(); }
    void toggleThumbnailMode() override
    {
        m_v.fPulsarMiniaturas(!m_v.fModoMiniaturas());
        m_v.panel()->fAplicarModo();
    }
    int thumbSizeIndex() const override { return m_v.panel()->intTamMini(); }
    // Triggers the menu's own action, so the choice runs whatever a click on that entry runs; i
    // must be a valid index into mnuOpcionesThump.
    void chooseThumbSize(int i) override { m_v.menu().mnuOpcionesThump[i]->trigger(); }
    int zoom() const override { return m_v.panel()->intZoom(); }
    void setZoom(double d) override { m_v.panel()->fZoom(d); }
    void showExif() override { m_v.fMostrarExif(); }
    void replaceRows(const std::vector<CatalogueRow>& filas) override
    {
        CatalogueModel& m = m_v.contexto().rows();
        m.fColumnas();
        // The model gets the row count before the rows, which keep the order of filas; paths go in
        // as file-system bytes and dates as Latin-1.
        m.beginLoad(qint64(filas.size()));
        for (const CatalogueRow& f : filas)
            m.appendRow(QFile::encodeName(f.strRuta), f.strFecha.toLatin1(), f.lngTamano);
        m.endLoad();
    }
    void resortAsBefore() override { m_v.fReordenar(); }
    void reloadList() override { m_v.fCargarLista(false, QString()); }
    void showInfoText(const QString& s) override
    {
        QLineEdit* caja = m_v.informacion().txtInfo1();
        caja->setText(s);
        // Paints at once instead of waiting for the event loop, so the text shows even while a
        // long command keeps it busy.
        caja->repaint();
    }

private:
    frmMain& m_v;
    Platform& m_platform;
};

// The commands keep the adapter they were built on.
class MainWindowCommands : public NavigationCommands {
public:
    // The base is initialised before m_host, so *host is still valid there; the move then passes
    // on ownership while the adapter stays at the same address.
    MainWindowCommands(std::unique_ptr<MainWindowHost> host, const NavigationMenus& menus)
        : NavigationCommands(*host, menus)
        , m_host(std::move(host))
    {
    }

private:
    std::unique_ptr<MainWindowHost> m_host;
};

} // namespace

std::unique_ptr<NavigationCommands> installNavigation(frmMain& ventana, Platform& platform)
{
    auto host = std::make_unique<MainWindowHost>(ventana, platform);
    NavigationMenus m;
    MainMenu& menu = ventana.menu();
    m.mnuAVance = menu.mnuAVance;
    m.mnuOpcionesFiltrar = menu.mnuOpcionesFiltrar;
    m.mnuOpcionesQuitarFiltro = menu.mnuOpcionesQuitarFiltro;
    m.mnuSeleccion = menu.mnuSeleccion;
    // Looked up by name once, here, so the toolbar must already exist; without one the pointer is
    // null.
    m.toolBar = ventana.findChild<QToolBar*>(QStringLiteral("toolBar"));
    return std::make_unique<MainWindowCommands>(std::move(host), m);
}

} // namespace lumetra
