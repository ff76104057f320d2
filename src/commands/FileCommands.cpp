// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/FileCommands.h"

#include "catalogue/CopyBatch.h"
#include "catalogue/ErrorText.h"
#include "catalogue/FileTotals.h"
#include "catalogue/HelpPage.h"
#include "commands/FormDurnholm.h"
#include "platform/Platform.h"
#include "viewer/ListContext.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>

namespace lumetra {

namespace {

// Carries out the menu commands on the user's files: copying rows to the Baúl or a chosen folder,
// emptying or opening the Baúl, opening files, totals and help. Both copying commands take their
// rows from fFilasMarcadas, describe the work to copyRows as a set of steps, and turn its outcome
// into a notice and message boxes. Commands that use the Baúl first pass fBaulUsable, and those
// that change its contents refresh the menu caption afterwards.
QString fCarpetaDe(const QString& strRuta)
{
    const QString strCarpeta = QFileInfo(strRuta).path();
    // The path of "/a.jpg" is "/", which already ends with a slash, while "/fotos/a.jpg" gives
    // "/fotos" and needs one added.
    return strCarpeta.endsWith(QLatin1Char('/')) ? strCarpeta : strCarpeta + QLatin1Char('/');
}

// strDonde: "En la carpeta de destino" or "En el Baúl".
QString fAvisoCopiados(qint64 n, const QString& strDonde)
{
    // Here strDonde finishes the sentence, as in "al Baúl (...)" or "a /fotos", so it starts in
    // lower case and has no full stop.
    return (n == 1 ? QStringLiteral("1 archivo copiado ") : QStringLiteral("%1 archivos copiados ").arg(n))
        + strDonde + QLatin1Char('.');
}

// Here strDonde opens the sentence, so it must arrive with its capital letter.
QString fAvisoRenombrados(qint64 n, const QString& strDonde)
{
    if (n == 1)
        return strDonde
            + QStringLiteral(
                " ya había un archivo distinto con el mismo nombre: no se "
                "ha sustituido, y la copia se ha guardado con otro nombre, como \"NOMBRE (2).EXT\".");
    return strDonde
        + QStringLiteral(
            " ya había %1 archivos distintos con el mismo nombre: no se "
            "han sustituido, y las copias se han guardado con otro nombre, como \"NOMBRE (2).EXT\".")
              .arg(n);
}

} // namespace

// The setup is copied, but its menu, action and owner are plain pointers that must stay valid as
// long as the commands are used. The caption is not written here: it waits for the first
// fActualizarBaul.
FileCommands::FileCommands(Platform& platform, FileCommandHost& host, const Setup& setup, QObject* parent)
    : QObject(parent)
    , m_platform(platform)
    , m_host(host)
    , m_list(host.list())
    , m_baul(setup.strRutaBaul)
    , m_setup(setup)
{
}

void FileCommands::fActualizarBaul()
{
    // A Baúl the program may not use counts as empty, without a word: the commands that need it say so.
    const auto cuenta = m_baul.count();
    const qint64 lngCuenta = cuenta ? *cuenta : 0;
    // The menu and the action are each optional, so a setup without them still works.
    if (m_setup.mnuBaulVaciar)
        m_setup.mnuBaulVaciar->setEnabled(lngCuenta != 0);
    if (m_setup.mnuBaul) {
        // The menu keeps its access key through the count.
        const QString strTecla
            = m_setup.mnuBaul->title().startsWith(QLatin1Char('&')) ? QStringLiteral("&") : QString();
        // The title is rebuilt whole, not added to, so counts do not pile up: "&Baúl (3)" becomes
        // "&Baúl (4)".
        m_setup.mnuBaul->setTitle(
            strTecla + QStringLiteral("Baúl (") + QString::number(lngCuenta) + QLatin1Char(')'));
    }
}

bool FileCommands::fBaulUsable()
{
    const Status usable = m_baul.check();
    if (usable.ok())
        return true;
    m_platform.fMsgBox(
        QString::fromUtf8(kMsgBaulNoUsable) + ExchangeFolder::describe(usable.error()), MsgIcon::Exclamation);
    return false;
}

// Rows come back in ascending order. The result is empty only when nothing is ticked and no valid
// row is selected. Calling it can change the list, since the row it falls back on is really ticked
// and the copy's done step has a tick to take off.
std::vector<qint64> FileCommands::fFilasMarcadas()
{
    std::vector<qint64> filas;
    const qint64 n = m_list.rowCount();
    for (qint64 r = 0; r < n; ++r) {
        if (m_list.isTicked(r))
            filas.push_back(r);
    }
    if (filas.empty()) {
        const qint64 lngSeleccionada = m_list.selectedRow();
        if (lngSeleccionada >= 0 && lngSeleccionada < n) {
            m_list.setTicked(lngSeleccionada, true);
            filas.push_back(lngSeleccionada);
        }
    }
    return filas;
}

// A failure does not end the command early: the error is kept in resultado while the row and the
// caption are refreshed, and it is told at the end. A batch that fails halfway can therefore show
// both the notice of what was copied and the error.
void FileCommands::fAnadir()
{
    if (m_list.rowCount() == 0)
        return;
    if (!fBaulUsable())
        return;
    BatchOutcome resultado;
    {
        // The block ends the busy state before the message boxes open.
        const ListContext::BusyGuard ocupado(m_list);
        const std::vector<qint64> filas = fFilasMarcadas();
        // Lets the window paint a tick that fFilasMarcadas may just have set, before the copying
        // starts.
        QCoreApplication::processEvents();
        if (const Status preparado = m_baul.prepare(); !preparado) {
            resultado.error = preparado.error();
        } else {
            BatchSteps pasos;
            pasos.path = [this](qint64 r) { return m_list.path(r); };
            pasos.begin = [this](const QString& s) { return m_baul.begin(s, false); };
            // Ticks come off row by row, so after a failure the ones that remain show what was not
            // reported as copied.
            pasos.done = [this](qint64 r, const CopyResult&) { m_list.setTicked(r, false); };
            pasos.events = [] { QCoreApplication::processEvents(); };
            resultado = copyRows(filas, pasos);
            // The sync is tried even after a failed copy, but its error is kept only if there is
            // no earlier one, which says more about the cause.
            if (const Status sincronizado = m_baul.sync(); !sincronizado && !resultado.error)
                resultado.error = sincronizado.error();
        }
        m_list.showRow(m_list.currentRow(), false, true);
        // The copies made before a failure are in the Baúl: the caption counts them at once.
        fActualizarBaul();
    }
    if (resultado.copied > 0)
        m_host.showNotice(fAvisoCopiados(
            resultado.copied, QStringLiteral("al Baúl (") + QDir::cleanPath(m_baul.path()) + ')'));
    if (resultado.error)
        m_platform.fMsgBox(fTextoError(*resultado.error), MsgIcon::Exclamation);
    if (resultado.renamed > 0)
        m_platform.fMsgBox(
            fAvisoRenombrados(resultado.renamed, QStringLiteral("En el Baúl")), MsgIcon::Information);
}

void FileCommands::fVaciar()
{
    if (!fBaulUsable())
        return;
    // Cancel is the default button, so a hasty Enter does not empty the Baúl.
    const MsgResult r = m_platform.fMsgBox(
        QString::fromUtf8(kMsgVaciarBaul), MsgIcon::Question, MsgButtons::OkCancel, MsgResult::Cancel);
    if (r == MsgResult::Cancel)
        return;
    // Files that cannot be deleted stay, without a message; the caption shows what is left.
    (void)m_baul.empty();
    fActualizarBaul();
}

void FileCommands::fMostrarBaul()
{
    if (!fBaulUsable())
        return;
    m_platform.fAbrir(m_baul.path());
}

void FileCommands::fAbrirCarpeta()
{
    const qint64 r = m_list.selectedRow();
    if (r < 0 || r >= m_list.rowCount())
        return;
    // The file shown selected in its folder, as file managers do when asked; a desktop without
    // one that answers still gets the folder opened.
    const QString strRuta = m_list.path(r);
    if (!m_platform.fMostrarEnCarpeta(strRuta))
        m_platform.fAbrir(fCarpetaDe(strRuta));
}

void FileCommands::fAbrirArchivo()
{
    const qint64 r = m_list.selectedRow();
    if (r < 0 || r >= m_list.rowCount())
        return;
    m_platform.fAbrir(m_list.path(r));
}

// The folder is asked for before the rows are gathered, so cancelling leaves no new tick on the
// selected row. An empty folder name skips the copying, but the current row is still shown again
// at the end.
void FileCommands::fCopiarA()
{
    if (m_list.rowCount() == 0)
        return;
    const QString strCarpeta = m_platform.fElegirCarpeta(QString::fromUtf8(kTituloCopiar));
    qint64 lngCopiados = 0;
    if (!strCarpeta.isEmpty()) {
        const std::vector<qint64> filas = fFilasMarcadas();
        // Runs before the first copy is begun, on the folder's name in the bytes the file system
        // uses. syncCopies closes the batch in the same folder.
        removeStaleCopies(QFile::encodeName(strCarpeta).toStdString());
        BatchSteps pasos;
        pasos.path = [this](qint64 r) { return m_list.path(r); };
        pasos.begin = [&strCarpeta](const QString& s) { return beginCopyToFolder(s, strCarpeta, false); };
        pasos.done = [this](qint64 r, const CopyResult&) { m_list.setTicked(r, false); };
        // No busy state here, so no events either: the window must not take a second command meanwhile.
        BatchOutcome resultado = copyRows(filas, pasos);
        // Kept outside the block because the notice comes last, after the message boxes and the
        // redrawing of the row.
        lngCopiados = resultado.copied;
        if (const Status sincronizado = syncCopies(QFile::encodeName(strCarpeta).toStdString());
            !sincronizado && !resultado.error)
            resultado.error = sincronizado.error();
        if (resultado.error)
            m_platform.fMsgBox(fTextoError(*resultado.error), MsgIcon::Exclamation);
        if (resultado.renamed > 0)
            m_platform.fMsgBox(
                fAvisoRenombrados(resultado.renamed, QStringLiteral("En la carpeta de destino")),
                MsgIcon::Information);
    }
    m_list.showRow(m_list.currentRow(), false, true);
    if (lngCopiados > 0)
        m_host.showNotice(fAvisoCopiados(lngCopiados, QStringLiteral("a ") + QDir::cleanPath(strCarpeta)));
}

void FileCommands::fMostrarTotal()
{
    const qint64 n = m_list.rowCount();
    double dblTotalKB = 0;
    // Adds up every row of the list, ticked or not. A negative size counts as 0 instead of
    // lowering the sum: sizes of 2048, -1 and 512 bytes give 2.5 KB. The division is done in
    // double, so parts of a KB are not lost.
    for (qint64 r = 0; r < n; ++r)
        dblTotalKB += double(std::max<qint64>(m_list.rows().fileSize(r), 0)) / 1024.0;
    m_platform.fMsgBox(
        fTextoTotal(n, dblTotalKB, m_platform.fSeparadorMiles(), m_platform.fSeparadorDecimal()),
        MsgIcon::Information, MsgButtons::Ok, MsgResult::Ok, QString::fromUtf8(kTituloTotales));
}

void FileCommands::fActualizar()
{
    const MsgResult r = m_platform.fMsgBox(
        QString::fromUtf8(kMsgActualizar), MsgIcon::Question, MsgButtons::YesNo, MsgResult::No);
    // Anything but Yes leaves the list alone, and No is the default button.
    if (r == MsgResult::Yes)
        m_host.reloadList();
}

void FileCommands::fGenerarAyuda()
{
    // Where writing is not allowed the page is not written, and whatever page is already in the
    // root folder is opened.
    if (m_setup.bolEscritura) {
        if (const Status escrita = writeHelpPage(m_setup.strRuta); !escrita) {
            // Whatever has that name now is not the page; it is not opened in its place.
            m_platform.fMsgBox(fTextoError(escrita.error()), MsgIcon::Exclamation);
            return;
        }
    }
    m_platform.fAbrir(m_setup.strRuta + QLatin1String(kAyudaArchivo));
}

void FileCommands::fAcercaDe()
{
    FormDurnholm::fShow(m_platform, m_setup.owner);
}

} // namespace lumetra
