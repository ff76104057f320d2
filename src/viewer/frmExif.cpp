// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewer/frmExif.h"

#include "viewer/Twips.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScreen>

namespace lumetra {

frmExif::frmExif(QWidget* owner)
    : QDialog(owner,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowTitle(QStringLiteral("Información (EXIF)"));
    setFixedSize(lumetra::twips::toPixels(kAnchoTwips), lumetra::twips::toPixels(kAltoTwips));
    setSizeGripEnabled(false);
    if (owner)
        setWindowIcon(owner->window()->windowIcon());

    m_txtExif = new QPlainTextEdit(this);
    m_txtExif->setObjectName(QStringLiteral("txtExif"));
    m_txtExif->setGeometry(lumetra::twips::toPixels(kTextoIzquierdaTwips),
        lumetra::twips::toPixels(kTextoArribaTwips), lumetra::twips::toPixels(kTextoAnchoTwips),
        lumetra::twips::toPixels(kTextoAltoTwips));
    m_txtExif->setReadOnly(true);
    m_txtExif->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_txtExif->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_txtExif->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_txtExif->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The window sees every key before its text box.
    m_txtExif->installEventFilter(this);
}

void frmExif::fPonerTexto(const QString& strTexto)
{
    // The report ends its lines with CR LF. A lone CR or LF inside a value (most maker notes hold one)
    // would start a line of its own in the text box, and so would a Unicode line or paragraph
    // separator: each shows as a space, so that every tag stays on its line.
    QStringList lineas = strTexto.split(QLatin1String("\r\n"));
    for (QString& strLinea : lineas)
        for (QChar& c : strLinea)
            if (c == u'\r' || c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
                c = u' ';
    m_txtExif->setPlainText(lineas.join(u'\n'));
}

void frmExif::fShow(const QString& strTexto, QWidget* owner)
{
    if (!owner)
        owner = QApplication::activeWindow();
    frmExif frm(owner);
    frm.fPonerTexto(strTexto);
    frm.fCentrar(owner);
    frm.exec();
}

void frmExif::fCentrar(QWidget* owner)
{
    QRect rect;
    if (owner)
        rect = owner->window()->frameGeometry();
    else if (const QScreen* pantalla = QGuiApplication::primaryScreen())
        rect = pantalla->availableGeometry();
    if (rect.isValid())
        move(rect.center() - QPoint(width() / 2, height() / 2));
}

bool frmExif::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_txtExif && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmExif::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace lumetra
