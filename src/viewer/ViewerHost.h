// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the viewing panel (thumbnail grid, full view, layout) needs of the main window. frmMain
// implements it; tests implement it with a small fake list.

#include "catalogue/CatalogueModel.h"

#include <QString>

namespace lumetra {

class ViewerHost {
public:
    virtual ~ViewerHost() = default;

    // The catalogue list: fCelda's rows are numbered from 1, every other row here is 0-based.
    virtual QString fCelda(qint64 lngFila, Cell celda) const = 0;
    virtual qint64 lngUltimaFila() const = 0; // row count - 1
    virtual qint64 lngActual() const = 0; // current row
    virtual int intFilaActual() const = 0; // one-based, written when fMostrarFila finishes
    virtual bool isTicked(qint64 lngFila) const = 0;
    virtual void setTicked(qint64 lngFila, bool bolMarca) = 0;

    virtual void fMostrarFila(qint64 lngPosicion, bool bolReconstruir, bool bolOcupado) = 0;
    virtual void fInvertirMarcas(qint64 a, qint64 b) = 0; // one-based rows
    virtual void fMensajeInfo(const QString& strTexto) = 0;
    virtual void fAvisoIncidencias() = 0;

    // Display mode: the pressed state of the toolbar button "ThumbNail".
    virtual bool fModoMiniaturas() const = 0;
    virtual void fPulsarMiniaturas(bool bolPulsado) = 0; // changes the state only, runs nothing

    virtual bool bolControlPulsado() const = 0;
    virtual bool bolIniciando() const = 0;
    virtual bool bolOcupado() const = 0; // inside the busy state
    // A move is running: held by a MoveGuard for the whole move (fPaso, the advance moves).
    virtual bool bolNavegando() const = 0;

    // The panel's two settings, ANCHO (list width, twips) and TAM_MINI (thumbnail size index).
    virtual void fEscribirAncho(int intAncho) = 0;
    virtual void fEscribirTamMini(int intTamMini) = 0;
    virtual void fFocoLista() = 0; // keyboard focus back to lstFotos

protected:
    friend class MoveGuard;
    virtual void fFijarNavegando(bool bolNavegando) = 0;
};

// One move at a time: the guard takes bolNavegando when no move is running (it is then true) and
// gives it back when it goes, whichever way the move ends.
class MoveGuard {
public:
    explicit MoveGuard(ViewerHost& host)
        : m_host(host)
        , m_bolTomado(!host.bolNavegando())
    {
        if (m_bolTomado)
            m_host.fFijarNavegando(true);
    }
    ~MoveGuard()
    {
        if (m_bolTomado)
            m_host.fFijarNavegando(false);
    }
    MoveGuard(const MoveGuard&) = delete;
    MoveGuard& operator=(const MoveGuard&) = delete;
    explicit operator bool() const { return m_bolTomado; }

private:
    ViewerHost& m_host;
    bool m_bolTomado;
};

} // namespace lumetra
