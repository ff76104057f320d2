// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewer/MainMenu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace lumetra {

namespace {
// The constructor builds the whole menu bar through three small helpers that add an entry, a menu
// or a numbered group, and keeps the results in members for others to connect. Each object gets a
// name by which it can be found. Checkable groups are plain vectors without a QActionGroup, so the
// single mark is kept by calling fMarcar and read back with fMarcada. Entries start unmarked, and
// fAbrirConTecla opens a menu of a finished bar from a key code.
QAction* fEntrada(QMenu* menu, const char* nombre, const QString& texto)
{
    QAction* a = menu->addAction(texto);
    // Read as UTF-8 because a name can hold letters beyond ASCII, as "mnuBaulAñadir" does; a
    // lookup by name must spell it the same way.
    a->setObjectName(QString::fromUtf8(nombre));
    return a;
}

QMenu* fMenu(QMenuBar* barra, const char* nombre, const QString& texto)
{
    QMenu* m = barra->addMenu(texto);
    m->setObjectName(QString::fromUtf8(nombre));
    return m;
}

// The position in textos is the entry's identity: it is the index in the returned vector and the
// suffix of the object name, so the third pace is mnuFotoRitmo_2. Inserting or reordering texts
// shifts both.
QVector<QAction*> fGrupo(QMenu* menu, const char* nombre, const QStringList& textos, bool bolMarcable)
{
    QVector<QAction*> grupo;
    for (int i = 0; i < textos.size(); ++i) {
        QAction* a = fEntrada(menu, nombre, textos[i]);
        a->setObjectName(a->objectName() + QLatin1Char('_') + QString::number(i));
        a->setCheckable(bolMarcable);
        grupo.push_back(a);
    }
    return grupo;
}
} // namespace

MainMenu::MainMenu(QMenuBar* barra)
{
    // The menus of the bar have access keys (Alt with the underlined letter); their entries have none.
    mnuFoto = fMenu(barra, "mnuFoto", QStringLiteral("&Foto"));
    mnuFotoMiniaturas = fEntrada(mnuFoto, "mnuFotoMiniaturas", QStringLiteral("Miniaturas"));
    mnuFoto->addSeparator();
    mnuFotoAjustar = fEntrada(mnuFoto, "mnuFotoAjustar", QStringLiteral("Ajustar"));
    mnuFoto->addSeparator();
    // Not checkable: these zoom entries act as commands and show no current value.
    mnuFotoValor = fGrupo(mnuFoto, "mnuFotoValor",
        {QStringLiteral("400%"), QStringLiteral("200%"), QStringLiteral("100%"), QStringLiteral("50%"),
            QStringLiteral("25%"), QStringLiteral("12%")},
        false);
    mnuFoto->addSeparator();
    // The keys are the window's own (they work while the menu bar is hidden): the text only names them.
    mnuFotoPantallaCompleta
        = fEntrada(mnuFoto, "mnuFotoPantallaCompleta", QStringLiteral("Pantalla completa\tF9"));
    mnuFotoPresentacion = fEntrada(mnuFoto, "mnuFotoPresentacion", QStringLiteral("Presentación\tF8"));
    QMenu* ritmo = mnuFoto->addMenu(QStringLiteral("Ritmo de la presentación"));
    ritmo->setObjectName(QStringLiteral("mnuFotoRitmoMenu"));
    // Same order as FullScreenMode::intRitmos (2, 3, 5, 10), which is read by index: entry 2 says
    // 5 seconds and intRitmos[2] is 5. A change to one list needs the same change in the other.
    mnuFotoRitmo = fGrupo(ritmo, "mnuFotoRitmo",
        {QStringLiteral("2 segundos"), QStringLiteral("3 segundos"), QStringLiteral("5 segundos"),
            QStringLiteral("10 segundos")},
        true);

    mnuBaul = fMenu(barra, "mnuBaul", QStringLiteral("&Baúl (0)"));
    mnuBaulAnadir = fEntrada(mnuBaul, "mnuBaulAñadir", QStringLiteral("Añadir"));
    mnuBaulVaciar = fEntrada(mnuBaul, "mnuBaulVaciar", QStringLiteral("Vaciar"));
    mnuBaulAbrir = fEntrada(mnuBaul, "mnuBaulAbrir", QStringLiteral("Mostrar"));

    mnuOpciones = fMenu(barra, "mnuOpciones", QStringLiteral("&Opciones"));
    mnuAbrirCarpetaContenedora
        = fEntrada(mnuOpciones, "mnuAbrirCarpetaContenedora", QStringLiteral("Abrir carpeta contenedora"));
    mnuOpcionesCopiar = fEntrada(mnuOpciones, "mnuOpcionesCopiar", QStringLiteral("Copiar a ..."));
    mnuOpcionesTotal = fEntrada(mnuOpciones, "mnuOpcionesTotal", QStringLiteral("Mostrar Total"));
    mnuOpcionesActualizar
        = fEntrada(mnuOpciones, "mnuOpcionesActualizar", QStringLiteral("Actualizar lista de archivos"));
    // A real shortcut of the action, unlike F9 and F8 above, which are only written after the tab
    // in the text.
    mnuOpcionesActualizar->setShortcut(QKeySequence(Qt::Key_F5));
    mnuOpciones->addSeparator();
    mnuOpcionesFiltrar = fEntrada(mnuOpciones, "mnuOpcionesFiltrar", QStringLiteral("Filtrar"));
    mnuOpcionesQuitarFiltro
        = fEntrada(mnuOpciones, "mnuOpcionesQuitarFiltro", QStringLiteral("Quitar Filtro"));
    mnuOpciones->addSeparator();
    mnuOpcionesFotosVideos = fGrupo(mnuOpciones, "mnuOpcionesFotosVideos",
        {QStringLiteral("Mostrar solo Fotos"), QStringLiteral("Mostrar solo Vídeos"),
            QStringLiteral("Mostrar Fotos y Vídeos")},
        true);
    mnuOpcionesFormatos = fEntrada(mnuOpciones, "mnuOpcionesFormatos", QString::fromUtf8(kTextoFormatos));
    mnuOpcionesFormatos->setCheckable(true);
    mnuOpciones->addSeparator();
    mnuOpcionesThump = fGrupo(mnuOpciones, "mnuOpcionesThump",
        {QStringLiteral("Thumbnail Pequeño"), QStringLiteral("Thumbnail Medio"),
            QStringLiteral("Thumbnail Grande")},
        true);
    mnuOpciones->addSeparator();
    mnuSeleccion = fGrupo(mnuOpciones, "mnuSeleccion",
        {QStringLiteral("Seleccionar Todo"), QStringLiteral("Seleccionar Pantalla"),
            QStringLiteral("Deseleccionar Todo"), QStringLiteral("Invertir Selección")},
        false);

    mnuAyuda = fMenu(barra, "mnuAyuda", QStringLiteral("&Ayuda"));
    mnuAyudaAyuda = fEntrada(mnuAyuda, "mnuAyudaAyuda", QStringLiteral("Ayuda"));
    mnuAyudaAyuda->setShortcut(QKeySequence(Qt::Key_F1));
    mnuAyudaAcerca = fEntrada(mnuAyuda, "mnuAyudaAcerca", QStringLiteral("Acerca de ..."));

    // With no "&" in this title, fAbrirConTecla finds no letter for it.
    mnuAVance = fMenu(barra, "mnuAVance", QStringLiteral("[avance]"));
}

// Marks entry i and unmarks the others; -1 clears the group. Clicking a checkable action flips its
// own mark, so clicking the marked entry would leave none until this runs again. setChecked emits
// toggled but not triggered, so slots connected to triggered do not run from here.
void MainMenu::fMarcar(const QVector<QAction*>& grupo, int i)
{
    for (int k = 0; k < grupo.size(); ++k)
        grupo[k]->setChecked(k == i);
}

// Gives the first marked index, or -1 when none is marked, which includes a group that is not
// checkable.
int MainMenu::fMarcada(const QVector<QAction*>& grupo)
{
    for (int k = 0; k < grupo.size(); ++k) {
        if (grupo[k]->isChecked())
            return k;
    }
    return -1;
}

// pintTecla is a Qt key code, with 0 meaning the first usable menu. The result tells whether a
// menu was opened.
bool MainMenu::fAbrirConTecla(QMenuBar* barra, int pintTecla)
{
    for (QAction* a : barra->actions()) {
        // Skipped before the key is compared, so a hidden or disabled menu neither opens nor stops
        // the search for a later one.
        if (!a->menu() || !a->isVisible() || !a->isEnabled())
            continue;
        // mnemonic turns the letter after "&" into an Alt sequence: "&Foto" gives Alt+F, which
        // equals the one built from Qt::Key_F. A title without "&" gives an empty sequence and
        // matches no letter.
        if (pintTecla == 0
            || QKeySequence::mnemonic(a->text()) == QKeySequence(Qt::ALT | Qt::Key(pintTecla))) {
            barra->setActiveAction(a);
            return true;
        }
    }
    return false;
}

} // namespace lumetra
