// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DateCommandsWiring.h"

#include "catalogue/CatalogueFile.h"
#include "catalogue/CatalogueModel.h"
#include "commands/DateCommands.h"
#include "commands/KeyMap.h"
#include "platform/Platform.h"
#include "viewer/CatalogueView.h"
#include "viewer/InfoPanel.h"
#include "viewer/ListContext.h"
#include "viewer/MainMenu.h"
#include "viewer/ViewPanel.h"
#include "viewer/frmMain.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <optional>

namespace lumetra {

namespace {

// Joins the date commands to the main window in both directions. Keys and menu entries call into
// DateCommands, which reaches the list, the view panel and the progress text through the
// DateCommandsHost methods of the same object. After commands run from here that may change what
// can be undone, fActualizarMenu sets the menu entries again.
constexpr const char* kMnuDeshacer = "Deshacer última corrección";

// The key map and the menu connections hold a bare pointer to this object, so it must live as long
// as they can fire.
class Wiring : public DateCommandsWiring, public DateCommandsHost {
public:
    Wiring(frmMain& w, Platform& platform, CatalogueFile& datos, CommandTable& teclas)
        : m_w(w)
        , m_cmds(*this, platform, w.strRuta(),
              catalogueRewriteOf(datos, [&platform] { return platform.fAhora(); }))
    {
        // Runs before any key or menu entry is connected, so no command can start on an unfinished
        // correction. The host methods use only m_w, which is already bound here.
        m_cmds.fRecuperar();

        // E and W arrive through the window's key map.
        teclas.fBuscarFechaIncorrecta = [this] { m_cmds.fBuscarFechaIncorrecta(); };
        teclas.fModificarFecha = [this](int intShift) {
            m_cmds.fModificarFecha(intShift);
            fActualizarMenu();
        };

        QMenu* foto = w.menu().mnuFoto;
        foto->addSeparator();
        m_mnuDesplazar = foto->addAction(QStringLiteral("Desplazar fechas de los marcados..."));
        m_mnuDesplazar->setObjectName(QStringLiteral("mnuFotoDesplazarFechas"));
        // With the window as context object, the connection ends when the window is destroyed.
        QObject::connect(m_mnuDesplazar, &QAction::triggered, &w, [this] {
            m_cmds.fDesplazarFechas();
            fActualizarMenu();
        });

        QMenu* opciones = w.menu().mnuOpciones;
        opciones->addSeparator();
        m_mnuDeshacer = opciones->addAction(QString::fromUtf8(kMnuDeshacer));
        m_mnuDeshacer->setObjectName(QStringLiteral("mnuOpcionesDeshacerFechas"));
        QObject::connect(m_mnuDeshacer, &QAction::triggered, &w, [this] {
            m_cmds.fDeshacer();
            fActualizarMenu();
        });
        // The journal may change under the window (lumetra-cli corregir): looked at each time the menu opens.
        QObject::connect(opciones, &QMenu::aboutToShow, &w, [this] { fActualizarMenu(); });
        // Must come after both actions are created, because it dereferences them.
        fActualizarMenu();
    }

    // DateCommandsHost
    ListContext& list() override { return m_w.contexto(); }
    void showRow(qint64 row) override { m_w.contexto().showRow(row, m_w.fModoMiniaturas(), true); }
    void clearViewPanel() override
    {
        m_w.panel()->fVaciarVista();
        m_w.panel()->fOcultarMiniaturas();
    }
    void showProgress(const QString& text) override
    {
        QLineEdit* t = m_w.informacion().txtInfo1();
        t->setText(text);
        // Paints at once instead of waiting for the event loop, so the text appears even while a
        // command keeps the GUI thread busy.
        t->repaint();
    }
    // Differs from rebuildList only in the first argument of fCargarLista; both hand over the
    // path.
    void reloadList(const QString& path) override { m_w.fCargarLista(false, path); }
    void rebuildList(const QString& path) override { m_w.fCargarLista(true, path); }

    // DateCommandsWiring
    bool fNombresRecuperados() const override { return m_cmds.fNombresRecuperados(); }
    void fRenombrarNombres() override
    {
        m_cmds.fRenombrarNombres();
        fActualizarMenu();
    }
    bool rootWritable() const override { return m_w.bolEscritura(); }
    QWidget* window() override { return &m_w; }

private:
    // Undo needs a writable root and something to undo, while shifting needs only the writable
    // root. On a read-only root both entries are disabled, even if a correction could be undone.
    void fActualizarMenu()
    {
        m_mnuDeshacer->setEnabled(m_w.bolEscritura() && m_cmds.fPuedeDeshacer());
        m_mnuDesplazar->setEnabled(m_w.bolEscritura());
    }

    // Declared before m_cmds so that the window is bound by the time DateCommands receives *this
    // as its host.
    frmMain& m_w;
    DateCommands m_cmds;
    QAction* m_mnuDeshacer = nullptr;
    QAction* m_mnuDesplazar = nullptr;
};

} // namespace

// The caller owns the result and has to keep it while the window and key map are in use, since
// their callbacks point into it.
std::unique_ptr<DateCommandsWiring> installDateCommands(
    frmMain& window, Platform& platform, CatalogueFile& datos, CommandTable& teclas)
{
    return std::make_unique<Wiring>(window, platform, datos, teclas);
}

} // namespace lumetra
