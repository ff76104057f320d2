// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The toolbar after its ThumbNail button: the four step buttons, the EXIF button and "Teclas" with
// its drop-down of shortcut texts, separated into groups as the ten positions say.

#include <QVector>

class QAction;
class QObject;
class QToolBar;
class QToolButton;

namespace lumetra {

class KeyMap;

struct MainToolBar {
    // pBarra holds the ThumbNail button at position 1 already; the rest is appended. The buttons run
    // their keys while pContexto lives.
    MainToolBar(QToolBar* pBarra, KeyMap& teclas, QObject* pContexto);

    QVector<QAction*> botones; // positions 1 to 10, index 0 unused; separators included
    QToolButton* btnTeclas = nullptr;
};

} // namespace lumetra
