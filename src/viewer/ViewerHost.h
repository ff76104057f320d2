#pragma once
// What the viewing panel (thumbnail grid, full view, layout) needs of the main window. frmMain
// implements it; tests implement it with a small fake list.

#include <QString>

namespace lumetra {

class ViewerHost {
public:
    virtual ~ViewerHost() = default;

    // The catalogue list: rows numbered from 1; codes 0 path, 1 name, 2 date, 3 size, 4 folder.
    virtual QString fCelda(qint64 lngFila, int intCodigo) const = 0;
    virtual qint64 lngUltimaFila() const = 0; // row count - 1
    virtual qint64 lngActual() const = 0; // zero-based current row
    virtual int intFilaActual() const = 0; // one-based, written when fMostrarFila finishes
    virtual bool fMarcada(qint64 lngFila) const = 0; // one-based row ticked
    virtual void fMarcar(qint64 lngFila, bool bolMarca) = 0;

    virtual void fMostrarFila(qint64 lngPosicion, bool bolReconstruir, bool bolOcupado) = 0;
    virtual void fInvertirMarcas(qint64 a, qint64 b) = 0;
    virtual void fMensajeInfo(const QString& strTexto) = 0;
    virtual void fAvisoIncidencias() = 0;

    // Display mode: the pressed state of the toolbar button "ThumbNail".
    virtual bool fModoMiniaturas() const = 0;
    virtual void fPulsarMiniaturas(bool bolPulsado) = 0; // changes the state only, runs nothing

    virtual bool bolControlPulsado() const = 0;
    virtual bool bolIniciando() const = 0;
    virtual bool bolOcupado() const = 0; // inside the busy state
    // A move is running (held by fPaso and the advance moves).
    virtual bool& bolNavegando() = 0;

    virtual void fEscribirIni(const QString& strClave, const QString& strValor) = 0;
    virtual void fFocoLista() = 0; // keyboard focus back to lstFotos
};

} // namespace lumetra
