// SPDX-License-Identifier: GPL-3.0-or-later
// The filter dialog as a user fills it: the date boxes' typing and checks, the messages that keep
// it open, Accept, Cancel and Esc, the remembered values, and "Quitar Filtro".

#include "NavigationFake.h"
#include "commands/AdvanceCommands.h"
#include "commands/FilterCommand.h"
#include "commands/KeyMap.h"
#include "support/FakePlatform.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDateTime>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace lumetra;
using lumetra::test::FakePlatform;
using lumetra::test::NavigationFake;

namespace {

// Runs the real filter command and key map over a fake host and platform. A test opens the dialog,
// acts in it through the hook, then reads the outcome from the host's rows, the platform's log,
// the "Quitar Filtro" action and the command's memory.
class FilterDialog : public ::testing::Test {
protected:
    FilterDialog()
        : host(platform)
        , quitar(QStringLiteral("Quitar Filtro"), nullptr)
        , filtro(host, &quitar)
        , avance(host, nullptr)
        , teclas(host, avance, filtro, tabla)
    {
        // The action starts disabled, as no filter is applied yet; the tests read its state to
        // learn whether a filter took effect.
        quitar.setEnabled(false);
    }

    // The files are made here and not in the constructor because fatal assertions need a function
    // that returns void.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        fCrear("IMG_playa_2008.jpg", QDateTime(QDate(2008, 3, 15), QTime(18, 0)), 300);
        fCrear("playa_2007.jpg", QDateTime(QDate(2007, 7, 1), QTime(12, 0)), 20);
        fCrear("campo.jpg", QDateTime(QDate(2008, 3, 14), QTime(9, 0)), 10);
        // The rows start with a date of 2001 that no file has, so a row that shows its file's real
        // date must have been read again from the disk.
        for (const char* n : {"IMG_playa_2008.jpg", "playa_2007.jpg", "campo.jpg"})
            host.addRow(dir.filePath(QString::fromLatin1(n)), QStringLiteral("2001/01/01 00:00:00"));
    }

    // The flush goes before the time is set, or the buffered bytes written on closing would
    // replace that time.
    void fCrear(const char* n, const QDateTime& fecha, int bytes)
    {
        QFile f(dir.filePath(QString::fromLatin1(n)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(bytes, 'x'));
        f.flush();
        ASSERT_TRUE(f.setFileTime(fecha, QFileDevice::FileModificationTime));
    }

    // Opens the dialog and runs the user's actions in it; the dialog is closed afterwards if they
    // left it open. Returns whether it was still open.
    bool fDialogo(const std::function<void(frmFiltro&)>& acciones)
    {
        bool bolAbierto = false;
        // The hook captures this call's locals by reference, so it is good only while
        // fAplicarFiltro below is running. Each call sets its own.
        filtro.alAbrir = [&](frmFiltro& d) {
            // Focus changes reach the boxes only in an active window, and the date boxes switch
            // between their two text forms on focus.
            d.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
            acciones(d);
            // Read before the forced close: an accepted or cancelled dialog is already hidden
            // here, a refused one is still visible. Rejecting it then lets the modal call below
            // return.
            bolAbierto = d.isVisible();
            if (bolAbierto)
                d.reject();
        };
        filtro.fAplicarFiltro(true);
        return bolAbierto;
    }

    // Types key by key, as setText would go round the box's handling of keys. Focus comes first
    // because it may change the text to six digits; the selection then covers that text and the
    // typing replaces it.
    static void fEscribir(QLineEdit* caja, const QString& texto)
    {
        caja->setFocus(Qt::TabFocusReason);
        caja->selectAll();
        QTest::keyClicks(caja, texto);
    }

    // Picks the message boxes out of the platform's log, which also records other calls.
    QStringList fMensajes() const
    {
        QStringList m;
        for (const QString& s : platform.registro)
            if (s.startsWith(QLatin1String("MsgBox[")))
                m << s;
        return m;
    }

    std::vector<QString> fNombres() const
    {
        std::vector<QString> v;
        for (qint64 i = 0; i < host.filas.rowTotal(); ++i)
            v.push_back(host.contexto.cell(i, Cell::Name));
        return v;
    }

    // Members are built in this order and destroyed in reverse. The host needs the platform, the
    // commands need the host and the action, and the key map, last, refers to both commands and
    // the table.
    QTemporaryDir dir;
    FakePlatform platform;
    NavigationFake host;
    QAction quitar;
    FilterCommand filtro;
    AdvanceCommands avance;
    CommandTable tabla;
    KeyMap teclas;
};

} // namespace

TEST_F(FilterDialog, DateFilterRebuildsRowsAndRemembersTheBoxes)
{
    QString titulo;
    fDialogo([&](frmFiltro& d) {
        titulo = d.windowTitle();
        fEscribir(d.txtFecha(0), QStringLiteral("140308"));
        fEscribir(d.txtFecha(1), QStringLiteral("150308"));
        QCoreApplication::processEvents();
        // The first box lost the focus when the second was typed in, so it now shows the long
        // form.
        EXPECT_EQ(d.txtFecha(0)->text(), QStringLiteral("14/03/2008"));
        d.cmdAceptar()->click();
    });
    // The title counts the rows in the list before filtering.
    EXPECT_EQ(titulo, QStringLiteral("Filtro (3 archivos)"));
    EXPECT_TRUE(fMensajes().isEmpty()) << fMensajes().join('\n').toStdString();
    // The 18:00 file of the "Hasta" day is in; the rows carry the files' present dates and sizes.
    EXPECT_EQ(fNombres(), (std::vector<QString> {"IMG_playa_2008.jpg", "campo.jpg"}));
    EXPECT_EQ(host.contexto.cell(0, Cell::Date), QStringLiteral("2008/03/15 18:00:00"));
    EXPECT_EQ(host.intReordenadas, 1);
    EXPECT_TRUE(quitar.isEnabled());
    EXPECT_EQ(host.strInfo, QStringLiteral("Filtrando..."));
    EXPECT_EQ(filtro.memoria().strFiltroDesde, QStringLiteral("14/03/2008"));
    // The second box still had the focus, in its six-digit form, when Accept was clicked; the
    // remembered text is the long form all the same.
    EXPECT_EQ(filtro.memoria().strFiltroHasta, QStringLiteral("15/03/2008"));

    // Offered again, and shown as six digits while a box has the focus.
    QString strEditando;
    fDialogo([&](frmFiltro& d) {
        EXPECT_EQ(d.txtFecha(1)->text(), QStringLiteral("15/03/2008"));
        d.txtFecha(0)->setFocus(Qt::TabFocusReason);
        strEditando = d.txtFecha(0)->text();
    });
    EXPECT_EQ(strEditando, QStringLiteral("140308"));
}

TEST_F(FilterDialog, RefusedInputKeepsTheDialogOpen)
{
    // The first five cases fail the check of the input. The last two are valid but match no row:
    // every file is older than 1 January 2009, and no name contains "zzz".
    struct Caso {
        const char* desde;
        const char* hasta;
        const char* texto;
        const char* mensaje;
    } casos[] = {
        {"310208", "", "", "Fecha no válida."},
        {"000000", "", "", "Fecha no válida."},
        {"1508", "", "", "La fecha debe tener el formato: DDMMYY"},
        {"150308", "100308", "", "La fecha final es menor a la inicial."},
        {"", "", "", "No has seleccionado ningún filtro."},
        {"010109", "", "", "No se ha encontrado ninguna imagen."},
        {"", "", "zzz", "No se ha encontrado ninguna imagen."},
    };
    for (const Caso& c : casos) {
        // The log grows from round to round, so it is emptied to compare exactly one message per
        // case.
        platform.registro.clear();
        const bool bolAbierto = fDialogo([&](frmFiltro& d) {
            // Both boxes are blanked so that a case does not depend on the values the dialog
            // offers.
            d.txtFecha(0)->clear();
            d.txtFecha(1)->clear();
            if (*c.desde)
                fEscribir(d.txtFecha(0), QString::fromLatin1(c.desde));
            if (*c.hasta)
                fEscribir(d.txtFecha(1), QString::fromLatin1(c.hasta));
            d.txtTexto()->setText(QString::fromLatin1(c.texto));
            d.cmdAceptar()->click();
        });
        EXPECT_TRUE(bolAbierto) << c.mensaje;
        EXPECT_EQ(fMensajes(),
            QStringList {QStringLiteral("MsgBox[Exclamation,Ok] ") + QString::fromUtf8(c.mensaje)});
        // A refusal leaves the list whole and "Quitar Filtro" disabled, also when the search ran
        // and found nothing.
        EXPECT_EQ(host.filas.rowTotal(), 3);
        EXPECT_FALSE(quitar.isEnabled());
    }
}

TEST_F(FilterDialog, DateBoxTakesDigitsOnlyWhenTyped)
{
    fDialogo([&](frmFiltro& d) {
        // The letters, the slash and the dash are dropped as they are typed, which leaves 1, 5, 0,
        // 3, 0, 8. Below, the seventh digit of "1503081" is not taken either.
        fEscribir(d.txtFecha(0), QStringLiteral("1a5/0-3x08"));
        EXPECT_EQ(d.txtFecha(0)->text(), QStringLiteral("150308"));
        fEscribir(d.txtFecha(0), QStringLiteral("1503081"));
        EXPECT_EQ(d.txtFecha(0)->text(), QStringLiteral("150308"));
        // Pasted text is not typed: the check refuses it.
        d.txtFecha(0)->setText(QStringLiteral("ab12cd"));
        d.cmdAceptar()->click();
    });
    EXPECT_EQ(fMensajes(), QStringList {"MsgBox[Exclamation,Ok] Fecha no válida."});
}

TEST_F(FilterDialog, TextModesAndEveryFileGone)
{
    fDialogo([&](frmFiltro& d) {
        d.txtTexto()->setText(QStringLiteral("  playa, 2008,  "));
        // The third mode keeps names with none of the terms. Both other names contain "playa", so
        // just "campo.jpg" stays.
        d.optTexto(2)->click();
        // Choosing a mode hands the focus back to the text box, so the user can go on typing.
        EXPECT_TRUE(d.txtTexto()->hasFocus());
        d.cmdAceptar()->click();
    });
    EXPECT_EQ(fNombres(), (std::vector<QString> {"campo.jpg"}));
    EXPECT_EQ(filtro.memoria().intFiltroModo, 2);

    // Filtered further: its files deleted meanwhile, nothing passes and the list stays.
    ASSERT_TRUE(QFile::remove(dir.filePath("campo.jpg")));
    platform.registro.clear();
    EXPECT_TRUE(fDialogo([&](frmFiltro& d) {
        // "campo" contains "a", so the text alone would match; the refusal comes from the deleted
        // file.
        d.txtTexto()->setText(QStringLiteral("a"));
        d.optTexto(1)->click();
        d.cmdAceptar()->click();
    }));
    EXPECT_EQ(fMensajes(), QStringList {"MsgBox[Exclamation,Ok] No se ha encontrado ninguna imagen."});
    EXPECT_EQ(host.filas.rowTotal(), 1);
}

TEST_F(FilterDialog, KeepingEveryRowLeavesQuitarDisabled)
{
    fDialogo([&](frmFiltro& d) {
        // From 1 January 2000 on, every file passes. The row's date is still refreshed from the
        // disk, but with no row removed there is no reordering and nothing for "Quitar Filtro" to
        // undo.
        d.txtFecha(0)->setText(QStringLiteral("010100"));
        d.cmdAceptar()->click();
    });
    EXPECT_EQ(host.filas.rowTotal(), 3);
    EXPECT_EQ(host.contexto.cell(1, Cell::Date), QStringLiteral("2007/07/01 12:00:00"));
    EXPECT_EQ(host.intReordenadas, 0);
    EXPECT_FALSE(quitar.isEnabled());
}

TEST_F(FilterDialog, CancelAndEscChangeNothing)
{
    // A value put in the memory beforehand shows that leaving the dialog does not store the text
    // typed in it.
    filtro.memoria().strFiltroTexto = QStringLiteral("viejo");
    for (int intVez = 0; intVez < 2; ++intVez) {
        const bool bolAbierto = fDialogo([&](frmFiltro& d) {
            d.txtTexto()->setText(QStringLiteral("playa"));
            d.chkCarpeta()->setChecked(true);
            // The first round leaves by the button, the second by Esc pressed inside the text box.
            if (intVez == 0)
                d.cmdCancelar()->click();
            else
                QTest::keyClick(d.txtTexto(), Qt::Key_Escape);
        });
        EXPECT_FALSE(bolAbierto);
        EXPECT_EQ(host.filas.rowTotal(), 3);
        EXPECT_EQ(filtro.memoria().strFiltroTexto, QStringLiteral("viejo"));
        EXPECT_EQ(filtro.memoria().strFiltroCarpeta, QStringLiteral("N"));
    }
    // Enter in any control accepts.
    fDialogo([&](frmFiltro& d) {
        d.txtTexto()->setText(QStringLiteral("playa"));
        // The key goes to the check box, which has no accept action of its own; the two names with
        // "playa" remaining show that the dialog took it.
        QTest::keyClick(d.chkCarpeta(), Qt::Key_Return);
    });
    EXPECT_EQ(host.filas.rowTotal(), 2);
}

TEST_F(FilterDialog, KeysAndQuitarFiltro)
{
    // Shift+F with "Quitar Filtro" disabled does nothing; Ctrl+F opens the dialog.
    EXPECT_TRUE(teclas.fKeyDown(Qt::Key_F, Qt::ShiftModifier));
    EXPECT_TRUE(platform.registro.isEmpty());
    bool bolAbierto = false;
    // Set directly, not through fDialogo, because here a key press must open the dialog. The hook
    // has to end with an accepted filter, since nothing else closes the dialog.
    filtro.alAbrir = [&](frmFiltro& d) {
        bolAbierto = true;
        // A second request while the dialog runs is ignored.
        filtro.fAplicarFiltro(false);
        d.txtTexto()->setText(QStringLiteral("2008"));
        d.cmdAceptar()->click();
    };
    teclas.fKeyDown(Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(bolAbierto);
    // Applying a filter works on the rows in hand; only taking it off reloads the list.
    EXPECT_EQ(host.intRecargas, 0);
    ASSERT_TRUE(quitar.isEnabled());

    // The answer is queued before the key is pressed, since the question is asked and answered
    // within that press. Cancel keeps the filter and reloads nothing.
    platform.fResponder(MsgResult::Cancel);
    teclas.fKeyDown(Qt::Key_F, Qt::ShiftModifier);
    EXPECT_EQ(platform.registro, QStringList {"MsgBox[Question,OkCancel] ¿Quitar Filtro?"});
    EXPECT_EQ(host.intRecargas, 0);
    platform.fResponder(MsgResult::Ok);
    teclas.fKeyDown(Qt::Key_F, Qt::ShiftModifier);
    EXPECT_EQ(host.intRecargas, 1);
    EXPECT_FALSE(quitar.isEnabled());
}
