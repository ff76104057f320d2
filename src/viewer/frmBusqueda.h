// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The small modal scan window "Analizando...": shows the folder being read while a folder walk runs
// on a worker thread, shows the walk's error messages on the window's thread, and closes itself
// when the walk is over.

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QVariant>
#include <functional>

class QLabel;

namespace lumetra {

class Platform;

class frmBusqueda : public QDialog {
    Q_OBJECT
public:
    // What a walk may report while it runs. Both may be called from the worker thread; fError
    // returns once the user has acknowledged the message.
    struct Avisos {
        std::function<void(const QString& strCarpeta)> fCarpeta;
        std::function<void(const QString& strMensaje)> fError;
    };
    using Trabajo = std::function<bool(const Avisos&)>;

    frmBusqueda(Platform& platform, QWidget* propietario = nullptr);
    ~frmBusqueda() override;

    // Shows the window modally, runs the walk on a worker thread and returns its result once the
    // window has closed.
    bool fEjecutar(Trabajo trabajo);

    // The scan with all its parameters: returns when the window has closed, with the collected items
    // (when pcolDatos is given) and the walk's success flag.
    static bool fbolShow(Platform& platform, QWidget* propietario, const QString& pstrRuta, bool pbolArchivos,
        bool pbolSubCarpetas, bool pbolRutaCompleta, const QString& pstrFiltro, bool pbolTamanno,
        bool pbolFecha, bool pbolMensajes, const QString& pstrFile, QList<QVariant>* pcolDatos,
        const std::function<void()>& pRenombrar = {});

    QLabel* lblMsg() const { return m_lblMsg; }

    // The one message after a walk that left names out: their number and the first few paths.
    static constexpr qint64 kOmitidosMostrados = 5;
    static QString fTextoOmitidos(qint64 lngCuenta, const QList<QByteArray>& primeros);

protected:
    void showEvent(QShowEvent* ev) override;
    void closeEvent(QCloseEvent* ev) override;
    void reject() override;

private:
    void fArrancar();

    Platform& m_platform;
    QLabel* m_lblMsg;
    Trabajo m_trabajo;
    bool m_bolResultado = false;
    bool m_bolArrancado = false;
    bool m_bolTerminado = false;
};

} // namespace lumetra
