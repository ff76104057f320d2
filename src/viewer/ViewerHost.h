// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the viewing panel (thumbnail grid, full view, layout) needs of the main window besides the
// list it shares (ListContext). frmMain implements it; tests implement it with a small fake.

#include <QString>

namespace lumetra {

class ViewerHost {
public:
    virtual ~ViewerHost() = default;

    virtual int intFilaActual() const = 0; // one-based, written when fMostrarFila finishes

    virtual void fMostrarFila(qint64 lngPosicion, bool bolReconstruir, bool bolOcupado) = 0;
    virtual void fInvertirMarcas(qint64 a, qint64 b) = 0; // one-based rows
    virtual void fMensajeInfo(const QString& strTexto) = 0;
    virtual void fAvisoIncidencias() = 0;

    // Display mode: the pressed state of the toolbar button "ThumbNail".
    virtual bool fModoMiniaturas() const = 0;
    virtual void fPulsarMiniaturas(bool bolPulsado) = 0; // changes the state only, runs nothing

    virtual bool bolControlPulsado() const = 0;
    virtual bool bolIniciando() const = 0;

    // The panel's two settings, ANCHO (list width, twips) and TAM_MINI (thumbnail size index).
    virtual void fEscribirAncho(int intAncho) = 0;
    virtual void fEscribirTamMini(int intTamMini) = 0;
    virtual void fFocoLista() = 0; // keyboard focus back to lstFotos
};

} // namespace lumetra
