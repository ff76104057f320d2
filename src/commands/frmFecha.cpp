// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/frmFecha.h"

#include "catalogue/ErrorText.h"
#include "catalogue/clsFile.h"
#include "platform/Platform.h"
#include "viewer/Twips.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace lumetra {

namespace {

// The form's layout in twips: left, top, width, height.
struct Caja {
    int x, y, w, h;
};
constexpr Caja kLblTextoActual {240, 240, 1815, 195};
constexpr Caja kLblActual {2220, 240, 1935, 195};
constexpr int kLinea1Alto = 540;
// Each label starts 60 twips below the top of the box on its row (720 against 660, 1980 against
// 1920), which centres its 195 in the box's 315; move both together.
constexpr Caja kLabel1[4]
    = {{240, 720, 1815, 195}, {240, 1140, 1815, 195}, {240, 1560, 1815, 195}, {240, 1980, 1815, 195}};
constexpr Caja kCmdDateTime[3] = {{2160, 660, 2115, 315}, {2160, 1080, 2115, 315}, {2160, 1500, 2115, 315}};
constexpr Caja kTxtDateTime {2160, 1920, 2115, 315};
constexpr Caja kCmdAceptar[2] = {{240, 2520, 1275, 555}, {1620, 2520, 1275, 555}};
constexpr Caja kCmdCancelar {3000, 2520, 1275, 555};
// The client area: the widest control's right edge and the buttons' bottom, with the 240 margin.
constexpr int kAnchoTwips = 4275 + 240;
constexpr int kAltoTwips = 2520 + 555 + 240;

QRect fPixeles(const Caja& c)
{
    return {twips::toPixels(c.x), twips::toPixels(c.y), twips::toPixels(c.w), twips::toPixels(c.h)};
}

constexpr const char* kSinFecha = "(no válida)";

// A command button whose caption wraps onto a second line when it does not fit, as the accept
// buttons' two-line captions need.
class BotonVariasLineas : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    // The style draws the button with its caption taken out, or the text would appear twice; the
    // caption is then drawn on top with word wrap.
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter p(this);
        QStyleOptionButton o;
        initStyleOption(&o);
        const QString strTexto = o.text;
        o.text.clear();
        p.drawControl(QStyle::CE_PushButton, o);
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        p.drawText(rect().adjusted(4, 2, -4, -2), Qt::AlignCenter | Qt::TextWordWrap, strTexto);
    }
};

QString fTextoReloj(const clsFile::Reloj& r)
{
    return formatDialog(
        {r.date.year(), r.date.month(), r.date.day(), r.time.hour(), r.time.minute(), r.time.second()});
}

} // namespace

// Builds the fixed controls once, all children of the dialog and so deleted with it. No date is
// read here: fbolShow has fCargar fill them at each showing. The platform and the correction are
// held by reference and must outlive the dialog.
frmFecha::frmFecha(Platform& platform, DateCorrection& correction, QWidget* owner)
    : QDialog(owner,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_platform(platform)
    , m_correction(correction)
{
    setWindowTitle(QStringLiteral("Fechas"));
    setFixedSize(twips::toPixels(kAnchoTwips), twips::toPixels(kAltoTwips));

    auto* lblTextoActual = new QLabel(QStringLiteral("ACTUAL:"), this);
    lblTextoActual->setObjectName(QStringLiteral("lblTextoActual"));
    lblTextoActual->setGeometry(fPixeles(kLblTextoActual));

    m_lblActual = new QLabel(this);
    m_lblActual->setObjectName(QStringLiteral("lblActual"));
    m_lblActual->setGeometry(fPixeles(kLblActual));
    m_lblActual->setAlignment(Qt::AlignCenter);
    // A label paints no background by default, so without this the colour that fCargar puts in the
    // palette would not be seen.
    m_lblActual->setAutoFillBackground(true);

    auto* linea1 = new QFrame(this);
    linea1->setObjectName(QStringLiteral("Line1"));
    linea1->setFrameShape(QFrame::HLine);
    linea1->setFrameShadow(QFrame::Sunken);
    linea1->setGeometry(0, twips::toPixels(kLinea1Alto) - 1, twips::toPixels(kAnchoTwips), 2);

    const char* const textos[4] = {"Fecha EXIF:", "Fecha Nombre1:", "Fecha Nombre2:", "Fecha manual:"};
    for (int i = 0; i < 4; ++i) {
        auto* l = new QLabel(QString::fromUtf8(textos[i]), this);
        l->setObjectName(QStringLiteral("Label1_%1").arg(i + 1));
        l->setGeometry(fPixeles(kLabel1[i]));
        if (i == 0)
            m_lblExif = l;
    }
    for (int i = 0; i < 3; ++i) {
        m_cmdDateTime[size_t(i)] = new QPushButton(this);
        m_cmdDateTime[size_t(i)]->setObjectName(QStringLiteral("cmdDateTime_%1").arg(i));
        m_cmdDateTime[size_t(i)]->setGeometry(fPixeles(kCmdDateTime[i]));
        // Buttons in a QDialog are auto-default, so Enter in the text box would press one of them.
        // It is turned off on all six, and a date is corrected only by pressing an accept button
        // itself.
        m_cmdDateTime[size_t(i)]->setAutoDefault(false);
        connect(m_cmdDateTime[size_t(i)], &QPushButton::clicked, this, [this, i] { fPulsarFecha(i); });
    }
    m_txtDateTime = new QLineEdit(this);
    m_txtDateTime->setObjectName(QStringLiteral("txtDateTime"));
    m_txtDateTime->setGeometry(fPixeles(kTxtDateTime));
    m_txtDateTime->installEventFilter(this);

    const char* const aceptar[2] = {"Cambiar y quedarse", "Cambiar y moverse"};
    for (int i = 0; i < 2; ++i) {
        m_cmdAceptar[size_t(i)] = new BotonVariasLineas(QString::fromUtf8(aceptar[i]), this);
        m_cmdAceptar[size_t(i)]->setObjectName(QStringLiteral("cmdAceptar_%1").arg(i));
        m_cmdAceptar[size_t(i)]->setGeometry(fPixeles(kCmdAceptar[i]));
        m_cmdAceptar[size_t(i)]->setAutoDefault(false);
        connect(m_cmdAceptar[size_t(i)], &QPushButton::clicked, this, [this, i] { fAceptar(i); });
    }
    m_cmdCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    m_cmdCancelar->setObjectName(QStringLiteral("cmdCancelar"));
    m_cmdCancelar->setGeometry(fPixeles(kCmdCancelar));
    m_cmdCancelar->setAutoDefault(false);
    // Esc and the window's close button end the dialog without passing here; fbolShow marks those
    // as cancelled from the result of exec.
    connect(m_cmdCancelar, &QPushButton::clicked, this, [this] {
        m_bolCancelado = true;
        reject();
    });
}

// Clears what an earlier showing left, so one dialog can be used again. Only the address of pDatos
// is kept, so the vector must stay in place during the call; fAceptar writes the new paths into
// its elements.
bool frmFecha::fbolShow(std::vector<clsFile>& pDatos, QString& pstrSelec)
{
    m_pDatos = &pDatos;
    m_bolCancelado = false;
    m_strSelec.clear();
    m_informe = {};
    fCargar();
    if (exec() != QDialog::Accepted)
        m_bolCancelado = true;
    QCoreApplication::processEvents();
    // Written on a cancel too: m_strSelec was cleared above and only fAceptar fills it, so the
    // caller then gets an empty path.
    pstrSelec = m_strSelec;
    return !m_bolCancelado;
}

void frmFecha::fCargar()
{
    std::vector<clsFile>& datos = *m_pDatos;
    m_lblActual->setText(datos.size() == 1 ? fTextoReloj(datos.front().fReloj(clsFile::Fecha::File))
                                           : QStringLiteral("(%1 FICHEROS)").arg(datos.size()));
    // Each button starts disabled, so a click cannot put the placeholder text into the date box;
    // the loop over the files enables those for which a date turns up.
    for (QPushButton* b : m_cmdDateTime) {
        b->setText(QString::fromUtf8(kSinFecha));
        b->setEnabled(false);
    }
    // Without an EXIF date, a Google Takeout sidecar's takes its button, and the label says so.
    bool bolTakeout = false;
    // Later files overwrite earlier ones: with several files each button ends up with the date of
    // the last one that has it. If the first and third of three have EXIF dates, the third's is
    // offered, and a second without any leaves the button alone.
    for (const clsFile& f : datos) {
        const clsFile::Reloj exif = f.fReloj(clsFile::Fecha::Exif);
        const clsFile::Reloj takeout = f.fReloj(clsFile::Fecha::Takeout);
        if (!exif.bolVacia() || !takeout.bolVacia()) {
            bolTakeout = exif.bolVacia();
            m_cmdDateTime[0]->setText(fTextoReloj(bolTakeout ? takeout : exif));
            m_cmdDateTime[0]->setEnabled(true);
        }
        const clsFile::Fecha nombres[2] = {clsFile::Fecha::Nombre1, clsFile::Fecha::Nombre2};
        for (int i = 0; i < 2; ++i) {
            const clsFile::Reloj n = f.fReloj(nombres[i]);
            if (!n.bolVacia()) {
                // A name date is offered at noon whatever time the reading holds: 5 March 2021
                // becomes 05/03/2021 12:00:00.
                m_cmdDateTime[size_t(i + 1)]->setText(
                    n.date.toString(QStringLiteral("dd/MM/yyyy")) + " 12:00:00");
                m_cmdDateTime[size_t(i + 1)]->setEnabled(true);
            }
        }
    }
    m_lblExif->setText(bolTakeout ? QStringLiteral("Fecha Takeout:") : QStringLiteral("Fecha EXIF:"));
    const QRgb fondo = datos.size() != 1 ? kAmarillo : datos.front().bolFechaCorrecta() ? kVerde : kRojo;
    QPalette p = m_lblActual->palette();
    p.setColor(QPalette::Window, QColor(fondo));
    // Fixed black, since the three backgrounds are light and a dark desktop theme would give light
    // text.
    p.setColor(QPalette::WindowText, Qt::black);
    m_lblActual->setPalette(p);
    m_txtDateTime->clear();
}

// Only copies the date to the box, selected so that typing replaces it; no file changes until an
// accept button is pressed.
void frmFecha::fPulsarFecha(int i)
{
    m_txtDateTime->setText(m_cmdDateTime[size_t(i)]->text());
    m_txtDateTime->selectAll();
    m_txtDateTime->setFocus();
}

bool frmFecha::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_txtDateTime && event->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(event);
        const QString t = k->text();
        // Only digits, "/", ":", the blank and Backspace are typed; keys that type nothing pass.
        if (t.size() == 1 && k->key() != Qt::Key_Backspace && k->key() != Qt::Key_Escape) {
            // Only key presses are screened. Text that comes in from the context menu or a drop
            // gets past this and is judged as a whole in fAceptar.
            const QChar c = t.front();
            const bool bolPermitido = (c >= u'0' && c <= u'9') || c == u'/' || c == u':' || c == u' ';
            if (!bolPermitido)
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QString frmFecha::fMensajeFechaNoValida(const QString& strTexto)
{
    return QStringLiteral("'") + strTexto
        + QStringLiteral(
            "' no es una fecha válida.\r\n\r\nFormatos permitidos:\r\n- 'dd/mm/yyyy hh:mm:ss'\r\n- "
            "'dd/mm/yyyy hh:mm'\r\n- 'dd/mm/yyyy'");
}

// Both accept buttons make the same correction to every file, with the one date in the box. The
// index matters only at the end, where 0 drops the path to select.
void frmFecha::fAceptar(int intIndice)
{
    const QString strTexto = completeDateText(m_txtDateTime->text());
    m_txtDateTime->setText(strTexto);
    // The pattern, a real calendar day, and a time the local zone has (not in the hour skipped at the
    // change to summer time; the earlier moment of a repeated hour).
    const std::optional<std::int64_t> t = dateTextToEpoch(strTexto);
    if (!t) {
        // A text in the right form whose hour the zone skips is told so, not sent to the formats.
        const QString strSaltada = skippedTimeMessage(strTexto);
        m_platform.fMsgBox(strSaltada.isEmpty() ? fMensajeFechaNoValida(strTexto) : strSaltada,
            MsgIcon::Exclamation, MsgButtons::Ok);
        m_txtDateTime->setFocus();
        return;
    }

    std::vector<clsFile>& datos = *m_pDatos;
    std::vector<FileCorrection> plan;
    plan.reserve(datos.size());
    for (clsFile& f : datos) {
        // The planned path is stored in the caller's element before anything is corrected, so it
        // does not tell whether the file was renamed; the report does.
        f.setStrFilePathNew(prefixedPath(f.strFilePath(), *t));
        plan.push_back({f.strFilePath(), f.strFilePathNew(), FileTime {*t, 0}});
    }
    // Failure comes at two levels: an error here stands for the whole set, while a file that could
    // not be corrected is an outcome within the report and does not stop the dialog from being
    // accepted.
    Result<CorrectionReport> informe = m_correction.correct(plan);
    if (!informe) {
        // Nothing was changed: the journal could not be read or written.
        m_platform.fMsgBox(fTextoError(informe.error()), MsgIcon::Exclamation, MsgButtons::Ok);
        m_bolCancelado = true;
        reject();
        return;
    }
    m_informe = std::move(*informe);
    // The list follows the last file of the set, under whatever name it now has.
    const FileOutcome& ultimo = m_informe.files.back();
    m_strSelec = ultimo.done ? ultimo.newPath : ultimo.path;
    if (const QString strFallos = fMensajeFallos(m_informe); !strFallos.isEmpty())
        m_platform.fMsgBox(strFallos, MsgIcon::Exclamation, MsgButtons::Ok);
    if (intIndice == 0)
        m_strSelec.clear();
    accept();
}

QString fMensajeFallos(const CorrectionReport& report)
{
    QStringList partes;
    // Only a failure that carries an error counts, so the first number in the message equals the
    // texts listed below it.
    for (const FileOutcome& f : report.files)
        if (!f.done && f.error)
            partes << fTextoError(*f.error);
    QString s;
    // The numbers are put in before the error texts are joined on, so a %1 within a file name is
    // not taken for a placeholder.
    if (!partes.isEmpty())
        s = QStringLiteral("No se ha podido cambiar la fecha de %1 de %2 ficheros:\r\n\r\n")
                .arg(partes.size())
                .arg(report.files.size())
            + partes.join(QStringLiteral("\r\n\r\n"));
    if (report.catalogueError) {
        if (!s.isEmpty())
            s += QStringLiteral("\r\n\r\n");
        s += QStringLiteral("No se ha podido actualizar la lista de archivos; los ficheros quedan como "
                            "estaban:\r\n")
            + fTextoError(*report.catalogueError);
    }
    return s;
}

} // namespace lumetra
