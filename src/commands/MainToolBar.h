#pragma once
// The toolbar after its ThumbNail button: the four step buttons, the EXIF button and "Teclas" with
// its drop-down of shortcut texts, separated into groups as the ten positions say.

#include <QVector>

class QAction;
class QToolBar;
class QToolButton;

namespace lumetra {

class KeyMap;

struct MainToolBar {
    // pBarra holds the ThumbNail button at position 1 already; the rest is appended.
    MainToolBar(QToolBar* pBarra, KeyMap& teclas);

    QVector<QAction*> botones; // positions 1 to 10, index 0 unused; separators included
    QToolButton* btnTeclas = nullptr;
};

} // namespace lumetra
