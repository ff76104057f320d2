// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/frmFiltro.h"

#include "commands/NavigationHost.h"
#include "platform/Platform.h"
#include "viewer/ListContext.h"
#include "viewer/Twips.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace lumetra {

namespace {

// The positions were laid out for a small 8-point font, whose "(separa con comas)" is 88 pixels wide;
// a larger desktop font scales them all alike so no caption is cut.
double fEscala(const QFont& f)
{
    // The scale never goes below 1: a caption 110 pixels wide gives 1.25, one of 70 still 1.0.
    return qMax(1.0, QFontMetricsF(f).horizontalAdvance(QStringLiteral("(separa con comas)")) / 88.0);
}
constexpr const char* kTituloFiltrando = "... FILTRANDO ...";
constexpr const char* kFormatoDDMMYY = "Formato DDMMYY.";

// Twips (left, top, width, height), from the dialog's or the frame's corner.
struct Twips {
    int x, y, w, h;
};
void fColocar(QWidget* w, Twips t, double dblEscala)
{
    w->setGeometry(twips::toPixels(t.x, dblEscala), twips::toPixels(t.y, dblEscala),
        twips::toPixels(t.w, dblEscala), twips::toPixels(t.h, dblEscala));
}

constexpr Twips kFrmFecha {120, 60, 2415, 1035};
constexpr Twips kLblEtiqueta[2] {{180, 300, 495, 255}, {240, 660, 495, 255}};
constexpr Twips kTxtFecha[2] {{810, 270, 1050, 285}, {810, 630, 1050, 285}};
constexpr Twips kCmdFecha[2] {{1920, 300, 225, 225}, {1920, 660, 225, 225}};
constexpr Twips kFrmTexto {120, 1140, 2415, 1575};
constexpr Twips kTxtTexto {120, 300, 2175, 285};
constexpr Twips kLabel1 {480, 600, 1395, 195};
constexpr Twips kChkCarpeta {120, 840, 1335, 195};
constexpr Twips kOptTexto[3] {{120, 1200, 675, 195}, {900, 1200, 555, 195}, {1620, 1200, 675, 195}};
constexpr Twips kFrame1 {105, 2745, 2430, 795};
constexpr Twips kCmdAceptar {225, 210, 915, 435};
constexpr Twips kCmdCancelar {1260, 210, 915, 435};
// The frames' right edge and the last frame's bottom, with the same margin around them.
constexpr int kAnchoDialogo = 2535 + 120;
constexpr int kAltoDialogo = 2745 + 795 + 120;

bool fTeclaFecha(const QKeyEvent* k)
{
    // Digits, Backspace, Enter and Esc are the characters a date box takes; keys that type
    // nothing (arrows, Delete, shortcuts) pass.
    const QString t = k->text();
    if (t.isEmpty() || !t.at(0).isPrint())
        return true;
    // A slash is refused as well: the ones in a shown date are put there by fValidarFecha, and
    // fValidarControles takes them as the sign of a checked box.
    return t.size() == 1 && t.at(0) >= u'0' && t.at(0) <= u'9';
}

} // namespace

frmFiltro::frmFiltro(NavigationHost& host, FilterMemory& memoria, QWidget* parent)
    : QDialog(parent)
    , m_host(host)
    , m_memoria(memoria)
{
    setObjectName(QStringLiteral("frmFiltro"));
    setModal(true);
    const double dblEscala = fEscala(font());
    setFixedSize(twips::toPixels(kAnchoDialogo, dblEscala), twips::toPixels(kAltoDialogo, dblEscala));

    m_frmFecha = new QGroupBox(QStringLiteral("Fecha:"), this);
    fColocar(m_frmFecha, kFrmFecha, dblEscala);
    const char* etiquetas[2] = {"Desde", "Hasta  "};
    for (int i = 0; i < 2; ++i) {
        m_lblEtiqueta[i] = new QLabel(QString::fromLatin1(etiquetas[i]), m_frmFecha);
        fColocar(m_lblEtiqueta[i], kLblEtiqueta[i], dblEscala);
        m_txtFecha[i] = new QLineEdit(m_frmFecha);
        m_txtFecha[i]->setObjectName(QStringLiteral("txtFecha_%1").arg(i));
        m_txtFecha[i]->setToolTip(QString::fromLatin1(kFormatoDDMMYY));
        // Ten characters hold a date in its shown form with slashes; fEntrarFecha lowers the limit
        // to 6 for the DDMMYY typed.
        m_txtFecha[i]->setMaxLength(10);
        m_txtFecha[i]->installEventFilter(this);
        fColocar(m_txtFecha[i], kTxtFecha[i], dblEscala);
        m_cmdFecha[i] = new QPushButton(QStringLiteral("+"), m_frmFecha);
        m_cmdFecha[i]->setAutoDefault(false);
        m_cmdFecha[i]->setFocusPolicy(Qt::NoFocus);
        fColocar(m_cmdFecha[i], kCmdFecha[i], dblEscala);
    }

    m_frmTexto = new QGroupBox(QStringLiteral("Texto:"), this);
    m_frmTexto->setObjectName(QStringLiteral("frmTexto"));
    fColocar(m_frmTexto, kFrmTexto, dblEscala);
    m_txtTexto = new QLineEdit(m_frmTexto);
    m_txtTexto->setObjectName(QStringLiteral("txtTexto"));
    fColocar(m_txtTexto, kTxtTexto, dblEscala);
    m_label1 = new QLabel(QStringLiteral("(separa con comas)"), m_frmTexto);
    m_label1->setStyleSheet(QStringLiteral("color: #808080"));
    fColocar(m_label1, kLabel1, dblEscala);
    m_chkCarpeta = new QCheckBox(QStringLiteral("Incluir carpeta"), m_frmTexto);
    fColocar(m_chkCarpeta, kChkCarpeta, dblEscala);
    auto* grupo = new QButtonGroup(this);
    const char* modos[3] = {"AND", "OR", "NOR"};
    for (int i = 0; i < 3; ++i) {
        m_optTexto[i] = new QRadioButton(QString::fromLatin1(modos[i]), m_frmTexto);
        fColocar(m_optTexto[i], kOptTexto[i], dblEscala);
        grupo->addButton(m_optTexto[i], i);
        // The clicked signal comes from the user and not from setChecked, so fCargarValores can
        // set the mode without moving the focus.
        connect(m_optTexto[i], &QRadioButton::clicked, this,
            [this] { m_txtTexto->setFocus(Qt::OtherFocusReason); });
    }

    m_frame1 = new QGroupBox(this);
    m_frame1->setObjectName(QStringLiteral("Frame1"));
    fColocar(m_frame1, kFrame1, dblEscala);
    m_cmdAceptar = new QPushButton(QStringLiteral("&Aceptar"), m_frame1);
    fColocar(m_cmdAceptar, kCmdAceptar, dblEscala);
    m_cmdCancelar = new QPushButton(QStringLiteral("&Cancelar"), m_frame1);
    fColocar(m_cmdCancelar, kCmdCancelar, dblEscala);
    m_cmdAceptar->setAutoDefault(false);
    m_cmdCancelar->setAutoDefault(false);
    connect(m_cmdAceptar, &QPushButton::clicked, this, &frmFiltro::fAceptar);
    connect(m_cmdCancelar, &QPushButton::clicked, this, &QDialog::reject);

    // Enter and Esc act from every control of the dialog.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);

    QApplication::setOverrideCursor(Qt::WaitCursor);
    fCargarValores();
    QApplication::restoreOverrideCursor();
    setWindowTitle(fTitulo());
}

QString frmFiltro::fTitulo() const
{
    return QStringLiteral("Filtro (") + QString::number(m_host.list().rowCount())
        + QStringLiteral(" archivos)");
}

bool frmFiltro::event(QEvent* ev)
{
    // The row count in the title is renewed when the window becomes active, but not during a
    // filter run, whose own title would be overwritten; processEvents in fFiltrar can deliver this
    // event just then.
    if (ev->type() == QEvent::WindowActivate && !m_bolFiltrando)
        setWindowTitle(fTitulo());
    return QDialog::event(ev);
}

void frmFiltro::fCargarValores()
{
    m_txtFecha[0]->setText(m_memoria.strFiltroDesde);
    m_txtFecha[1]->setText(m_memoria.strFiltroHasta);
    m_txtTexto->setText(m_memoria.strFiltroTexto);
    m_chkCarpeta->setChecked(m_memoria.strFiltroCarpeta == QLatin1String("S"));
    // A remembered mode outside the range picks the nearest button, 7 giving NOR, and never reads
    // past the array.
    m_optTexto[qBound(0, m_memoria.intFiltroModo, 2)]->setChecked(true);
}

// Reached only from fAceptar once the criteria are valid, so a cancelled dialog leaves the memory
// as it was.
void frmFiltro::fGuardarValores()
{
    m_memoria.strFiltroDesde = m_txtFecha[0]->text();
    m_memoria.strFiltroHasta = m_txtFecha[1]->text();
    m_memoria.strFiltroTexto = m_txtTexto->text();
    m_memoria.strFiltroCarpeta = m_chkCarpeta->isChecked() ? QStringLiteral("S") : QStringLiteral("N");
    m_memoria.intFiltroModo = intModo();
}

int frmFiltro::intModo() const
{
    if (m_optTexto[0]->isChecked())
        return 0;
    return m_optTexto[1]->isChecked() ? 1 : 2;
}

void frmFiltro::fSeleccionarTexto(QLineEdit* caja)
{
    caja->setFocus(Qt::OtherFocusReason);
    caja->selectAll();
    // A mouse click that gave the focus would clear the selection after this.
    QTimer::singleShot(0, caja, [caja] { caja->selectAll(); });
}

void frmFiltro::fEntrarFecha(int i)
{
    QLineEdit* caja = m_txtFecha[i];
    const QString strTexto = caja->text();
    if (!strTexto.isEmpty())
        caja->setText(dateBoxEditText(strTexto));
    // The limit drops only after the shown text has been read and replaced: setMaxLength cuts what
    // is too long, and 05/03/2021 would be left as 05/03/.
    caja->setMaxLength(6);
    fSeleccionarTexto(caja);
}

bool frmFiltro::fValidarFecha(int i)
{
    QLineEdit* caja = m_txtFecha[i];
    const QString strTexto = caja->text();
    if (strTexto.isEmpty())
        return true;
    const auto lectura = readDateBox(strTexto);
    if (!lectura) {
        // The focus stays in the box, its text as typed and selected.
        m_bolAvisando = true;
        // m_bolAvisando is up while the message is open, so the focus moves it causes do not mark
        // the box as left and start a second check.
        m_host.platform().fMsgBox(QString::fromUtf8(refusalText(lectura.error())), MsgIcon::Exclamation);
        // Marked as entered by hand, so the focus coming back skips fEntrarFecha, which would
        // reshape the refused text.
        m_bolDentro[i] = true;
        caja->setMaxLength(6);
        fSeleccionarTexto(caja);
        m_bolAvisando = false;
        return false;
    }
    // Raised before the text is set, or the shown form would be cut to six characters.
    caja->setMaxLength(10);
    caja->setText(dateBoxShownText(**lectura));
    return true;
}

// Enter starts the filter with the focus still in the box, so no focus change has checked it. A
// box with 050321 is checked here, one with 05/03/2021 is passed over. The first refusal ends the
// loop, so one message appears at a time.
bool frmFiltro::fValidarControles()
{
    // A box still holding what was typed (no "/" yet) has not been validated.
    for (int i = 0; i < 2; ++i)
        if (!m_txtFecha[i]->text().isEmpty() && !m_txtFecha[i]->text().contains(QLatin1Char('/'))
            && !fValidarFecha(i))
            return false;
    return true;
}

bool frmFiltro::fValidarFiltro()
{
    if (!fValidarControles())
        return false;
    auto r = validateFilter(m_txtFecha[0]->text(), m_txtFecha[1]->text(), m_txtTexto->text(),
        TextMode(intModo()), m_chkCarpeta->isChecked());
    if (!r) {
        m_host.platform().fMsgBox(QString::fromUtf8(refusalText(r.error())), MsgIcon::Exclamation);
        return false;
    }
    m_criterios = std::move(r).value();
    return true;
}

bool frmFiltro::fFiltrar()
{
    if (!fValidarFiltro())
        return false;
    setWindowTitle(QString::fromLatin1(kTituloFiltrando));
    // Lets the title be painted before the rows are tested, as the filter runs on this same
    // thread. Keys and clicks are handled here too, so m_bolFiltrando has to be set by then.
    QCoreApplication::processEvents();
    // The row texts are fetched by index through the callback, and the result replaces that of an
    // earlier run. True is returned even when no row was kept; fAceptar tells that case apart.
    colFiltrados = filterRows(m_criterios, m_host.list().rowCount(), [this](qint64 i) {
        return RowText {
            m_host.list().path(i), m_host.list().cell(i, Cell::Name), m_host.list().rows().folderKey(i)};
    });
    setWindowTitle(fTitulo());
    return true;
}

void frmFiltro::fAceptar()
{
    if (m_bolFiltrando)
        return;
    // Covers the checks and their message boxes too, so a second Enter or an Esc meanwhile does
    // nothing; it comes down whatever the result, so after a refusal the dialog can be used again.
    m_bolFiltrando = true;
    const bool bolFiltrado = fFiltrar();
    m_bolFiltrando = false;
    if (!bolFiltrado)
        return;
    // Saved before the empty result is looked at, so a filter that keeps no row is remembered too,
    // and the dialog stays open for changing it.
    fGuardarValores();
    if (colFiltrados.empty()) {
        m_host.platform().fMsgBox(QString::fromUtf8(kMsgSinImagenes), MsgIcon::Exclamation);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_host.showInfoText(QStringLiteral("Filtrando..."));
    m_host.replaceRows(colFiltrados);
    accept();
    QApplication::restoreOverrideCursor();
}

// Cancel, Esc and the window's close button all end here, so one test holds back closing while the
// rows are filtered.
void frmFiltro::reject()
{
    if (!m_bolFiltrando)
        QDialog::reject();
}

bool frmFiltro::eventFilter(QObject* objeto, QEvent* ev)
{
    const QEvent::Type tipo = ev->type();
    if (tipo == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(ev);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            fAceptar();
            // Swallowed, or a control that ignores the key would hand it to its parent, where this
            // same filter would act on it again.
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
        for (QLineEdit* caja : m_txtFecha)
            if (objeto == caja && !fTeclaFecha(k))
                return true;
        return QDialog::eventFilter(objeto, ev);
    }
    for (int i = 0; i < 2; ++i) {
        if (objeto != m_txtFecha[i] || (tipo != QEvent::FocusIn && tipo != QEvent::FocusOut))
            continue;
        // A message box or a menu taking the focus for a while is not leaving the field.
        const Qt::FocusReason r = static_cast<QFocusEvent*>(ev)->reason();
        const bool bolDeVentana = r == Qt::ActiveWindowFocusReason || r == Qt::PopupFocusReason;
        if (tipo == QEvent::FocusIn) {
            // fEntrarFecha runs once for each stay in the box: coming back from a message box or a
            // menu finds the flag still set and leaves the text alone.
            if (!m_bolDentro[i]) {
                m_bolDentro[i] = true;
                fEntrarFecha(i);
            }
        } else if (!bolDeVentana && !m_bolAvisando) {
            m_bolDentro[i] = false;
            // Leaving for Cancel validates nothing: the dialog is closing unchanged. The check runs
            // once the focus has settled, not inside the change of focus.
            if (QApplication::focusWidget() != m_cmdCancelar)
                QTimer::singleShot(0, this, [this, i] {
                    // Tested again when the timer fires, since by then the box may have been
                    // entered anew, a filter started or the dialog closed; a message would then
                    // come at the wrong time.
                    if (!m_bolDentro[i] && !m_bolFiltrando && isVisible()
                        && QApplication::focusWidget() != m_cmdCancelar)
                        fValidarFecha(i);
                });
        }
    }
    // Focus events are only watched and always passed on; the line edit needs them for its caret.
    return QDialog::eventFilter(objeto, ev);
}

} // namespace lumetra
