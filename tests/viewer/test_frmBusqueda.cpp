// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up and scan window as the user meets them: what is said about the catalogue, the
// names a walk leaves out, the date-format check, and the scan window's frame.

#include "support/FakePlatform.h"
#include "support/WindowTest.h"
#include "viewer/frmBusqueda.h"
#include "viewer/frmMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace lumetra;
using lumetra::test::FakePlatform;

namespace {

using StartWindow = lumetra::test::WindowTest;

} // namespace

TEST_F(StartWindow, UnreadableCatalogueShowsItsError)
{
    // A folder named like the catalogue is not an empty tree.
    ASSERT_TRUE(QDir().mkpath(fRaiz() + "Lumetra.dat"));
    auto v = fArrancar();
    EXPECT_EQ(
        fMensajes(), QStringList {"MsgBox[Exclamation,Ok] 21: Is a directory\r\n" + fRaiz() + "Lumetra.dat"});
}

TEST_F(StartWindow, NamesLeftOutAreCountedInOneMessage)
{
    const QByteArray r8 = QFile::encodeName(fRaiz());
    QFile f(fRaiz() + "a.jpg");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    for (int i = 0; i < 7; ++i)
        ::close(::open((r8 + "x\n" + QByteArray::number(i) + ".jpg").constData(), O_CREAT | O_WRONLY, 0644));
    auto v = fArrancar();
    const QStringList m = fMensajes();
    ASSERT_EQ(m.size(), 2) << m.join('|').toStdString();
    EXPECT_TRUE(m[0].startsWith("MsgBox[Information,Ok] Se va a crear"));
    EXPECT_TRUE(m[1].startsWith("MsgBox[Exclamation,Ok] Se han dejado fuera de la lista 7 archivos"))
        << m[1].toStdString();
    EXPECT_EQ(m[1].count("\r\n" + fRaiz() + "x\\n"), int(frmBusqueda::kOmitidosMostrados));
    EXPECT_TRUE(m[1].endsWith("\r\n..."));
}

TEST_F(StartWindow, DateFormatIsCheckedFirst)
{
    platform.formatoFecha = "d/M/yy";
    auto v = fArrancar(false);
    EXPECT_EQ(fMensajes(),
        QStringList {"MsgBox[Critical,Ok] Para que el programa funcione correctamente el formato "
                     "de la fecha debe ser 'dd/MM/yyyy'."});
}

TEST(ScanWindowFrame, HasNoMinimiseOrMaximiseButton)
{
    FakePlatform platform;
    frmBusqueda ventana(platform);
    const Qt::WindowFlags f = ventana.windowFlags();
    // Without CustomizeWindowHint the window manager adds its own buttons.
    EXPECT_TRUE(f.testFlag(Qt::CustomizeWindowHint));
    EXPECT_TRUE(f.testFlag(Qt::WindowTitleHint));
    EXPECT_FALSE(f.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(f.testFlag(Qt::WindowMaximizeButtonHint));
}
