// SPDX-License-Identifier: GPL-3.0-or-later
#include "InstallFileCommands.h"

#include "CatalogueModel.h"
#include "CatalogueView.h"
#include "FileCommands.h"
#include "InfoPanel.h"
#include "MainMenu.h"
#include "frmMain.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>

namespace lumetra {

namespace {

// The main window's list as the commands see it: 0-based rows.
class WindowRows : public QObject, public FileCommandHost {
public:
    explicit WindowRows(frmMain& w)
        : QObject(&w)
        , m_w(w)
    {
    }
    qint64 rowCount() const override { return m_w.lista().fFilas(); }
    QString rowPath(qint64 r) const override { return m_w.fCelda(r + 1, Cell::Path); }
    qint64 rowBytes(qint64 r) const override { return m_w.lista().fileSize(r); }
    bool isTicked(qint64 r) const override { return m_w.isTicked(r); }
    void setTicked(qint64 r, bool t) override { m_w.setTicked(r, t); }
    qint64 selectedRow() const override { return m_w.lstFotos()->lngSeleccionada(); }
    void showCurrentRow() override { m_w.fMostrarFila(m_w.lngActual(), false, true); }
    void setBusy(bool b) override { m_w.fOcupado(b); }
    void showNotice(const QString& s) override { m_w.informacion().fAviso(s); }
    void reloadList() override { m_w.fCargarLista(true, QString()); }

private:
    frmMain& m_w;
};

// A double click on a row opens its file. Watched on the list's viewport, since the list's own
// click handling (every press shows its row) keeps the view's doubleClicked signal from coming.
class DoubleClickOpener : public QObject {
public:
    DoubleClickOpener(QAbstractItemView* view, FileCommands* commands)
        : QObject(commands)
        , m_view(view)
        , m_commands(commands)
    {
        view->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* ev) override
    {
        if (watched != m_view->viewport() || ev->type() != QEvent::MouseButtonDblClick)
            return false;
        const auto* me = static_cast<QMouseEvent*>(ev);
        const QPoint p = me->position().toPoint();
        const QModelIndex idx = m_view->indexAt(p);
        if (me->button() != Qt::LeftButton || !idx.isValid() || onTickBox(idx, p))
            return false;
        // After the view has seen the click, so that the row under the pointer is the selected one.
        QMetaObject::invokeMethod(m_commands, &FileCommands::fAbrirArchivo, Qt::QueuedConnection);
        return false;
    }

private:
    bool onTickBox(const QModelIndex& idx, const QPoint& p) const
    {
        if (idx.column() != 0)
            return false;
        const QStyle* st = m_view->style();
        const int ancho = st->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, m_view)
            + 2 * st->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 2;
        return p.x() - m_view->visualRect(idx).left() < ancho;
    }

    QAbstractItemView* m_view;
    FileCommands* m_commands;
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
        // "Vacíar" follows the Baúl's count (fActualizarBaul).
        if (accion != m.mnuBaulVaciar)
            accion->setEnabled(true);
    }
    new DoubleClickOpener(ventana.lstFotos(), c);
    // The window's icon is the program's logo; its dialogs take it from there.
    ventana.setWindowIcon(QIcon(QStringLiteral(":/lumetra/icons/lumetra-256.png")));
    return c;
}

} // namespace lumetra
