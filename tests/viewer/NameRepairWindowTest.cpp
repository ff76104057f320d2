// SPDX-License-Identifier: GPL-3.0-or-later
// "Renombrar ..." in the scan's warning about names that are not UTF-8: asks with the list of old
// and new names, renames, lists the mended files, and the menu's undo puts the old names back.

#include "catalogue/CatalogueModel.h"
#include "support/FakePlatform.h"
#include "support/WindowTest.h"
#include "viewer/MainMenu.h"
#include "viewer/frmMain.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace lumetra;

namespace {

class NameRepairWindow : public test::WindowTest {
protected:
    void fCrearBytes(const char* nombre)
    {
        const int fd
            = ::open((QFile::encodeName(fRaiz()) + nombre).constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "x", 1), 1);
        ::close(fd);
    }
    bool fExiste(const char* nombre) const
    {
        return ::access((QFile::encodeName(fRaiz()) + nombre).constData(), F_OK) == 0;
    }
};

} // namespace

TEST_F(NameRepairWindow, RenombrarAsksRenamesListsAndTheUndoPutsTheOldNameBack)
{
    fCrearBytes("caf\xE9.jpg");
    fCrearBytes("ok.jpg");
    // "Se va a crear ...", then the warning: "Renombrar ...", then the question: yes, then what it did.
    for (MsgResult r : {MsgResult::Ok, MsgResult::Renombrar, MsgResult::Yes, MsgResult::Ok})
        platform.fResponder(r);
    auto v = fArrancar();
    const QStringList m = fMensajes();
    ASSERT_EQ(m.size(), 4) << m.join('\n').toStdString();
    EXPECT_TRUE(
        m[1].startsWith("MsgBox[Exclamation,OkRenombrar] Se han dejado fuera de la lista 1 archivos"));
    EXPECT_EQ(m[2],
        "MsgBox[Question,YesNo] Se va a renombrar 1 archivo o carpeta cuyo nombre no es UTF-8, con su "
        "lectura en "
        "Windows-1252:\r\n\r\n"
            + fRaiz()
            + "caf\\xE9.jpg  ->  café.jpg\r\n\r\n«Deshacer última corrección» podrá deshacer este cambio."
              "\r\n\r\n¿Renombrar?");
    EXPECT_EQ(m[3], "MsgBox[Information,Ok] Se ha renombrado 1 archivo o carpeta.");
    EXPECT_TRUE(fExiste("caf\xC3\xA9.jpg"));
    EXPECT_FALSE(fExiste("caf\xE9.jpg"));
    ASSERT_EQ(v->lngUltimaFila() + 1, 2);
    EXPECT_TRUE(v->fCelda(1, Cell::Name) == "café.jpg" || v->fCelda(2, Cell::Name) == "café.jpg");

    // The undo asks, puts the old name back, says so and walks the tree again: the name is left out
    // again, and the warning offers to mend it again (declined here).
    QAction* deshacer
        = v->menu().mnuOpciones->findChild<QAction*>(QStringLiteral("mnuOpcionesDeshacerFechas"));
    ASSERT_NE(deshacer, nullptr);
    platform.registro.clear();
    for (MsgResult r : {MsgResult::Yes, MsgResult::Ok, MsgResult::Ok})
        platform.fResponder(r);
    deshacer->trigger();
    const QStringList u = fMensajes();
    ASSERT_EQ(u.size(), 3) << u.join('\n').toStdString();
    EXPECT_TRUE(u[0].startsWith("MsgBox[Question,YesNo] ¿Deshacer la última corrección de fechas?"));
    EXPECT_EQ(u[1], "MsgBox[Information,Ok] Se ha devuelto 1 archivo a su nombre y su fecha anteriores.");
    EXPECT_TRUE(u[2].startsWith("MsgBox[Exclamation,OkRenombrar] Se han dejado fuera")) << u[2].toStdString();
    EXPECT_TRUE(fExiste("caf\xE9.jpg"));
    EXPECT_EQ(v->lngUltimaFila() + 1, 1);
}

TEST_F(NameRepairWindow, AMendingCutShortIsResolvedAtStartAndTheTreeWalkedAgain)
{
    fCrearBytes("caf\xE9.jpg");
    fCrearBytes("ok.jpg");
    QProcess escanear;
    escanear.start(QStringLiteral(LUMETRA_CLI), {"escanear", fRaiz(), fRaiz() + "Lumetra.dat"});
    ASSERT_TRUE(escanear.waitForFinished(60000));
    QProcess nombres;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LUMETRA_KILL_AT", "fechas-antes-marca");
    nombres.setProcessEnvironment(env);
    nombres.start(QStringLiteral(LUMETRA_CLI), {"nombres", fRaiz(), "--aplicar"});
    ASSERT_TRUE(nombres.waitForFinished(60000));
    ASSERT_EQ(nombres.exitStatus(), QProcess::CrashExit);
    ASSERT_TRUE(fExiste("caf\xC3\xA9.jpg"));

    auto v = fArrancar();
    const QStringList m = fMensajes();
    ASSERT_EQ(m.size(), 1) << m.join('\n').toStdString();
    EXPECT_TRUE(
        m[0].startsWith("MsgBox[Information,Ok] El último cambio de los nombres que no son UTF-8 no terminó. "
                        "Nombres que quedan cambiados: 1."))
        << m[0].toStdString();
    // Listed at once, without an F5: the catalogue was walked again.
    ASSERT_EQ(v->lngUltimaFila() + 1, 2);
    EXPECT_TRUE(v->fCelda(1, Cell::Name) == "café.jpg" || v->fCelda(2, Cell::Name) == "café.jpg");
}
