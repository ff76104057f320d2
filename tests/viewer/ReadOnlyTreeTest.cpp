// SPDX-License-Identifier: GPL-3.0-or-later
// A tree the user cannot write into (here a file system mounted read-only, as a DVD is) opens as
// any other: its catalogue, settings and help page go to the user's cache, and the commands that
// would change its files say once that they cannot.

#include "app/MainWindow.h"
#include "catalogue/CatalogueModel.h"
#include "catalogue/HelpPage.h"
#include "catalogue/RootFiles.h"
#include "support/FakePlatform.h"
#include "support/SmallTmpfs.h"
#include "viewer/CatalogueView.h"
#include "viewer/MainMenu.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace lumetra;

namespace {

const QString kMsgSoloLectura
    = QStringLiteral("MsgBox[Information,Ok] ") + QString::fromUtf8(kMsgArbolSoloLectura);
const QString kMsgOrden = QStringLiteral("MsgBox[Information,Ok] ") + QString::fromUtf8(kMsgOrdenSoloLectura);
const QString kMsgCrear
    = QStringLiteral("MsgBox[Information,Ok] Se va a crear el fichero de información de las imágenes.");

QStringList fMensajes(const test::FakePlatform& p)
{
    QStringList r;
    for (const QString& s : p.registro)
        if (s.startsWith(QLatin1String("MsgBox[")) && !s.contains(QLatin1String("Thumbnail")))
            r << s;
    return r;
}

} // namespace

TEST(ReadOnlyTree, OpensWithItsFilesInTheCacheAndSaysOnceThatItCannotBeChanged)
{
    test::SmallTmpfs fs(1 << 20);
    if (!fs.valid())
        GTEST_SKIP() << "no tmpfs to mount";
    const QString raiz = QString::fromStdString(fs.path()) + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(raiz + "2009"));
    for (const char* nombre : {"2009/a.jpg", "b.jpg"}) {
        QFile f(raiz + nombre);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    if (!fs.remountReadOnly())
        GTEST_SKIP() << "cannot remount read-only";
    QTemporaryDir temporal;
    const QString cache = cacheFolderOf(raiz);

    auto fArrancar = [&](test::FakePlatform& platform) {
        platform.carpetaTemporal = temporal.path() + QLatin1Char('/');
        auto v = std::make_unique<MainWindow>(
            platform, QStringList {QStringLiteral("___") + raiz}, QStringLiteral("/nonexistent/program"));
        EXPECT_TRUE(v->fCargar());
        return v;
    };

    {
        test::FakePlatform platform;
        auto v = fArrancar(platform);
        // Said once, then the first start's ordinary build, into the cache.
        EXPECT_EQ(fMensajes(platform), (QStringList {kMsgSoloLectura + "\r\n\r\n" + cache, kMsgCrear}));
        EXPECT_EQ(v->lngUltimaFila() + 1, 2);
        EXPECT_TRUE(QFileInfo(cache + "Lumetra.dat").isFile());
        EXPECT_FALSE(QFileInfo::exists(raiz + "Lumetra.dat"));
        EXPECT_FALSE(v->bolEscritura());

        // Settings are remembered (checked after the restart below).
        v->menu().mnuOpcionesThump[0]->trigger();

        // The help page is written beside the tree's other files, and that is the page opened.
        platform.registro.clear();
        v->menu().mnuAyudaAyuda->trigger();
        EXPECT_TRUE(QFileInfo(cache + QLatin1String(kAyudaArchivo)).isFile());
        EXPECT_EQ(platform.registro, QStringList {QStringLiteral("Abrir ") + cache + kAyudaArchivo});

        // W says once that the tree cannot be changed, not once per file; a second W is silent.
        platform.registro.clear();
        v->lstFotos()->setFocus();
        QTest::keyClick(v->lstFotos(), Qt::Key_W);
        QTest::keyClick(v->lstFotos(), Qt::Key_W, Qt::ShiftModifier);
        EXPECT_EQ(fMensajes(platform), QStringList {kMsgOrden});
    }
    {
        // The second start reads the cached catalogue without a word and keeps the size chosen.
        test::FakePlatform platform;
        auto v = fArrancar(platform);
        EXPECT_EQ(fMensajes(platform), QStringList {});
        EXPECT_EQ(v->lngUltimaFila() + 1, 2);
        EXPECT_EQ(MainMenu::fMarcada(v->menu().mnuOpcionesThump), 0);
    }
}
