// SPDX-License-Identifier: GPL-3.0-or-later
// lumetra-abrir given a file: the tree it opens (the nearest folder above with a catalogue) and the
// row the window starts on (the file, or the listed row nearest to it by date).

#include "FileRoot.h"
#include "IniFile.h"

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
