// SPDX-License-Identifier: GPL-3.0-or-later
#include "InfoPanel.h"

#include <QDateTime>
#include <QEvent>
#include <QFontMetrics>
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

InfoPanel::InfoPanel(QWidget* padre, QWidget* foco)
    : QObject(padre)
    , m_foco(foco)
    , m_txtInfo1(fCaja(padre, "txtInfo1"))
    , m_txtInfo2(fCaja(padre, "txtInfo2"))
    , m_txtInfo3(fCaja(padre, "txtInfo3"))
    , m_padre(padre)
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
    if (padre)
        padre->installEventFilter(this);
}

bool InfoPanel::eventFilter(QObject* obj, QEvent* ev)
{
    // What is seen of box 2 changes with the window's width, box 2's place and the notice.
    const QEvent::Type t = ev->type();
    if ((obj == m_padre && t == QEvent::Resize)
        || ((obj == m_txtInfo2 || obj == m_txtInfo3)
            && (t == QEvent::Move || t == QEvent::Resize || t == QEvent::Show || t == QEvent::Hide)))
        fAjustarDetalle();
    if (obj == m_padre)
        return QObject::eventFilter(obj, ev);
    if (ev->type() == QEvent::FocusIn && m_foco && obj != m_foco) {
        // Handing the focus on from inside the focus change itself would confuse the widget that is
        // just taking it; do it as soon as the change has finished.
        QTimer::singleShot(0, m_foco, [f = m_foco] { f->setFocus(Qt::OtherFocusReason); });
    }
    return QObject::eventFilter(obj, ev);
}

void InfoPanel::fMensajeInfo(const QString& strTexto)
{
    m_txtInfo1->setText(strTexto);
    m_strRuta.clear();
    m_strResto.clear();
    m_txtInfo2->clear();
    m_txtInfo2->setToolTip(QString());
    m_txtInfo3->setVisible(false);
    fRepintar();
}

void InfoPanel::fMostrar(const QString& strPosicion, const QString& strRuta, const QString& strFecha,
    const QString& strTamano, bool bolConflicto)
{
    m_txtInfo1->setText(strPosicion);
    m_txtInfo3->setVisible(bolConflicto);
    if (!m_strAviso.isEmpty() && strRuta == m_strAvisoRuta) {
        m_strRuta.clear();
        m_strResto = m_strAviso;
    } else {
        m_strAviso.clear();
        m_strRuta = strRuta;
        m_strResto = fTextoFechaTamano(strFecha, strTamano);
    }
    fAjustarDetalle();
}

void InfoPanel::fAviso(const QString& strTexto)
{
    m_strAviso = strTexto;
    m_strAvisoRuta = m_strRuta;
    m_strRuta.clear();
    m_strResto = strTexto;
    fAjustarDetalle();
}

void InfoPanel::fAjustarDetalle()
{
    if (m_strRuta.isEmpty() && m_strResto.isEmpty())
        return;
    const int intDerecha = m_txtInfo3->isVisibleTo(m_padre) ? m_txtInfo3->x() : m_padre->width();
    const QMargins m = m_txtInfo2->textMargins() + m_txtInfo2->contentsMargins();
    // The box's own inner margin and the cursor take a few pixels more.
    const int intVisto = intDerecha - m_txtInfo2->x() - m.left() - m.right() - 6;
    const QFontMetrics fm = m_txtInfo2->fontMetrics();
    const QString strEntera = m_strRuta + m_strResto;
    QString strTexto = strEntera;
    if (fm.horizontalAdvance(strEntera) > intVisto)
        strTexto = fm.elidedText(
                       m_strRuta, Qt::ElideMiddle, std::max(0, intVisto - fm.horizontalAdvance(m_strResto)))
            + m_strResto;
    m_txtInfo2->setToolTip(strTexto == strEntera ? QString() : strEntera);
    if (m_txtInfo2->text() != strTexto) {
        m_txtInfo2->setText(strTexto);
        m_txtInfo2->setCursorPosition(0);
    }
}

void InfoPanel::fRepintar()
{
    m_txtInfo1->repaint();
    m_txtInfo2->repaint();
    if (m_txtInfo3->isVisible())
        m_txtInfo3->repaint();
}

QString InfoPanel::fTextoPosicion(qint64 lngFila, qint64 lngTotal)
{
    return QString::number(lngFila + 1) + QStringLiteral(" de ") + QString::number(lngTotal);
}

QString InfoPanel::fTextoFechaTamano(const QString& strFecha, const QString& strTamano)
{
    const QString blancos(6, QLatin1Char(' '));
    // Date and clock apart: a wall-clock time that falls in a daylight-saving gap is still shown.
    const QDate dia = QDate::fromString(strFecha.left(10), QStringLiteral("yyyy/MM/dd"));
    const QTime hora = QTime::fromString(strFecha.mid(11), QStringLiteral("HH:mm:ss"));
    const QString strFechaVista = dia.isValid() && hora.isValid() && strFecha.size() == 19
        ? dia.toString(QStringLiteral("dd/MM/yyyy ")) + hora.toString(QStringLiteral("HH:mm:ss"))
        : strFecha;
    return blancos + QStringLiteral("Fecha: ") + strFechaVista + blancos + QStringLiteral("Tamaño: ")
        + strTamano;
}

} // namespace lumetra
