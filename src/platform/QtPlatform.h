// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The real desktop behind the seam: Qt Widgets dialogs, the system locale and clock.

#include "platform/Platform.h"

class QWidget;

namespace lumetra {

class QtPlatform : public Platform {
public:
    // The window message boxes are centred on; null uses the active window.
    void fPropietario(QWidget* owner) { m_owner = owner; }

    MsgResult fMsgBox(const QString& strTexto, MsgIcon icon, MsgButtons buttons, MsgResult defaultButton,
        const QString& strTitulo) override;
    QString fInputBox(
        const QString& strPregunta, const QString& strTitulo, const QString& strDefecto) override;
    QString fElegirCarpeta(const QString& strTitulo) override;
    QString fElegirCarpetaDesde(const QString& strTitulo, const QString& strInicio) override;
    void fAbrir(const QString& strRuta) override;
    QString fFormatoFechaCorta() override;
    QChar fSeparadorMiles() override;
    QChar fSeparadorDecimal() override;
    QString fCarpetaTemporal() override;
    QDateTime fAhora() override;
    int fAnchoPantalla() override;
    QRect fAreaPantalla() override;
    bool fPuedeSituarVentana() override;
    bool fMostrarEnCarpeta(const QString& strArchivo) override;

private:
    QWidget* m_owner = nullptr;
};

} // namespace lumetra
