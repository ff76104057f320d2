// SPDX-License-Identifier: GPL-3.0-or-later
// lumetra-abrir given a file: the tree it opens (the nearest folder above with a catalogue) and the
// row the window starts on (the file, or the listed row nearest to it by date).

#include "catalogue/IniFile.h"
#include "catalogue/RootFiles.h"
#include "catalogue/mdlMain.h"
#include "launcher/FileRoot.h"
#include "support/SmallTmpfs.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumetra;

namespace {

class LaunchFile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString fRaiz() const { return dir.path() + QStringLiteral("/arbol/"); }
    // A file with this modification time, relative to the temporary folder.
    QString fArchivo(const QString& rel, const QDateTime& fecha)
    {
        const QString ruta = dir.path() + QLatin1Char('/') + rel;
        QDir().mkpath(QFileInfo(ruta).path());
        QFile f(ruta);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.flush();
        EXPECT_TRUE(f.setFileTime(fecha, QFileDevice::FileModificationTime));
        return ruta;
    }
    // The catalogue listing these files, as the walk writes it.
    void fCatalogo(const QString& raiz, const QStringList& rutas)
    {
        QByteArray datos;
        for (const QString& r : rutas)
            datos += QFile::encodeName(r) + "\r\n"
                + QFileInfo(r).lastModified().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")).toLatin1()
                + "\r\n1\r\n";
        QFile f(raiz + QStringLiteral("Lumetra.dat"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(datos);
    }
    static QDateTime fDia(int d, int h = 12) { return QDateTime(QDate(2009, 7, d), QTime(h, 0)); }

    QTemporaryDir dir;
};

TEST_F(LaunchFile, TheNearestFolderAboveWithACatalogueIsTheRoot)
{
    const QString foto = fArchivo(QStringLiteral("arbol/2009/julio/a.jpg"), fDia(10));
    EXPECT_EQ(catalogueRootOf(foto), QString()) << "no catalogue anywhere above";
    fCatalogo(fRaiz(), {});
    EXPECT_EQ(catalogueRootOf(foto), fRaiz());
    // A catalogue in a folder below the file's does not count; one in the file's own folder does.
    QDir().mkpath(fRaiz() + QStringLiteral("2009/julio/sub"));
    fCatalogo(fRaiz() + QStringLiteral("2009/julio/sub/"), {});
    EXPECT_EQ(catalogueRootOf(foto), fRaiz());
    fCatalogo(fRaiz() + QStringLiteral("2009/julio/"), {});
    EXPECT_EQ(catalogueRootOf(foto), fRaiz() + QStringLiteral("2009/julio/"));
}

TEST_F(LaunchFile, TheFileItselfOrTheListedRowNearestByDate)
{
    const QString a = fArchivo(QStringLiteral("arbol/a.jpg"), fDia(10));
    const QString b = fArchivo(QStringLiteral("arbol/2009/b.jpg"), fDia(14));
    const QString v = fArchivo(QStringLiteral("arbol/2009/v.mp4"), fDia(12));
    fCatalogo(fRaiz(), {a, b, v});
    const QString nueva = fArchivo(QStringLiteral("arbol/2009/nueva.jpg"), fDia(13, 6)); // not walked yet
    const QString empate = fArchivo(QStringLiteral("arbol/empate.jpg"), fDia(12)); // as near to a as to b
    const QString fuera = fArchivo(QStringLiteral("otra/c.jpg"), fDia(10));

    EXPECT_EQ(rowToShow(fRaiz(), b), b);
    EXPECT_EQ(rowToShow(fRaiz(), v), v);
    EXPECT_EQ(rowToShow(fRaiz(), nueva), v);
    EXPECT_EQ(rowToShow(fRaiz(), fuera), QString());
    // The media kind shown counts: with photos only, the video is not listed.
    IniFile ini(fRaiz(), true);
    ASSERT_TRUE(ini.fEscribirFotoVideo(0).ok());
    EXPECT_EQ(rowToShow(fRaiz(), v), a) << "12:00 is as near to a (10th, 12:00) as to b: the earlier";
    EXPECT_EQ(rowToShow(fRaiz(), nueva), b);
    EXPECT_EQ(rowToShow(fRaiz(), empate), a);

    ASSERT_TRUE(makeCurrent(fRaiz(), b));
    EXPECT_EQ(IniFile(fRaiz(), true).fLeerSelec(), b);
}

} // namespace

// A tree that cannot be written (a DVD, a read-only share) keeps its catalogue and settings in the
// user's cache: a file in it still opens its tree, on that file, and the row to show is stored there.
TEST_F(LaunchFile, AReadOnlyTreeIsFoundByTheCatalogueInTheCache)
{
    test::SmallTmpfs fs(1 << 20);
    if (!fs.valid())
        GTEST_SKIP() << "no tmpfs";
    QTemporaryDir cache;
    const QByteArray antes = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    const QString raiz = fRutaBarra(QString::fromStdString(fs.path()) + QStringLiteral("/dvd"));
    ASSERT_TRUE(QDir().mkpath(raiz + QStringLiteral("2009")));
    const QString a = raiz + QStringLiteral("2009/a.jpg"), b = raiz + QStringLiteral("2009/b.jpg");
    for (const QString& ruta : {a, b}) {
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.flush();
        ASSERT_TRUE(f.setFileTime(fDia(10), QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(fs.remountReadOnly());
    EXPECT_EQ(catalogueRootOf(b), QString()) << "no catalogue yet, in the tree or the cache";

    const RootFiles archivos = rootFiles(raiz);
    ASSERT_FALSE(archivos.treeWritable);
    ASSERT_TRUE(archivos.filesWritable);
    fCatalogo(archivos.folder, {a, b});
    EXPECT_EQ(catalogueRootOf(b), raiz);
    EXPECT_EQ(rowToShow(raiz, b), b);
    EXPECT_TRUE(makeCurrent(raiz, b));
    EXPECT_EQ(IniFile(rootFiles(raiz, RootUse::Read)).fLeerSelec(), b);
    if (antes.isNull())
        qunsetenv("XDG_CACHE_HOME");
    else
        qputenv("XDG_CACHE_HOME", antes);
}
