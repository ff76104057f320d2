// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImagingFixtures.h"
#include "imaging/ThumbnailCache.h"
#include "support/SmallTmpfs.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <unistd.h>

using namespace lumetra::test;
using lumetra::test::SmallTmpfs;

namespace {

// Runs the command line program's miniaturas command as a separate process and checks what a user
// can see of it: the ok or fallo lines, the exit code and the entry in the thumbnail cache. Photos
// live under raiz in a temporary folder, which also holds the cache that ejecutar sets through
// XDG_CACHE_HOME, so a test creates its photos with foto before running the command. The expected
// codes are 0 when the photos were done, 1 when a file failed or the folder gave nothing to do,
// and 2 for a usage error or output that cannot be written.
struct Ejecucion {
    int codigo = -1;
    QString salida;
};

class CliMiniaturas : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString strCli;
    void SetUp() override
    {
        strCli = QStringLiteral(LUMETRA_CLI);
        ASSERT_TRUE(QFile::exists(strCli)) << strCli.toStdString();
        ASSERT_TRUE(dir.isValid());
    }
    // Waits up to a minute for the child and returns its exit code with its standard output. When
    // strSalida is given the output goes to that path instead, so salida comes back empty and only
    // codigo is of use.
    Ejecucion ejecutar(const QStringList& args, const QString& strCarpeta = {}, const QString& strSalida = {})
    {
        QProcess p;
        if (!strCarpeta.isEmpty())
            p.setWorkingDirectory(strCarpeta);
        if (!strSalida.isEmpty())
            p.setStandardOutputFile(strSalida);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Keeps the child's thumbnails inside the temporary folder, which is also where enCache
        // looks for them.
        env.insert("XDG_CACHE_HOME", dir.path() + "/cache");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.start(strCli, QStringList {"miniaturas"} + args);
        EXPECT_TRUE(p.waitForFinished(60000));
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput())};
    }
    // The name may hold subfolders, as in "2008/vieja.jpg", and they are created first. The
    // returned path is absolute, the same form the command prints, so tests can build the expected
    // output from it.
    QString foto(const QString& nombre)
    {
        const QString ruta = dir.path() + "/raiz/" + nombre;
        QDir().mkpath(QFileInfo(ruta).path());
        EXPECT_TRUE(fEscribirArchivo(ruta, fJpeg(fConMarca(400, 300, Qt::red, Qt::blue))));
        return ruta;
    }
    // The entry name is derived from the file's URI, so the path must be spelled as the command
    // resolved it. Only the existence of the entry is checked, not its picture.
    bool enCache(const QString& ruta) const
    {
        return QFile::exists(dir.path() + "/cache/thumbnails/large/"
            + lumetra::cache::fNombreEntrada(lumetra::cache::fUriDeRuta(ruta)));
    }
};

} // namespace

TEST_F(CliMiniaturas, NamedFilesOneLineEachInOrder)
{
    const QString a = foto("a b.jpg");
    const QString falta = dir.path() + "/raiz/falta.jpg";
    // The name with a space shows that an argument is taken whole. One missing file is enough for
    // exit code 1, yet the photo before it is still made and cached.
    const Ejecucion e = ejecutar({"--tamano", "66", a, falta});
    EXPECT_EQ(e.salida, "ok " + a + "\nfallo " + falta + "\n");
    EXPECT_EQ(e.codigo, 1);
    EXPECT_TRUE(enCache(a));
}

TEST_F(CliMiniaturas, RootMakesTheRowsTheListShows)
{
    const QString vieja = foto("2008/vieja.jpg");
    const QString nueva = foto("2009/nueva.jpg");
    const QString oculta = foto("X_privado/no.jpg");
    const QString video = dir.path() + "/raiz/clip.avi";
    ASSERT_TRUE(fEscribirArchivo(video, "no es un video"));
    // Three lines a file: path, date, size; newest first, so the output shows the list's date order.
    QByteArray dat;
    for (const auto& [ruta, fecha] : {std::pair {nueva, "2009/07/15 18:30:00"},
             {vieja, "2008/03/10 08:15:00"}, {oculta, "2008/01/01 00:00:00"}, {video, "2007/01/01 00:00:00"}})
        dat += QFile::encodeName(ruta) + "\r\n" + fecha + "\r\n" + "1000\r\n";
    ASSERT_TRUE(fEscribirArchivo(dir.path() + "/raiz/Lumetra.dat", dat));
    // Photos only, as the settings say.
    ASSERT_TRUE(fEscribirArchivo(dir.path() + "/raiz/Lumetra.ini", "[GENERAL]\r\nFOTOVIDEO=0\r\n"));
    // Four rows go in and two come out: the clip is dropped because of FOTOVIDEO=0, and the photo
    // under X_privado is left out too. The 2008 photo is printed before the 2009 one although the
    // data file has them the other way round.
    const Ejecucion e = ejecutar({dir.path() + "/raiz"});
    EXPECT_EQ(e.salida, "ok " + vieja + "\nok " + nueva + "\n");
    EXPECT_EQ(e.codigo, 0);
    EXPECT_TRUE(enCache(vieja));
    EXPECT_FALSE(enCache(oculta));
    QFile f(dir.path() + "/raiz/Lumetra.ini");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "[GENERAL]\r\nFOTOVIDEO=0\r\n"); // read, never rewritten

    // This folder was never created, so there is no data file to read; that counts as 1, not as a
    // usage error.
    EXPECT_EQ(ejecutar({dir.path() + "/vacia-sin-datos"}).codigo, 1);
}

TEST_F(CliMiniaturas, UsageErrors)
{
    const QString a = foto("a.jpg");
    // In turn: nothing to do, a size that is not accepted, an option without its value and an
    // unknown option.
    for (const QStringList& args : {QStringList {}, QStringList {"--tamano", "50", a},
             QStringList {"--tamano"}, QStringList {"--grande", a}})
        EXPECT_EQ(ejecutar(args).codigo, 2) << args.join(' ').toStdString();
}

TEST_F(CliMiniaturas, RelativeNameIsTheFileInTheCurrentFolder)
{
    const QString a = foto("DSC_0002.JPG");
    // The child runs inside raiz, so the bare name resolves there; both the printed line and the
    // cache entry use the absolute path.
    const Ejecucion e = ejecutar({"DSC_0002.JPG"}, dir.path() + "/raiz");
    EXPECT_EQ(e.salida, "ok " + a + "\n");
    EXPECT_EQ(e.codigo, 0);
    EXPECT_TRUE(enCache(a));
}

// A cache that cannot take the thumbnails is a file not done, never "ok".
TEST_F(CliMiniaturas, CacheThatTakesNothingIsAFailure)
{
    const QString a = foto("a.jpg");
    // Each case pairs a name for the failure messages with a step that spoils the cache folder.
    // The steps return void because ASSERT_TRUE needs that, and a failed one leaves only the step,
    // not the test.
    const struct {
        const char* nombre;
        std::function<void()> preparar;
    } casos[] = {
        {"a file where the cache folder goes",
            [&] {
                ASSERT_TRUE(QDir().mkpath(dir.path() + "/cache"));
                ASSERT_TRUE(fEscribirArchivo(dir.path() + "/cache/thumbnails", "x"));
            }},
        {"a read-only cache folder",
            [&] {
                ASSERT_TRUE(QDir().mkpath(dir.path() + "/cache/thumbnails/large"));
                ASSERT_TRUE(QFile::setPermissions(
                    dir.path() + "/cache/thumbnails/large", QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            }},
    };
    for (const auto& c : casos) {
        // Clears what the previous case left, since the two cases need different things at
        // cache/thumbnails: a plain file and then a folder.
        QDir(dir.path() + "/cache").removeRecursively();
        QFile::remove(dir.path() + "/cache/thumbnails");
        c.preparar();
        if (::geteuid() == 0 && std::string(c.nombre).find("read-only") != std::string::npos)
            continue; // root writes into read-only folders
        const Ejecucion e = ejecutar({a});
        EXPECT_EQ(e.salida, "fallo " + a + "\n") << c.nombre;
        EXPECT_EQ(e.codigo, 1) << c.nombre;
        EXPECT_FALSE(enCache(a)) << c.nombre;
        // Gives write permission back so that later cleanup can empty the folder. In the first
        // case there is no such folder and the call just fails, which is harmless here.
        QFile::setPermissions(dir.path() + "/cache/thumbnails/large",
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}

TEST_F(CliMiniaturas, CacheOnAFullDiskIsAFailure)
{
    // The process is set up by hand because ejecutar fixes the cache inside dir, while here it
    // must sit on the small file system. The photo stays in dir, so reading it is not affected.
    SmallTmpfs fs(256 * 1024);
    if (!fs.valid())
        GTEST_SKIP() << "no tmpfs";
    const QString a = foto("a.jpg");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CACHE_HOME", QString::fromStdString(fs.path()) + "/cache");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    // The folders are made before the disk is filled, so the failure comes from storing the
    // thumbnail and not from creating its folder.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(fs.path()) + "/cache/thumbnails/large"));
    fs.fill(100);
    p.start(strCli, {"miniaturas", a});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()), "fallo " + a + "\n");
    // Nothing half written is left behind, under its name or a temporary one.
    const QDir large(QString::fromStdString(fs.path()) + "/cache/thumbnails/large");
    // Hidden files are listed too, as a temporary name may start with a dot.
    EXPECT_TRUE(large.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(CliMiniaturas, OutputItCannotWriteStopsTheCommand)
{
    if (!QFile::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    // Writes to /dev/full fail with "no space left", so the photo itself is fine and only the
    // report is lost; that gives 2 rather than the 1 of a failed file.
    const Ejecucion e = ejecutar({foto("a.jpg")}, {}, "/dev/full");
    EXPECT_EQ(e.codigo, 2);
}
