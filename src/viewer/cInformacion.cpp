/*
 * Fills three read-only boxes with a position or message, a detail text and a warning that stays
 * hidden until asked for. fMensajeInfo and fMostrar write to the same boxes, so the later call
 * replaces what the earlier one showed. fTextoPosicion and fTextoDetalle only build strings and
 * touch no box. An event filter on the boxes passes keyboard focus on to the widget given at
 * construction.
 */
#include "cInformacion.h"

#include <QDateTime>
#include <QEvent>
#include <QLineEdit>
#include <QTimer>

namespace lumetra {

namespace {
QLineEdit* fCaja(QWidget* padre, const char* nombre)
{
    auto* caja = new QLineEdit(padre);
    caja->setObjectName(QString::fromLatin1(nombre));
    caja->setReadOnly(true);
    caja->setFrame(false);
    caja->setContextMenuPolicy(Qt::NoContextMenu);
    return caja;
}
} // namespace

cInformacion::cInformacion(QWidget* padre, QWidget* foco)
    : QObject(padre)
    , m_foco(foco)
    , m_txtInfo1(fCaja(padre, "txtInfo1"))
    , m_txtInfo2(fCaja(padre, "txtInfo2"))
    , m_txtInfo3(fCaja(padre, "txtInfo3"))
{
    // Button-face background throughout; box 1 dark red bold centred, box 3 white on red.
    m_txtInfo1->setAlignment(Qt::AlignCenter);
    m_txtInfo1->setStyleSheet(QStringLiteral("QLineEdit { background: palette(button); color: #800000; "
                                             "font-weight: bold; }"));
    m_txtInfo2->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_txtInfo2->setStyleSheet(QStringLiteral("QLineEdit { background: palette(button); }"));
    m_txtInfo3->setAlignment(Qt::AlignCenter);
    m_txtInfo3->setText(QStringLiteral("CONFLICTO FECHAS"));
    m_txtInfo3->setStyleSheet(QStringLiteral("QLineEdit { background: #FF0000; color: #FFFFFF; }"));
    m_txtInfo3->setVisible(false);
    for (QLineEdit* caja : {m_txtInfo1, m_txtInfo2, m_txtInfo3})
        caja->installEventFilter(this);
}

bool cInformacion::eventFilter(QObject* obj, QEvent* ev)
{
    // The timer has m_foco as its context object, so the call is dropped if that widget is
    // destroyed first. The event still goes to the base class, so the box does hold the focus for
    // a moment.
    if (ev->type() == QEvent::FocusIn && m_foco && obj != m_foco) {
        // Handing the focus on from inside the focus change itself would confuse the widget that is
        // just taking it; do it as soon as the change has finished.
        QTimer::singleShot(0, m_foco, [f = m_foco] { f->setFocus(Qt::OtherFocusReason); });
    }
    return QObject::eventFilter(obj, ev);
}

void cInformacion::fMensajeInfo(const QString& strTexto)
{
    m_txtInfo1->setText(strTexto);
    m_txtInfo2->clear();
    m_txtInfo3->setVisible(false);
    fRepintar();
}

void cInformacion::fMostrar(const QString& strPosicion, const QString& strDetalle, bool bolConflicto)
{
    m_txtInfo1->setText(strPosicion);
    m_txtInfo2->setText(strDetalle);
    // setText leaves the cursor at the end, which would scroll a long text to its tail; position 0
    // keeps the start of the path in view.
    m_txtInfo2->setCursorPosition(0);
    m_txtInfo3->setVisible(bolConflicto);
}

// repaint() draws before it returns, unlike update(), so a message appears even if the caller then
// keeps this thread busy. fMostrar relies on ordinary paint events instead.
void cInformacion::fRepintar()
{
    m_txtInfo1->repaint();
    m_txtInfo2->repaint();
    if (m_txtInfo3->isVisible())
        m_txtInfo3->repaint();
}

QString cInformacion::fTextoPosicion(qint64 lngPosicion, qint64 lngTotal)
{
    return QString::number(lngPosicion) + QStringLiteral(" de ") + QString::number(lngTotal);
}

QString cInformacion::fTextoDetalle(const QString& strRuta, const QString& strFecha, const QString& strTamano)
{
    const QString blancos(6, QLatin1Char(' '));
    // Date and clock apart: a wall-clock time that falls in a daylight-saving gap is still shown.
    const QDate dia = QDate::fromString(strFecha.left(10), QStringLiteral("yyyy/MM/dd"));
    const QTime hora = QTime::fromString(strFecha.mid(11), QStringLiteral("HH:mm:ss"));
    // "2024/03/31 02:30:00" becomes "31/03/2024 02:30:00". The character at index 10 is skipped
    // unchecked, and text of another length or with an impossible date or time is shown as it
    // came.
    const QString strFechaVista = dia.isValid() && hora.isValid() && strFecha.size() == 19
        ? dia.toString(QStringLiteral("dd/MM/yyyy ")) + hora.toString(QStringLiteral("HH:mm:ss"))
        : strFecha;
    return strRuta + blancos + QStringLiteral("Fecha: ") + strFechaVista + blancos
        + QStringLiteral("Tamaño: ") + strTamano;
}

} // namespace lumetra
