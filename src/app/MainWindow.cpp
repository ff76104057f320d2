// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainWindow.h"

#include "app/DateCommandsWiring.h"
#include "app/InstallFileCommands.h"
#include "app/MainWindowNavigation.h"
#include "commands/FileCommands.h"
#include "commands/KeyMap.h"
#include "commands/NavigationCommands.h"
#include "viewer/FullScreenMode.h"
#include "viewer/MainMenu.h"

#include <QMenuBar>

namespace lumetra {

// Joins the viewing window to its commands. The base window is built first and then handed to
// installNavigation, whose object supplies the key table; installCommands later fills that table
// with calls into the file commands, the menu bar and the full-screen mode. The overrides after it
// pass the window's requests on to the date and file commands.
MainWindow::MainWindow(
    Platform& platform, const QStringList& pArgumentos, const QString& pstrCarpetaPrograma, QWidget* parent)
    : frmMain(platform, pArgumentos, pstrCarpetaPrograma, parent)
    , m_platform(platform)
    , m_navegacion(installNavigation(*this, platform))
{
}

// Defined here because the header only forward-declares the types its unique_ptr members delete.
MainWindow::~MainWindow() = default;

void MainWindow::installCommands()
{
    CommandTable& teclas = m_navegacion->comandos();
    m_fechas = installDateCommands(*this, m_platform, datos(), teclas);
    m_fileCommands = installFileCommands(*this, m_platform);
    // The file commands' keys: A, B and C run their menu commands.
    teclas.mnuBaulAnadir = [this] { m_fileCommands->fAnadir(); };
    teclas.mnuBaulAbrir = [this] { m_fileCommands->fMostrarBaul(); };
    teclas.mnuAbrirCarpetaContenedora = [this] { m_fileCommands->fAbrirCarpeta(); };
    teclas.fAbrirMenu = [this](int intTecla) { return MainMenu::fAbrirConTecla(menuBar(), intTecla); };
    teclas.fAbrirBarraMenus = [this] { MainMenu::fAbrirConTecla(menuBar(), 0); };
    FullScreenMode* pantalla = pantallaCompleta();
    teclas.fPantallaCompleta = [pantalla] { pantalla->fPantallaCompleta(); };
    teclas.fPresentacion = [pantalla] { pantalla->fPresentacion(); };
    // Unlike the two entries above, this one returns the call's result to the table's caller.
    teclas.fSalirPantallaCompleta = [pantalla] { return pantalla->fSalir(); };
}

bool MainWindow::namesRecovered() const
{
    // False until installCommands has set m_fechas, so asking early is allowed.
    return m_fechas && m_fechas->fNombresRecuperados();
}

void MainWindow::mendNames()
{
    if (m_fechas)
        m_fechas->fRenombrarNombres();
}

void MainWindow::fActualizarBaul()
{
    // Null until installCommands has built the file commands; before that the call does nothing.
    if (m_fileCommands)
        m_fileCommands->fActualizarBaul();
}

} // namespace lumetra
