// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The seam between Lumetra and the desktop: every question put to the user, every look at the
// system's locale, clock, temporary folder or screen, and every "open with the system" goes
// through here, so the rest of the program can be driven headlessly by a recorded fake.

#include <QDateTime>
#include <QRect>
#include <QString>

namespace lumetra {

enum class MsgIcon { None, Critical, Exclamation, Information, Question };
// OkRenombrar: "Aceptar" and "Renombrar ..." (a warning that offers to mend what it reports).
enum class MsgButtons { Ok, OkCancel, YesNo, OkRenombrar };
enum class MsgResult { Ok, Cancel, Yes, No, Renombrar };

class Platform {
public:
    virtual ~Platform() = default;

    // A modal message box. An empty title shows the program's title.
    virtual MsgResult fMsgBox(const QString& strTexto, MsgIcon icon, MsgButtons buttons = MsgButtons::Ok,
        MsgResult defaultButton = MsgResult::Ok, const QString& strTitulo = {})
        = 0;
    // The input box: the typed text, or an empty text when the user cancels.
    virtual QString fInputBox(const QString& strPregunta, const QString& strTitulo, const QString& strDefecto)
        = 0;
    // The folder browser: the chosen folder, or an empty text on cancel.
    virtual QString fElegirCarpeta(const QString& strTitulo) = 0;
    // The same, beginning at strInicio.
    virtual QString fElegirCarpetaDesde(const QString& strTitulo, const QString& strInicio)
    {
        (void)strInicio;
        return fElegirCarpeta(strTitulo);
    }
    // Opens a file, folder or address with the system's program for it; the result is not checked.
    virtual void fAbrir(const QString& strRuta) = 0;

    // The user's short-date pattern as the system reports it (for example "dd/MM/yyyy").
    virtual QString fFormatoFechaCorta() = 0;
    // Regional digit grouping and decimal separators, as "#,##0" and "#,##0.0" use them.
    virtual QChar fSeparadorMiles() = 0;
    virtual QChar fSeparadorDecimal() = 0;
    // The system temporary folder with a trailing "/"; empty when the system reports none.
    virtual QString fCarpetaTemporal() = 0;
    // The local clock.
    virtual QDateTime fAhora() = 0;
    // The primary screen's width in pixels.
    virtual int fAnchoPantalla() = 0;
    // The primary screen's area free of panels and docks, in pixels; empty when there is no screen
    // (a desktop that says nothing about its screen gets the window's fixed size).
    virtual QRect fAreaPantalla() { return {}; }
    // Whether the desktop lets a program place its own windows (X11 does, Wayland does not).
    virtual bool fPuedeSituarVentana() { return false; }
    // Asks the file manager to show the file's folder with the file selected; false when no file
    // manager took the request (the caller then opens the folder itself).
    virtual bool fMostrarEnCarpeta(const QString& strArchivo)
    {
        (void)strArchivo;
        return false;
    }
};

} // namespace lumetra
