// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/MainToolBar.h"

#include "commands/KeyMap.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

// The pictures live in a static library: its resources are registered by hand.
static void fIniciarImagenes()
{
    // The macro must be used outside any namespace, which is why this function stands before
    // lumetra opens.
    Q_INIT_RESOURCE(lumetra);
}

namespace lumetra {

MainToolBar::MainToolBar(QToolBar* pBarra, KeyMap& teclas, QObject* pContexto)
{
    // Must come before the first icon is loaded, or the ":/lumetra/" paths may not be found.
    fIniciarImagenes();
    // One more than the ten positions, so that a position is its own index; entry 0 stays null.
    botones.resize(11);
    // Ten positions must fit over the list's width.
    pBarra->setIconSize(QSize(16, 16));
    // The action already on the bar becomes position 1. On an empty bar that entry is null, and
    // readers of botones must allow for it.
    const QList<QAction*> presentes = pBarra->actions();
    botones[1] = presentes.isEmpty() ? nullptr : presentes.first();
    if (botones[1])
        botones[1]->setIcon(QIcon(QStringLiteral(":/lumetra/btnThumbNail.png")));

    struct Boton {
        int intIndice;
        const char* strNombre;
        const char* strImagen;
    };
    // The go-to-first and go-to-last buttons are red, the previous and next ones blue.
    static constexpr Boton kBotones[] = {
        {3, "Primera", "btnPrimera.png"},
        {4, "Anterior", "btnAnterior.png"},
        {5, "Siguiente", "btnSiguiente.png"},
        {6, "Última", "btnUltima.png"},
        {8, "Información EXIF", "btnExif.png"},
    };
    // The next position to fill. Gaps in the table become separators: before 3 one goes in at 2,
    // positions 3 to 6 follow without a gap, and before 8 one goes in at 7. The table must
    // therefore stay in rising order.
    int intSiguiente = 2;
    for (const Boton& b : kBotones) {
        for (; intSiguiente < b.intIndice; ++intSiguiente)
            botones[intSiguiente] = pBarra->addSeparator();
        QAction* a = pBarra->addAction(
            QIcon(QStringLiteral(":/lumetra/") + QLatin1String(b.strImagen)), QString::fromUtf8(b.strNombre));
        a->setObjectName(QString::fromUtf8(b.strNombre));
        a->setToolTip(QString::fromUtf8(b.strNombre));
        // Copied for the lambda, which outlives this loop; teclas is held by reference and must
        // live as long as pContexto.
        const int intIndice = b.intIndice;
        QObject::connect(
            a, &QAction::triggered, pContexto, [&teclas, intIndice] { teclas.fBoton(intIndice); });
        botones[b.intIndice] = a;
        intSiguiente = b.intIndice + 1;
    }
    botones[9] = pBarra->addSeparator();

    // The shortcut list is a reminder: its entries run nothing.
    auto* menu = new QMenu(pBarra);
    menu->setObjectName(QStringLiteral("mnuTeclas"));
    for (const QString& t : fTextosTeclas())
        menu->addAction(t);
    btnTeclas = new QToolButton(pBarra);
    btnTeclas->setObjectName(QStringLiteral("Teclas"));
    btnTeclas->setText(QStringLiteral("Teclas"));
    btnTeclas->setIcon(QIcon(QStringLiteral(":/lumetra/btnTeclas.png")));
    btnTeclas->setToolTip(QStringLiteral("Teclas de acceso rápido."));
    btnTeclas->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // setMenu does not take ownership; the menu belongs to the bar, its parent.
    btnTeclas->setMenu(menu);
    // A press opens the list at once, as the button has no action of its own.
    btnTeclas->setPopupMode(QToolButton::InstantPopup);
    botones[10] = pBarra->addWidget(btnTeclas);
}

} // namespace lumetra
