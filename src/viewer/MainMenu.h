// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The menu bar of the main window, every entry by its name, built once in the order the user sees.

#include <QVector>

class QAction;
class QMenu;
class QMenuBar;

namespace lumetra {

// The entry that lists the photos of phones and the web too; the information panel names it.
inline constexpr const char* kTextoFormatos = "Incluir HEIC, JPEG, PNG y WEBP";

struct MainMenu {
    explicit MainMenu(QMenuBar* barra);

    QMenu* mnuFoto;
    QAction* mnuFotoMiniaturas;
    QAction* mnuFotoAjustar;
    QVector<QAction*> mnuFotoValor; // 400 % ... 12 %
    static constexpr int intValores[6] = {400, 200, 100, 50, 25, 12};
    QAction* mnuFotoPantallaCompleta; // F9
    QAction* mnuFotoPresentacion; // F8
    QVector<QAction*> mnuFotoRitmo; // the slideshow's pace: 2, 3, 5, 10 seconds

    QMenu* mnuBaul;
    QAction* mnuBaulAnadir;
    QAction* mnuBaulVaciar;
    QAction* mnuBaulAbrir;

    QMenu* mnuOpciones;
    QAction* mnuAbrirCarpetaContenedora;
    QAction* mnuOpcionesCopiar;
    QAction* mnuOpcionesTotal;
    QAction* mnuOpcionesActualizar;
    QAction* mnuOpcionesFiltrar;
    QAction* mnuOpcionesQuitarFiltro;
    QVector<QAction*> mnuOpcionesFotosVideos;
    QAction* mnuOpcionesFormatos; // HEIC, HEIF, JPEG, PNG and WebP photos listed too
    QVector<QAction*> mnuOpcionesThump;
    QVector<QAction*> mnuSeleccion;

    QMenu* mnuAyuda;
    QAction* mnuAyudaAyuda;
    QAction* mnuAyudaAcerca;

    QMenu* mnuAVance;

    // Ticks exactly entry i of a group of exclusive entries.
    static void fMarcar(const QVector<QAction*>& grupo, int i);
    // Index of the first ticked entry, or -1.
    static int fMarcada(const QVector<QAction*>& grupo);
    // Opens the bar's visible menu whose access key is the letter key pintTecla (Qt::Key_A ...), or,
    // for 0, the first visible menu. False when no menu has that key.
    static bool fAbrirConTecla(QMenuBar* barra, int pintTecla);
};

} // namespace lumetra
