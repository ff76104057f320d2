// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/FormDurnholm.h"

#include "platform/Platform.h"
#include "viewer/Twips.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

// Fixed by the build (CMake cache variables of the same names); the defaults lie in the reserved
// example.org domain so that nobody's real address ships by mistake.
#ifndef LUMETRA_CONTACT_EMAIL
#define LUMETRA_CONTACT_EMAIL "lumetra@example.org"
#endif
#ifndef LUMETRA_HOMEPAGE
#define LUMETRA_HOMEPAGE "www.example.org/lumetra"
#endif
#ifndef LUMETRA_VERSION
#define LUMETRA_VERSION "1.3"
#endif

namespace lumetra {

namespace {

// Client area and the places of the window's parts, in twips.
constexpr int kAncho = 5025, kAlto = 2115;
constexpr int kLogoX = 90, kLogoY = 60, kLogoAncho = 1995, kLogoAlto = 1980;
// The vertical line divides the logo, which ends at 90 + 1995 = 2085, from the texts, which start
// at 2460.
constexpr int kLinea1X = 2280, kLinea1Y1 = 120, kLinea1Y2 = 1890;
// The horizontal line starts on the vertical one. Its design end leaves a right margin of 5025 -
// 4830 = 195, which the constructor and paintEvent work out again as kAncho - kLinea2X2.
constexpr int kLinea2Y = 570, kLinea2X2 = 4830;
constexpr int kEnlaceX = 2460, kMailY = 720, kUrlY = 1035, kEnlaceAncho = 1785, kEnlaceAlto = 210;
constexpr int kCreditoY = 180, kCreditoAlto = 300;

// Makes one of the three text labels, owned by parent. y and alto are in twips, pointSize in
// points; the left edge and the least width are the same for all three.
QLabel* fEtiqueta(QWidget* parent, const char* nombre, const QString& texto, int y, int alto, int pointSize)
{
    auto* l = new QLabel(texto, parent);
    l->setObjectName(QString::fromLatin1(nombre));
    QFont f(QStringLiteral("Verdana"), pointSize, QFont::Bold);
    l->setFont(f);
    // White text, because paintEvent fills the window with black.
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(pal);
    // Never narrower than the design, but wide enough for an address longer than the design's.
    const int ancho = std::max(twips::toPixels(kEnlaceAncho), l->fontMetrics().horizontalAdvance(texto) + 4);
    l->setGeometry(twips::toPixels(kEnlaceX), twips::toPixels(y), ancho,
        std::max(twips::toPixels(alto), l->fontMetrics().height()));
    // Without tracking, a label gets moves only while a button is held, and eventFilter could not
    // follow the pointer.
    l->setMouseTracking(true);
    return l;
}

} // namespace

FormDurnholm::FormDurnholm(Platform& platform, QWidget* owner)
    : QDialog(owner,
        Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_platform(platform)
{
    setObjectName(QStringLiteral("FormDurnholm"));
    setWindowTitle(QStringLiteral("Acerca de Lumetra"));
    setMouseTracking(true);

    m_imgLogo = new QLabel(this);
    m_imgLogo->setObjectName(QStringLiteral("imgLogo"));
    m_imgLogo->setGeometry(twips::toPixels(kLogoX), twips::toPixels(kLogoY), twips::toPixels(kLogoAncho),
        twips::toPixels(kLogoAlto));
    // Scaled to fit inside the label with its proportions kept, so a strip may stay free on two
    // sides; the centring below shares it out.
    m_imgLogo->setPixmap(QPixmap(QStringLiteral(":/lumetra/icons/lumetra-256.png"))
                             .scaled(m_imgLogo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_imgLogo->setAlignment(Qt::AlignCenter);
    m_imgLogo->setMouseTracking(true);

    m_lblMas = fEtiqueta(this, "lblMas", QStringLiteral("Lumetra ") + QStringLiteral(LUMETRA_VERSION),
        kCreditoY, kCreditoAlto, 11);
    m_lblMail = fEtiqueta(this, "lblMail", QStringLiteral(LUMETRA_CONTACT_EMAIL), kMailY, kEnlaceAlto, 9);
    m_lblURL = fEtiqueta(this, "lblURL", QStringLiteral(LUMETRA_HOMEPAGE), kUrlY, kEnlaceAlto, 9);
    for (QLabel* l : {m_lblMail, m_lblURL})
        l->setCursor(Qt::PointingHandCursor);
    // The labels are plain QLabels, so their mouse events are handled in this window's
    // eventFilter.
    for (QLabel* l : {m_imgLogo, m_lblMas, m_lblMail, m_lblURL})
        l->installEventFilter(this);

    // Takes the largest of the design width and each label's right edge plus the 195 twip margin,
    // so a long address widens the window instead of being cut. The labels must have their
    // geometry by now.
    const int ancho = std::max(
        {twips::toPixels(kAncho), m_lblMail->geometry().right() + twips::toPixels(kAncho - kLinea2X2),
            m_lblURL->geometry().right() + twips::toPixels(kAncho - kLinea2X2),
            m_lblMas->geometry().right() + twips::toPixels(kAncho - kLinea2X2)});
    setFixedSize(ancho, twips::toPixels(kAlto));
}

// The window lives on the stack: exec returns once accept or the close button ends it, and it is
// destroyed with its labels on the way out.
void FormDurnholm::fShow(Platform& platform, QWidget* owner)
{
    FormDurnholm ventana(platform, owner);
    // Centres on the owner's top-level window, frame included. Without an owner the position is
    // left to Qt.
    if (owner)
        ventana.move(owner->window()->frameGeometry().center() - ventana.rect().center());
    ventana.exec();
}

void FormDurnholm::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    p.setPen(QPen(Qt::white, 1));
    p.drawLine(twips::toPixels(kLinea1X), twips::toPixels(kLinea1Y1), twips::toPixels(kLinea1X),
        twips::toPixels(kLinea1Y2));
    // The right end is measured from the real width: at the design width it falls at 4830, and in
    // a widened window it keeps the same margin.
    p.drawLine(twips::toPixels(kLinea1X), twips::toPixels(kLinea2Y),
        width() - twips::toPixels(kAncho - kLinea2X2), twips::toPixels(kLinea2Y));
}

void FormDurnholm::keyPressEvent(QKeyEvent* ev)
{
    ev->accept();
    accept();
}

void FormDurnholm::mouseReleaseEvent(QMouseEvent* ev)
{
    // A release still comes here when the button went down inside and the pointer was then dragged
    // out; the position test lets the user back out of closing that way.
    if (ev->button() == Qt::LeftButton && rect().contains(ev->position().toPoint()))
        accept();
}

void FormDurnholm::mouseMoveEvent(QMouseEvent*)
{
    fSubrayar(nullptr);
}

// Returning true keeps an event from the label and so from the window behind it; the other events
// go on as usual.
bool FormDurnholm::eventFilter(QObject* objeto, QEvent* ev)
{
    auto* l = qobject_cast<QLabel*>(objeto);
    if (!l)
        return QDialog::eventFilter(objeto, ev);
    const bool bolEnlace = l == m_lblMail || l == m_lblURL;
    switch (ev->type()) {
    case QEvent::Enter:
        fSubrayar(bolEnlace ? l : nullptr);
        break;
    case QEvent::MouseMove:
        // Kept from the window behind, whose own move handler takes the underline off.
        fSubrayar(bolEnlace ? l : nullptr);
        return true;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(ev)->button() != Qt::LeftButton)
            break;
        // The links leave the window open and only the logo closes it. As the release is consumed
        // for all four labels, mouseReleaseEvent does not also close the window.
        if (l == m_lblMail)
            m_platform.fAbrir(QStringLiteral("mailto:") + m_lblMail->text());
        else if (l == m_lblURL)
            m_platform.fAbrir(QStringLiteral("http://") + m_lblURL->text());
        else if (l == m_imgLogo)
            accept();
        // The credit line does nothing.
        return true;
    default:
        break;
    }
    return QDialog::eventFilter(objeto, ev);
}

// Underlines label and clears the other link; nullptr matches neither, so both are cleared.
void FormDurnholm::fSubrayar(QLabel* label)
{
    for (QLabel* l : {m_lblMail, m_lblURL}) {
        QFont f = l->font();
        // Moves arrive in quick succession, so the font is set only when the underline really
        // changes.
        if (f.underline() != (l == label)) {
            f.setUnderline(l == label);
            l->setFont(f);
        }
    }
}

} // namespace lumetra
