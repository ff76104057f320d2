// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/InstallFileCommands.h"

#include "catalogue/CatalogueModel.h"
#include "commands/FileCommands.h"
#include "viewer/CatalogueView.h"
#include "viewer/InfoPanel.h"
#include "viewer/ListContext.h"
#include "viewer/MainMenu.h"
#include "viewer/frmMain.h"

#include <QAction>
#include <QMenu>

namespace lumetra {

namespace {

// The main window as the file commands see it.
class WindowRows : public QObject, public FileCommandHost {
public:
    explicit WindowRows(frmMain& w)
        : QObject(&w)
        , m_w(w)
    {
    }
    ListContext& list() override { return m_w.contexto(); }
    void showNotice(const QString& s) override { m_w.informacion().fAviso(s); }
    void reloadList() override { m_w.fCargarLista(true, QString()); }

private:
    frmMain& m_w;
};

} // namespace

FileCommands* installFileCommands(frmMain& ventana, Platform& platform)
{
    MainMenu& m = ventana.menu();
    auto* filas = new WindowRows(ventana);
    FileCommands::Setup s;
    s.strRutaBaul = ventana.strRutaBaul();
    // The help page is written beside the root's other files (the cache, for a read-only tree).
    s.strRuta = ventana.archivos().folder;
    s.bolEscritura = ventana.archivos().filesWritable;
    s.mnuBaul = m.mnuBaul;
    s.mnuBaulVaciar = m.mnuBaulVaciar;
    s.owner = &ventana;
    auto* c = new FileCommands(platform, *filas, s, &ventana);
    c->setObjectName(QStringLiteral("fileCommands"));

    const std::pair<QAction*, void (FileCommands::*)()> entradas[] = {
        {m.mnuBaulAnadir, &FileCommands::fAnadir},
        {m.mnuBaulVaciar, &FileCommands::fVaciar},
        {m.mnuBaulAbrir, &FileCommands::fMostrarBaul},
        {m.mnuAbrirCarpetaContenedora, &FileCommands::fAbrirCarpeta},
        {m.mnuOpcionesCopiar, &FileCommands::fCopiarA},
        {m.mnuOpcionesTotal, &FileCommands::fMostrarTotal},
        {m.mnuOpcionesActualizar, &FileCommands::fActualizar},
        {m.mnuAyudaAyuda, &FileCommands::fGenerarAyuda},
        {m.mnuAyudaAcerca, &FileCommands::fAcercaDe},
    };
    for (const auto& [accion, orden] : entradas) {
        QObject::connect(accion, &QAction::triggered, c, orden);
        // "Vaciar" follows the Baúl's count (fActualizarBaul).
        if (accion != m.mnuBaulVaciar)
            accion->setEnabled(true);
    }
    // Queued: the file opened is the row selected once the view has handled the whole click.
    QObject::connect(ventana.lstFotos(), &CatalogueView::fFilaDobleClic, c, &FileCommands::fAbrirArchivo,
        Qt::QueuedConnection);
    // The window's icon is the program's logo; its dialogs take it from there.
    ventana.setWindowIcon(QIcon(QStringLiteral(":/lumetra/icons/lumetra-256.png")));
    return c;
}

} // namespace lumetra
