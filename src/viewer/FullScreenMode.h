// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Full screen and the slideshow: the full view alone on the screen, and, in the slideshow, the
// listed photos one after another in date order at the pace chosen in the "Foto" menu. Both are a
// mode around the full view: the keys keep working, and leaving gives back the window as it was.

#include <QObject>
#include <QPalette>
#include <QTimer>
#include <QVector>
#include <functional>
#include <optional>

class QAction;
class QMainWindow;
class QString;

namespace lumetra {

class IniFile;
class ListContext;
class ViewPanel;
class ViewerHost;

// The row the slideshow shows after plngActual: the next photo in date order, ties kept in list order;
// none after the last one. pFecha gives a row's date text in the catalogue's sortable form.
std::optional<qint64> fSiguienteFoto(qint64 plngFilas, qint64 plngActual,
    const std::function<QString(qint64)>& pFecha, const std::function<bool(qint64)>& pEsFoto);

class FullScreenMode : public QObject {
    Q_OBJECT
public:
    // The seconds of the pace entries, in their order.
    static constexpr int intRitmos[4] = {2, 3, 5, 10};

    FullScreenMode(QMainWindow& ventana, ViewerHost& host, ListContext& lista, ViewPanel& panel, IniFile* ini,
        const QVector<QAction*>& ritmos, QObject* parent = nullptr);

    void fPantallaCompleta(); // F9: in or out of full screen
    void fPresentacion(); // F8: start or stop the slideshow
    // Esc: leaves full screen or the slideshow; false when neither was on.
    bool fSalir();

    bool bolActiva() const { return m_active; }
    bool bolPresentacion() const { return m_timer.isActive(); }
    int intSegundos() const { return m_seconds; }
    // One step of the slideshow, as its timer runs it.
    void fAvanzar();

private:
    void enter();
    void choosePace(int i);
    void setBlackBackground(bool bolNegro);

    QMainWindow& m_window;
    ViewerHost& m_host;
    ListContext& m_lista;
    ViewPanel& m_panel;
    IniFile* m_ini;
    QVector<QAction*> m_paceActions;
    QTimer m_timer;
    int m_seconds = 5;
    bool m_active = false;
    bool m_wasThumbnails = false; // the window was in thumbnail mode before
    Qt::WindowStates m_previousState;
    QPalette m_framePalette;
};

} // namespace lumetra
