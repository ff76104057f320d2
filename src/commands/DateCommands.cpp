// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/DateCommands.h"

#include "catalogue/DateShift.h"
#include "catalogue/ErrorText.h"
#include "catalogue/RootFiles.h"
#include "catalogue/clsFile.h"
#include "commands/frmFecha.h"
#include "platform/Platform.h"
#include "viewer/ListContext.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <memory>
#include <vector>

namespace lumetra {

// Searches the list for a wrong date and runs the commands that change, shift, undo or rename
// through one DateCorrection, which also resolves an unfinished entry at start-up. Commands that
// write first test whether the tree is writable, then gather paths from the list, ask the user,
// and hand the work to m_correction while the list is busy. The reports that come back say which
// files were done and under what new path, so the list can be reloaded on the same file. Row
// numbers do not outlive a reload, so paths are read beforehand.
std::optional<qint64> findWrongDate(
    qint64 from, const std::function<bool(qint64)>& isCorrect, const std::function<void(qint64)>& progress)
{
    // The index is signed so the loop can pass row 0 and end at -1. A negative start examines
    // nothing and gives none.
    for (qint64 i = from; i >= 0; --i) {
        progress(i);
        if (!isCorrect(i))
            return i;
    }
    return std::nullopt;
}

// The result is a row of the list as it stands before the change, so the caller must turn it into
// a path before reloading.
std::optional<qint64> neighbourRow(std::span<const bool> ticked)
{
    const qint64 n = qint64(ticked.size());
    if (n == 0)
        return std::nullopt;
    // With rows 1 and 2 of five ticked, the scan from the bottom stops at 2 and gives 3. That row
    // exists, because the last row is known to be unticked here. With no tick the scan runs out
    // and gives none.
    if (!ticked[size_t(n - 1)]) {
        for (qint64 i = n - 1; i >= 0; --i)
            if (ticked[size_t(i)])
                return i + 1;
        return std::nullopt;
    }
    // With rows 0, 2 and 3 of four ticked, the scan passes 3 and 2 and gives 1. Ticks above that
    // row do not matter.
    for (qint64 i = n - 1; i >= 0; --i)
        if (!ticked[size_t(i)])
            return i;
    return std::nullopt;
}

// m_root takes its copy before root is moved into m_correction. That order comes from the order in
// which the members are declared, so swapping the declarations would leave m_root built from a
// moved-from string.
DateCommands::DateCommands(DateCommandsHost& host, Platform& platform, QString root, CatalogueRewrite rewrite)
    : m_host(host)
    , m_list(host.list())
    , m_platform(platform)
    , m_root(root)
    , m_correction(std::move(root), std::move(rewrite))
{
    // The clock keeps a reference to the platform, which must therefore outlive this object.
    m_correction.setClock([&platform] { return platform.fAhora(); });
}

QString fPreguntaDeshacer(const JournalState& s)
{
    const int n = s.lastFileCount;
    QString texto = QStringLiteral("¿Deshacer la última corrección de fechas?\r\n\r\n");
    texto += n == 1 ? QStringLiteral("Se devolverá 1 archivo a su nombre y su fecha anteriores")
                    : QStringLiteral("Se devolverán %1 archivos a su nombre y su fecha anteriores").arg(n);
    // A time of zero or less means there is none to show, and the sentence then closes without the
    // date.
    if (s.lastMadeAt > 0)
        texto += QStringLiteral(" (corrección del %1)").arg(formatDialog(epochToLocal(s.lastMadeAt)));
    return texto + QLatin1Char('.');
}

QString fPreguntaRenombrar(const NameRepairPlan& plan, bool bolHayCorreccion)
{
    // A long list is cut: the box must fit the screen; lumetra-cli nombres lists every one.
    constexpr qsizetype kMostrados = 20;
    // The heading counts plan.renames, while the cut below counts these lines, so the two numbers
    // need not match. With 25 lines, 20 are shown and the box ends the list with "... (5 más)".
    const QStringList lineas = nameRepairLines(plan);
    const qsizetype n = qsizetype(plan.renames.size());
    QString texto = n == 1
        ? QStringLiteral("Se va a renombrar 1 archivo o carpeta cuyo nombre no es UTF-8, ")
        : QStringLiteral("Se van a renombrar %1 archivos o carpetas cuyo nombre no es UTF-8, ").arg(n);
    texto += QStringLiteral("con su lectura en Windows-1252:\r\n\r\n");
    texto += lineas.mid(0, kMostrados).join(QStringLiteral("\r\n"));
    if (lineas.size() > kMostrados)
        texto += QStringLiteral("\r\n... (%1 más)").arg(lineas.size() - kMostrados);
    // The warning about losing the earlier undo is given only when there is one to lose. Otherwise
    // the text just says that this change can be undone.
    texto += bolHayCorreccion
        ? QStringLiteral("\r\n\r\nEsto ocupa el lugar de la última corrección: «Deshacer última corrección» "
                         "deshará este cambio, y ya no la corrección anterior.")
        : QStringLiteral("\r\n\r\n«Deshacer última corrección» podrá deshacer este cambio.");
    return texto + QStringLiteral("\r\n\r\n¿Renombrar?");
}

QString fAvisoDeshecho(int n)
{
    return n == 1 ? QStringLiteral("Se ha devuelto 1 archivo a su nombre y su fecha anteriores.")
                  : QStringLiteral("Se han devuelto %1 archivos a su nombre y su fecha anteriores.").arg(n);
}

void DateCommands::fBuscarFechaIncorrecta()
{
    const qint64 n = m_list.rowCount();
    if (n == 0)
        return;
    // The guard can refuse the move, and then the command ends before the viewing panel is
    // emptied.
    const ListContext::MoveGuard mueve(m_list);
    if (!mueve)
        return;
    m_host.clearViewPanel();
    QCoreApplication::processEvents();

    // Busy while it scans: F, F5, W or a click on a column could otherwise reload or re-sort the list
    // under it. Only repaints run meanwhile, and the progress text is repainted every kPintarCadaMs,
    // not for every row: on a long list the repaints would cost more than the analysis.
    clsFile objFichero;
    QElapsedTimer reloj;
    bool bolPrimera = true;
    const QString strTotal = QString::number(n);
    const std::optional<qint64> encontrada = m_list.whileBusy([&] {
        // With no row selected, selectedRow is below zero and the search starts, and ends, at row
        // 0. A search from the last row covers the whole list.
        return findWrongDate(
            std::max<qint64>(m_list.selectedRow(), 0),
            [&](qint64 i) {
                objFichero.fCargar(m_list.path(i));
                return objFichero.bolFechaCorrecta();
            },
            [&](qint64 i) {
                // The first row skips the test because the timer has not been started yet and its
                // elapsed time would mean nothing. From then on the timer restarts at each
                // repaint, so the interval is counted from the last one shown.
                if (!bolPrimera && reloj.elapsed() < kPintarCadaMs)
                    return;
                bolPrimera = false;
                reloj.start();
                m_host.showProgress(QString::number(i + 1) + QStringLiteral(" de ") + strTotal);
                // Key presses and clicks are left waiting in the queue, so they cannot start
                // another command in the middle of the scan.
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            });
    });
    // When no wrong date is found the list goes to row 0, the same place as when row 0 is the
    // wrong one.
    m_host.showRow(encontrada.value_or(0));
}

bool DateCommands::fArbolEscribible()
{
    if (m_host.rootWritable())
        return true;
    // Later refusals are silent, but they still return false, so the caller stops just the same.
    if (!m_bolAvisoSoloLectura) {
        m_bolAvisoSoloLectura = true;
        m_platform.fMsgBox(QString::fromUtf8(kMsgOrdenSoloLectura), MsgIcon::Information, MsgButtons::Ok);
    }
    return false;
}

// Works in two passes: the ticks are copied first, then each marked file is loaded, and the dialog
// opens only if all of them could be read. When nothing is ticked the selected row is ticked for
// the moment, and lngMarcadaAqui remembers it so that this tick, and no tick of the user's, is
// taken off again.
void DateCommands::fModificarFecha(int pintShift)
{
    if (!fArbolEscribible())
        return;
    const qint64 n = m_list.rowCount();
    if (n == 0)
        return;
    // A plain array is used because neighbourRow takes a span of bool, and std::vector<bool> packs
    // its bits and cannot provide one.
    const std::unique_ptr<bool[]> marcas = std::make_unique<bool[]>(size_t(n));
    qint64 lngMarcadas = 0;
    for (qint64 i = 0; i < n; ++i)
        lngMarcadas += (marcas[size_t(i)] = m_list.isTicked(i)) ? 1 : 0;
    qint64 lngMarcadaAqui = -1;
    if (lngMarcadas == 0) {
        lngMarcadaAqui = m_list.selectedRow();
        if (lngMarcadaAqui < 0)
            return;
        m_list.setTicked(lngMarcadaAqui, true);
        marcas[size_t(lngMarcadaAqui)] = true;
        QCoreApplication::processEvents();
    }

    // Worked out now, from the copied ticks, and kept as a path: once the dialog has changed
    // dates, the rows may stand in another order. An empty path means there was no neighbour.
    const std::optional<qint64> vecino = neighbourRow(std::span<const bool>(marcas.get(), size_t(n)));
    const QString strVecino = vecino ? m_list.path(*vecino) : QString();

    std::vector<clsFile> datos;
    bool bolTodasIncorrectas = true;
    for (qint64 i = 0; i < n; ++i) {
        if (!marcas[size_t(i)])
            continue;
        const QString strRuta = m_list.path(i);
        datos.emplace_back();
        datos.back().fCargar(strRuta);
        // One unreadable file stops the command before the dialog, so no date has been changed
        // yet.
        if (!datos.back().bolDatos()) {
            if (lngMarcadaAqui >= 0)
                m_list.setTicked(lngMarcadaAqui, false);
            m_platform.fMsgBox(QStringLiteral("Hay algún problema con el fichero: \r\n") + strRuta,
                MsgIcon::Exclamation, MsgButtons::Ok);
            return;
        }
        if (datos.back().bolFechaCorrecta())
            bolTodasIncorrectas = false;
        if (i == lngMarcadaAqui) {
            m_list.setTicked(i, false);
            QCoreApplication::processEvents();
        }
    }
    // Without Shift alone, a single correct date among the marked files ends the command without a
    // message. With three files marked and one of them correct, W does nothing, while Shift+W
    // opens the dialog for all three.
    if (pintShift != 1 && !bolTodasIncorrectas)
        return;

    frmFecha frm(m_platform, m_correction, m_host.window());
    QString strSelec;
    if (!frm.fbolShow(datos, strSelec))
        return;
    // The path the dialog hands back comes first, and the neighbour is used when it leaves that
    // path empty.
    m_host.reloadList(strSelec.isEmpty() ? strVecino : strSelec);
}

void DateCommands::fDesplazarFechas()
{
    // Unlike the other writing commands, this one gives no message on a read-only tree.
    if (!m_host.rootWritable())
        return;
    const qint64 n = m_list.rowCount();
    std::vector<QString> rutas;
    for (qint64 i = 0; i < n; ++i)
        if (m_list.isTicked(i))
            rutas.push_back(m_list.path(i));
    const qint64 lngSel = m_list.selectedRow();
    // The selected row stands in for the ticks only when there are none, and it is not ticked for
    // it.
    if (rutas.empty() && lngSel >= 0)
        rutas.push_back(m_list.path(lngSel));
    if (rutas.empty())
        return;

    std::int64_t desplazamiento = 0;
    QString strRespuesta;
    // Asks until the text can be read as an offset. The rejected answer is offered again as the
    // default, so the user corrects it instead of retyping it, and an empty answer leaves the
    // command.
    for (;;) {
        strRespuesta = m_platform.fInputBox(QStringLiteral("Desplazamiento de las fechas de %1 ficheros, "
                                                           "[+|-][Nd]HH:MM[:SS] (+1d02:00, -03:00):")
                                                .arg(rutas.size()),
            QString(), strRespuesta);
        if (strRespuesta.isEmpty())
            return;
        if (const std::optional<std::int64_t> d = parseDateShift(strRespuesta.trimmed())) {
            desplazamiento = *d;
            break;
        }
        m_platform.fMsgBox(QStringLiteral("'%1' no es un desplazamiento válido.").arg(strRespuesta),
            MsgIcon::Exclamation, MsgButtons::Ok);
    }

    // Every file's new date is checked before any is touched: one that the zone skips stops the
    // whole shift, as a typed date in that hour does.
    std::vector<FileCorrection> plan;
    for (const QString& strRuta : rutas) {
        const Result<FileTime> t = modificationTime(strRuta);
        if (!t) {
            m_platform.fMsgBox(QStringLiteral("Hay algún problema con el fichero: \r\n") + strRuta,
                MsgIcon::Exclamation, MsgButtons::Ok);
            return;
        }
        ShiftedFile f = shiftFile(strRuta, *t, desplazamiento, false);
        // No correction means the shift was refused for this file. The files already in the plan
        // are dropped with it, since correct has not been called yet.
        if (!f.correction) {
            m_platform.fMsgBox(
                shiftRefusalText(f) + QStringLiteral("\r\n") + strRuta, MsgIcon::Exclamation, MsgButtons::Ok);
            return;
        }
        plan.push_back(std::move(*f.correction));
    }

    const QString strSel = lngSel >= 0 ? m_list.path(lngSel) : QString();
    Result<CorrectionReport> informe = m_list.whileBusy([&] { return m_correction.correct(plan); });
    if (!informe) {
        m_platform.fMsgBox(fTextoError(informe.error()), MsgIcon::Exclamation, MsgButtons::Ok);
        return;
    }
    // Failures of single files do not stop the command: the others may already have new names, so
    // the list is reloaded in either case.
    if (const QString strFallos = fMensajeFallos(*informe); !strFallos.isEmpty())
        m_platform.fMsgBox(strFallos, MsgIcon::Exclamation, MsgButtons::Ok);
    // The selected file stays selected under its new name.
    QString strVolver = strSel;
    for (const FileOutcome& f : informe->files)
        if (f.done && f.path == strSel)
            strVolver = f.newPath;
    m_host.reloadList(strVolver);
}

// A journal whose state cannot be read counts as having nothing to undo.
bool DateCommands::fPuedeDeshacer() const
{
    const Result<JournalState> s = m_correction.state();
    return s && s->canUndo;
}

void DateCommands::fDeshacer()
{
    if (!fArbolEscribible())
        return;
    // Asked first, naming what it will touch: an undo renames files back, which the user may not
    // remember having corrected.
    const Result<JournalState> s = m_correction.state();
    // Without an entry to undo, or with a state that cannot be read, no question is asked.
    // undoLast is still called, and its error is what the user sees.
    if (s && s->canUndo) {
        if (m_platform.fMsgBox(fPreguntaDeshacer(*s), MsgIcon::Question, MsgButtons::YesNo, MsgResult::No)
            != MsgResult::Yes)
            return;
    }
    const qint64 lngSel = m_list.selectedRow();
    const QString strSel = lngSel >= 0 ? m_list.path(lngSel) : QString();
    Result<CorrectionReport> informe = m_list.whileBusy([&] { return m_correction.undoLast(); });
    if (!informe) {
        m_platform.fMsgBox(fTextoError(informe.error()), MsgIcon::Exclamation, MsgButtons::Ok);
        return;
    }
    if (const QString strFallos = fMensajeFallos(*informe); !strFallos.isEmpty())
        m_platform.fMsgBox(strFallos, MsgIcon::Exclamation, MsgButtons::Ok);
    else
        m_platform.fMsgBox(fAvisoDeshecho(informe->doneCount()), MsgIcon::Information, MsgButtons::Ok);
    // A selected file that went back to its old name stays selected.
    QString strVolver = strSel;
    // Outcomes are matched by the path the file had before the undo. A file that was not done
    // keeps its path, so strVolver stays as it was.
    for (const FileOutcome& f : informe->files)
        if (f.done && f.path == strSel)
            strVolver = f.newPath;
    // Names put back are left out of the list again: the tree is walked again for it.
    if (s && s->lastIsNames)
        m_host.rebuildList(strVolver);
    else
        m_host.reloadList(strVolver);
}

// The plan is made and shown before anything is renamed, and the same plan is carried out after
// the answer, so the user agrees to exactly the renames that are tried.
void DateCommands::fRenombrarNombres()
{
    if (!fArbolEscribible())
        return;
    const NameRepairPlan plan = m_list.whileBusy([&] { return planNameRepair(m_root); });
    if (plan.renames.empty()) {
        m_platform.fMsgBox(QStringLiteral("No hay ningún nombre que se pueda renombrar:\r\n\r\n")
                + nameRepairLines(plan).join(QStringLiteral("\r\n")),
            MsgIcon::Information, MsgButtons::Ok);
        return;
    }
    // If the state cannot be read, the question is worded as if there were no earlier correction
    // to replace.
    const Result<JournalState> s = m_correction.state();
    if (m_platform.fMsgBox(
            fPreguntaRenombrar(plan, s && s->canUndo), MsgIcon::Question, MsgButtons::YesNo, MsgResult::No)
        != MsgResult::Yes)
        return;
    const qint64 lngSel = m_list.selectedRow();
    const QString strSel = lngSel >= 0 ? m_list.path(lngSel) : QString();
    Result<CorrectionReport> informe
        = m_list.whileBusy([&] { return m_correction.renameNames(nameChangesOf(plan)); });
    if (!informe) {
        m_platform.fMsgBox(journalRefusedMessage(informe.error()), MsgIcon::Exclamation, MsgButtons::Ok);
        return;
    }
    QStringList fallos;
    // Only entries that carry an error are listed, so the number of failures shown is the number
    // of lines below it.
    for (const FileOutcome& f : informe->files)
        if (!f.done && f.error)
            fallos << fTextoError(*f.error);
    const int n = informe->doneCount();
    QString texto = n == 1 ? QStringLiteral("Se ha renombrado 1 archivo o carpeta.")
                           : QStringLiteral("Se han renombrado %1 archivos o carpetas.").arg(n);
    if (!fallos.isEmpty())
        texto += QStringLiteral("\r\n\r\nNo se han podido renombrar %1:\r\n").arg(fallos.size())
            + fallos.join(QStringLiteral("\r\n"));
    m_platform.fMsgBox(texto, fallos.isEmpty() ? MsgIcon::Information : MsgIcon::Exclamation, MsgButtons::Ok);
    // With nothing renamed the tree is as it was, and the walk is spared.
    if (n > 0)
        m_host.rebuildList(strSel);
}

void DateCommands::fRecuperar()
{
    // Two levels of result: an error means the recovery itself was refused, while an empty
    // optional means there was nothing to resolve and no message is shown.
    Result<std::optional<DateCorrection::Recovery>> r = m_correction.recover();
    if (!r) {
        m_platform.fMsgBox(journalRefusedMessage(r.error()), MsgIcon::Exclamation, MsgButtons::Ok);
        return;
    }
    // Kept for fNombresRecuperados, which is asked after this call. It must be set before the
    // first load of the list, and a refused recovery returns above without touching it.
    m_bolNombresRecuperados = *r && (*r)->names;
    if (*r)
        m_platform.fMsgBox(recoveryMessage(**r),
            (*r)->catalogueError || (*r)->fileError ? MsgIcon::Exclamation : MsgIcon::Information,
            MsgButtons::Ok);
}

} // namespace lumetra
