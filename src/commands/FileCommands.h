// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The commands of the "Baúl" and "Opciones" menus that act on the user's files, the help page and the
// About window. The file work itself is the core's (ExchangeFolder, safeCopy, writeHelpPage); this
// class takes the rows from the main window, asks and tells the user through the platform, and keeps
// the Baúl menu's caption.

#include "catalogue/ExchangeFolder.h"

#include <QObject>
#include <QString>
#include <vector>

class QAction;
class QMenu;
class QWidget;

namespace lumetra {

class ListContext;
class Platform;

// What the commands need of the main window besides its list (ListContext, rows 0-based).
class FileCommandHost {
public:
    virtual ~FileCommandHost() = default;
    virtual ListContext& list() = 0;
    // A short line in the information panel saying what a command did.
    virtual void showNotice(const QString& text) = 0;
    // Rebuilds the catalogue data file and reloads the list.
    virtual void reloadList() = 0;
};

class FileCommands : public QObject {
    Q_OBJECT
public:
    struct Setup {
        QString strRutaBaul; // ends with "/"
        QString strRuta; // the root folder, ends with "/"
        bool bolEscritura = false;
        QMenu* mnuBaul = nullptr;
        QAction* mnuBaulVaciar = nullptr;
        QWidget* owner = nullptr; // the About window's owner
    };

    FileCommands(Platform& platform, FileCommandHost& host, const Setup& setup, QObject* parent = nullptr);

    const ExchangeFolder& baul() const { return m_baul; }

    void fActualizarBaul();
    void fAnadir();
    void fVaciar();
    void fMostrarBaul();
    void fAbrirCarpeta();
    void fCopiarA();
    void fMostrarTotal();
    void fActualizar();
    void fAbrirArchivo();
    void fGenerarAyuda();
    void fAcercaDe();

private:
    // False (after telling the user) when the Baúl is not a folder the program may use.
    bool fBaulUsable();
    // The ticked rows, after ticking the selected row when none is.
    std::vector<qint64> fFilasMarcadas();

    Platform& m_platform;
    FileCommandHost& m_host;
    ListContext& m_list;
    ExchangeFolder m_baul;
    Setup m_setup;
};

// The program's texts.
inline constexpr const char* kMsgBaulNoUsable = "No se puede usar el Baúl: ";
inline constexpr const char* kMsgVaciarBaul = "¿Quieres vaciar el Baúl?";
inline constexpr const char* kMsgActualizar = "¿Actualizar lista de archivos?";
inline constexpr const char* kTituloCopiar = "Selecciona carpeta de destino:";
inline constexpr const char* kTituloTotales = "Totales";

} // namespace lumetra
