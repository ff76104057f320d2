// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewer/InfoPanel.h"

#include "catalogue/LocalTime.h"

#include <QApplication>
#include <QColor>
#include <QDateTime>
#include <QEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <cmath>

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
    , m_focus(foco)
    , m_txtInfo1(fCaja(padre, "txtInfo1"))
    , m_txtInfo2(fCaja(padre, "txtInfo2"))
    , m_txtInfo3(fCaja(padre, "txtInfo3"))
    , m_parent(padre)
{
    // Button-face background throughout; box 1 dark red bold centred, box 3 white on red.
    m_txtInfo1->setAlignment(Qt::AlignCenter);
    colourPosition();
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
    if (obj == m_parent && (t == QEvent::PaletteChange || t == QEvent::ApplicationPaletteChange))
        colourPosition();
    if ((obj == m_parent && t == QEvent::Resize)
        || ((obj == m_txtInfo2 || obj == m_txtInfo3)
            && (t == QEvent::Move || t == QEvent::Resize || t == QEvent::Show || t == QEvent::Hide)))
        fitDetail();
    if (obj == m_parent)
        return QObject::eventFilter(obj, ev);
    if (ev->type() == QEvent::FocusIn && m_focus && obj != m_focus) {
        // Handing the focus on from inside the focus change itself would confuse the widget that is
        // just taking it; do it as soon as the change has finished.
        QTimer::singleShot(0, m_focus, [f = m_focus] { f->setFocus(Qt::OtherFocusReason); });
    }
    return QObject::eventFilter(obj, ev);
}

void InfoPanel::colourPosition()
{
    const QColor fondo = (m_parent ? m_parent->palette() : QApplication::palette()).color(QPalette::Button);
    const QString strHoja
        = QStringLiteral("QLineEdit { background: palette(button); color: %1; font-weight: bold; }")
              .arg(fRojoPosicion(fondo).name());
    if (m_txtInfo1->styleSheet() != strHoja)
        m_txtInfo1->setStyleSheet(strHoja);
}

double InfoPanel::fContraste(const QColor& a, const QColor& b)
{
    const auto luminancia = [](const QColor& c) {
        const auto canal
            = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * canal(c.redF()) + 0.7152 * canal(c.greenF()) + 0.0722 * canal(c.blueF());
    };
    const double la = luminancia(a), lb = luminancia(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor InfoPanel::fRojoPosicion(const QColor& fondo)
{
    constexpr double kMinimo = 4.5;
    const QColor rojoOscuro(0x80, 0x00, 0x00);
    if (fContraste(rojoOscuro, fondo) >= kMinimo)
        return rojoOscuro;
    // Along the reds, from the dark one towards white or black, whichever side the background
    // leaves more room on; the first that reads.
    const bool bolAclarar = fContraste(Qt::white, fondo) >= fContraste(Qt::black, fondo);
    for (int l = 64; l >= 0 && l <= 255; l += bolAclarar ? 4 : -4) {
        const QColor c = QColor::fromHsl(0, 255, l);
        if (fContraste(c, fondo) >= kMinimo)
            return c;
    }
    return bolAclarar ? QColor(Qt::white) : QColor(Qt::black);
}

void InfoPanel::fMensajeInfo(const QString& strTexto)
{
    m_txtInfo1->setText(strTexto);
    m_path.clear();
    m_rest.clear();
    m_txtInfo2->clear();
    m_txtInfo2->setToolTip(QString());
    m_txtInfo3->setVisible(false);
    repaintNow();
}

void InfoPanel::fMostrar(const QString& strPosicion, const QString& strRuta, const QString& strFecha,
    const QString& strTamano, bool bolConflicto)
{
    m_txtInfo1->setText(strPosicion);
    m_txtInfo3->setVisible(bolConflicto);
    if (!m_notice.isEmpty() && strRuta == m_noticePath) {
        m_path.clear();
        m_rest = m_notice;
    } else {
        m_notice.clear();
        m_path = strRuta;
        m_rest = fTextoFechaTamano(strFecha, strTamano);
    }
    fitDetail();
}

void InfoPanel::fAviso(const QString& strTexto)
{
    m_notice = strTexto;
    m_noticePath = m_path;
    m_path.clear();
    m_rest = strTexto;
    fitDetail();
}

const QString InfoPanel::kNombreLargo = QStringLiteral("\u2026/IMG_20080322_171500_HDR.JPG");

QString InfoPanel::fRutaAbreviada(const QString& strRuta, const QFontMetrics& fm, int intAncho)
{
    if (fm.horizontalAdvance(strRuta) <= intAncho)
        return strRuta;
    const qsizetype intBarra = strRuta.lastIndexOf(QLatin1Char('/'));
    const QString strNombre = strRuta.mid(intBarra + 1);
    const int intNombre = fm.horizontalAdvance(strNombre);
    if (intBarra >= 0 && intNombre < intAncho) {
        // Qt elides to nothing, or to the ellipsis alone, when little room is left: the folders
        // then show as the ellipsis and the "/" before the name.
        const QString strCarpetas
            = fm.elidedText(strRuta.left(intBarra + 1), Qt::ElideMiddle, intAncho - intNombre);
        if (strCarpetas.size() > 1 && strCarpetas.endsWith(QLatin1Char('/')))
            return strCarpetas + strNombre;
        const QString strCorto = QStringLiteral("\u2026/") + strNombre;
        if (fm.horizontalAdvance(strCorto) <= intAncho)
            return strCorto;
    }
    return fm.elidedText(strNombre, Qt::ElideMiddle, intAncho);
}

void InfoPanel::fitDetail()
{
    if (m_path.isEmpty() && m_rest.isEmpty())
        return;
    // The notice covers box 2 only when both are on the same row.
    const QRect r2 = m_txtInfo2->geometry(), r3 = m_txtInfo3->geometry();
    const bool bolTapa
        = m_txtInfo3->isVisibleTo(m_parent) && r3.top() < r2.bottom() && r2.top() < r3.bottom();
    const int intDerecha = bolTapa ? m_txtInfo3->x() : m_parent->width();
    const QMargins m = m_txtInfo2->textMargins() + m_txtInfo2->contentsMargins();
    // The box's own inner margin and the cursor take a few pixels more.
    const int intVisto = intDerecha - m_txtInfo2->x() - m.left() - m.right() - 6;
    const QFontMetrics fm = m_txtInfo2->fontMetrics();
    const QString strEntera = m_path + m_rest;
    QString strTexto = strEntera;
    if (fm.horizontalAdvance(strEntera) > intVisto)
        strTexto = fRutaAbreviada(m_path, fm, std::max(0, intVisto - fm.horizontalAdvance(m_rest))) + m_rest;
    m_txtInfo2->setToolTip(strTexto == strEntera ? QString() : strEntera);
    if (m_txtInfo2->text() != strTexto) {
        m_txtInfo2->setText(strTexto);
        m_txtInfo2->setCursorPosition(0);
    }
}

void InfoPanel::repaintNow()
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
    // The reading as it stands, with no zone: a wall-clock time that falls in a daylight-saving gap is
    // still shown. A line that holds no real day and time is shown as it is written.
    const std::optional<WallClock> c = readCatalogueDate(strFecha);
    const QString strFechaVista
        = c && QDate::isValid(c->year, c->month, c->day) && QTime::isValid(c->hour, c->minute, c->second)
        ? formatDialog(*c)
        : strFecha;
    return blancos + QStringLiteral("Fecha: ") + strFechaVista + blancos + QStringLiteral("Tamaño: ")
        + strTamano;
}

} // namespace lumetra
