// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/QtPlatform.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

namespace lumetra {

namespace {

// Answers the program's questions to the desktop with Qt's dialogs, locale, clock, screen and
// D-Bus. Dialogs translate the program's own button and icon values into Qt's and the answer back
// again, and a cancelled text or folder question comes back as an empty string. They share one
// optional owner window, m_owner. System queries read Qt afresh on each call and keep nothing,
// falling back to a fixed value where Qt may report none.
QMessageBox::StandardButton fBoton(MsgResult r)
{
    switch (r) {
    case MsgResult::Ok:
        return QMessageBox::Ok;
    case MsgResult::Cancel:
        return QMessageBox::Cancel;
    case MsgResult::Yes:
        return QMessageBox::Yes;
    case MsgResult::No:
        return QMessageBox::No;
    case MsgResult::Renombrar:
        break;
    }
    return QMessageBox::Ok;
}

} // namespace

MsgResult QtPlatform::fMsgBox(const QString& strTexto, MsgIcon icon, MsgButtons buttons,
    MsgResult defaultButton, const QString& strTitulo)
{
    // Without an owner set, the active window takes its place; that may be null too, which gives
    // the box no parent.
    QWidget* owner = m_owner ? m_owner : QApplication::activeWindow();
    QMessageBox box(owner);
    box.setWindowTitle(strTitulo.isEmpty() ? QApplication::applicationName() : strTitulo);
    box.setText(strTexto);
    switch (icon) {
    case MsgIcon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case MsgIcon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case MsgIcon::Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case MsgIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MsgIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    switch (buttons) {
    case MsgButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case MsgButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case MsgButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case MsgButtons::OkRenombrar:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    // The enum value has no standard Qt button, so this one is added by hand beside Ok and its
    // pointer kept to recognise the click.
    QPushButton* renombrar = buttons == MsgButtons::OkRenombrar
        ? box.addButton(QStringLiteral("Renombrar ..."), QMessageBox::ActionRole)
        : nullptr;
    // fBoton turns Renombrar into Ok, so the rename button cannot be made the default this way.
    box.setDefaultButton(fBoton(defaultButton));
    // A busy window shows the hourglass; the question needs the ordinary pointer.
    const bool bolCursor = QApplication::overrideCursor() != nullptr;
    // Override cursors form a stack: the arrow is pushed over the hourglass and popped after exec,
    // and bolCursor keeps the two calls paired.
    if (bolCursor)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int r = box.exec();
    if (bolCursor)
        QApplication::restoreOverrideCursor();
    // Must come before the switch: exec returns no standard button value for an added button, so
    // the default branch would report Ok.
    if (renombrar && box.clickedButton() == renombrar)
        return MsgResult::Renombrar;
    switch (r) {
    case QMessageBox::Cancel:
        return MsgResult::Cancel;
    case QMessageBox::Yes:
        return MsgResult::Yes;
    case QMessageBox::No:
        return MsgResult::No;
    // Ok lands here, as does any value not listed above; a yes/no question then counts as No, so
    // nothing is confirmed without a click on Yes.
    default:
        return buttons == MsgButtons::YesNo ? MsgResult::No : MsgResult::Ok;
    }
}

QString QtPlatform::fInputBox(const QString& strPregunta, const QString& strTitulo, const QString& strDefecto)
{
    QWidget* owner = m_owner ? m_owner : QApplication::activeWindow();
    bool ok = false;
    const QString s
        = QInputDialog::getText(owner, strTitulo.isEmpty() ? QApplication::applicationName() : strTitulo,
            strPregunta, QLineEdit::Normal, strDefecto, &ok);
    // An accepted empty text looks the same to a caller that tests for emptiness as a cancelled
    // box.
    return ok ? s : QString();
}

QString QtPlatform::fElegirCarpeta(const QString& strTitulo)
{
    return fElegirCarpetaDesde(strTitulo, QString());
}

QString QtPlatform::fElegirCarpetaDesde(const QString& strTitulo, const QString& strInicio)
{
    return QFileDialog::getExistingDirectory(m_owner, strTitulo, strInicio, QFileDialog::ShowDirsOnly);
}

void QtPlatform::fAbrir(const QString& strRuta)
{
    // Text without these marks is taken as a local path, so a "#" or "%" in a file name stays part
    // of the name instead of being read as URL syntax.
    if (strRuta.contains(QLatin1String("://")) || strRuta.startsWith(QLatin1String("mailto:")))
        QDesktopServices::openUrl(QUrl(strRuta));
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(strRuta));
}

QString QtPlatform::fFormatoFechaCorta()
{
    return QLocale::system().dateFormat(QLocale::ShortFormat);
}
QChar QtPlatform::fSeparadorMiles()
{
    const QString s = QLocale::system().groupSeparator();
    // Qt gives the separator as text, which may be empty; at(0) needs at least one character.
    return s.isEmpty() ? QLatin1Char(',') : s.at(0);
}
QChar QtPlatform::fSeparadorDecimal()
{
    const QString s = QLocale::system().decimalPoint();
    return s.isEmpty() ? QLatin1Char('.') : s.at(0);
}

QString QtPlatform::fCarpetaTemporal()
{
    QString s = QDir::tempPath();
    if (s.isEmpty())
        return {};
    if (!s.endsWith(QLatin1Char('/')))
        s += QLatin1Char('/');
    return s;
}

QDateTime QtPlatform::fAhora()
{
    return QDateTime::currentDateTime();
}

int QtPlatform::fAnchoPantalla()
{
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().width() : 1920;
}

QRect QtPlatform::fAreaPantalla()
{
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect();
}

bool QtPlatform::fPuedeSituarVentana()
{
    // Tests the prefix, so variants such as "wayland-egl" count as Wayland as well.
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

bool QtPlatform::fMostrarEnCarpeta(const QString& strArchivo)
{
    // The freedesktop.org file manager interface, which the common file managers implement.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage llamada = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("ShowItems"));
    llamada << QStringList {QUrl::fromLocalFile(strArchivo).toString(QUrl::FullyEncoded)} << QString();
    // A bounded wait: with no file manager registered the bus answers at once with an error, and a
    // file manager that hangs must not hang the window with it.
    const QDBusMessage respuesta = bus.call(llamada, QDBus::Block, 5000);
    // An error message, including the one Qt makes when the 5000 ms run out, is not a reply and
    // gives false.
    return respuesta.type() == QDBusMessage::ReplyMessage;
}

} // namespace lumetra
