// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's main window: frmMain's viewing side with the commands put on it. This is the one
// place that builds the commands (keys and toolbar, moves and filter, dates, files) and connects
// them to the window's parts; neither the viewer nor the commands know the other's whole.

#include "viewer/frmMain.h"

#include <memory>

namespace lumetra {

class DateCommandsWiring;
class FileCommands;
class NavigationCommands;

class MainWindow : public frmMain {
public:
    MainWindow(Platform& platform, const QStringList& pArgumentos, const QString& pstrCarpetaPrograma,
        QWidget* parent = nullptr);
    ~MainWindow() override;

    // Keys, toolbar, moves, selection and filter; the other commands' keys are in its table.
    NavigationCommands& navegacion() const { return *m_navegacion; }
    void fActualizarBaul() override;

protected:
    void installCommands() override;
    bool namesRecovered() const override;
    void mendNames() override;

private:
    Platform& m_platform;
    std::unique_ptr<NavigationCommands> m_navegacion;
    std::unique_ptr<DateCommandsWiring> m_fechas; // E, W, undo of the date correction
    FileCommands* m_fileCommands = nullptr; // the Baúl, Opciones and Ayuda commands, a child of the window
};

} // namespace lumetra
