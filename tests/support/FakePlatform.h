// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A recorded desktop for tests: every call is logged as one line of text, and every question is
// answered from a script queued beforehand. A question with no scripted answer fails the test
// (it would block a real user) and gets the default answer.

#include "platform/Platform.h"

#include <QStringList>
#include <deque>
#include <functional>

namespace lumetra::test {

class FakePlatform : public Platform {
public:
    // Scripted answers, consumed in order by fMsgBox / fInputBox / fElegirCarpeta.
    void fResponder(MsgResult r) { m_respuestas.push_back(r); }
    void fResponderTexto(const QString& s) { m_textos.push_back(s); }

    // What was asked, one line per call, for example
    //   "MsgBox[Exclamation,Ok] Ruta no válida."
    //   "Abrir /tmp/x/"
    QStringList registro;
    int fMensajes() const; // how many message boxes were shown

    MsgResult fMsgBox(const QString& strTexto, MsgIcon icon, MsgButtons buttons, MsgResult defaultButton,
        const QString& strTitulo) override;
    QString fInputBox(
        const QString& strPregunta, const QString& strTitulo, const QString& strDefecto) override;
    QString fElegirCarpeta(const QString& strTitulo) override;
    // Recorded as "ElegirCarpeta TITLE [START]".
    QString fElegirCarpetaDesde(const QString& strTitulo, const QString& strInicio) override;
    void fAbrir(const QString& strRuta) override;

    QString fFormatoFechaCorta() override { return formatoFecha; }
    QChar fSeparadorMiles() override { return separadorMiles; }
    QChar fSeparadorDecimal() override { return separadorDecimal; }
    QString fCarpetaTemporal() override { return carpetaTemporal; }
    QDateTime fAhora() override { return ahora.isValid() ? ahora : QDateTime::currentDateTime(); }
    int fAnchoPantalla() override { return anchoPantalla; }
    QRect fAreaPantalla() override { return areaPantalla; }
    bool fPuedeSituarVentana() override { return bolSituable; }
    bool fMostrarEnCarpeta(const QString& strArchivo) override;

    QString formatoFecha = QStringLiteral("dd/MM/yyyy");
    QChar separadorMiles = QLatin1Char('.');
    QChar separadorDecimal = QLatin1Char(',');
    QString carpetaTemporal; // tests set it to a QTemporaryDir path with a trailing "/"
    QDateTime ahora; // invalid: the real clock
    int anchoPantalla = 1920;
    QRect areaPantalla; // empty: the window opens at its fixed size, as on a desktop with no screen
    bool bolSituable = true;
    bool bolGestorArchivos = true; // a file manager answers the "show in folder" request

    // Runs while a message box is "open", as the user's clicks elsewhere would while a real box
    // waits (the desktop keeps processing events then).
    std::function<void(const QString& strTexto)> alMostrarMensaje;

    // Message boxes with OK only need no script: they are answered Ok. Set this to false to make
    // every box need a scripted answer.
    bool bolAceptarAvisos = true;

private:
    std::deque<MsgResult> m_respuestas;
    std::deque<QString> m_textos;
};

QString fNombreIcono(MsgIcon icon);

} // namespace lumetra::test
