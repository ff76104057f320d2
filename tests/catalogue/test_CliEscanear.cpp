// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestUtil.h"
#include "catalogue/FolderWalk.h"
#include "catalogue/mdlMain.h"

#include <QProcess>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace lumetra;
using namespace lumetra::test;

namespace {

struct Salida {
    int codigo;
    QByteArray out, err;
};

// codigo is -1 when the program was killed.
Salida fCli(const QStringList& args, const QString& strMatarEn = {}, const QString& strStdout = {})
{
    QProcess p;
    p.setProgram(QStringLiteral(LUMETRA_CLI));
    p.setArguments(QStringList {"escanear"} + args);
    if (!strMatarEn.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LUMETRA_KILL_AT", strMatarEn);
        p.setProcessEnvironment(env);
    }
    if (!strStdout.isEmpty())
        p.setStandardOutputFile(strStdout);
    p.start();
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
        p.readAllStandardError()};
}

} // namespace

TEST(Cli, EscanearComoElCatalogo)
{
    ASSERT_TRUE(QFileInfo::exists(QStringLiteral(LUMETRA_CLI)));
    QTemporaryDir dir, dirSalida;
    writeFile(dir.filePath("a b/ñ.jpg"), "123");
    writeFile(dir.filePath("c.mp4"), "1");
    WalkParams p;
    p.folder = fRutaBarra(dir.path());
    p.outputFile = dirSalida.filePath("esperado.dat");
    ASSERT_TRUE(fEjecutarBusqueda(p));
    const QByteArray esperado = readFile(p.outputFile);

    Salida s = fCli({dir.path()});
    EXPECT_EQ(s.codigo, 0);
    EXPECT_EQ(s.out, esperado);
    s = fCli({dir.path(), dirSalida.filePath("salida.dat")});
    EXPECT_EQ(s.codigo, 0);
    EXPECT_EQ(s.out, "");
    EXPECT_EQ(readFile(dirSalida.filePath("salida.dat")), esperado);

    // A root that is not there cannot run, and leaves an existing SALIDA as it was.
    s = fCli({dir.filePath("no_existe"), dirSalida.filePath("salida.dat")});
    EXPECT_EQ(s.codigo, 2);
    EXPECT_EQ(s.err,
        "lumetra-cli: " + QFile::encodeName(dir.filePath("no_existe")) + ": No such file or directory\n");
    EXPECT_EQ(s.out, "");
    EXPECT_EQ(readFile(dirSalida.filePath("salida.dat")), esperado);

    // An output it cannot write: a missing folder, or a full standard output.
    s = fCli({dir.path(), dirSalida.filePath("falta/salida.dat")});
    EXPECT_EQ(s.codigo, 2);
    EXPECT_TRUE(s.err.startsWith("lumetra-cli: ")) << s.err.toStdString();
    EXPECT_TRUE(s.err.endsWith(": No such file or directory\n")) << s.err.toStdString();
    s = fCli({dir.path()}, {}, "/dev/full");
    EXPECT_EQ(s.codigo, 2);
    EXPECT_EQ(s.err, "lumetra-cli: error de escritura en la salida estándar: No space left on device\n");
}

// Left out, said, and a skip: status 1.
TEST(Cli, EscanearNombresQueNoCabenSeOmiten)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("a.jpg"), "1");
    writeFile(dir.path() + "/mal\nnombre.jpg", "1");
    // A Latin-1 folder name: made with the raw bytes, which no QString round trip would keep.
    const QByteArray latin = QFile::encodeName(dir.path()) + "/lat\xe9n";
    ASSERT_EQ(::mkdir(latin.constData(), 0755), 0);
    ::close(::open((latin + "/b.jpg").constData(), O_WRONLY | O_CREAT, 0644));
    const Salida s = fCli({dir.path()});
    EXPECT_EQ(s.codigo, 1);
    EXPECT_TRUE(s.err.contains("/mal\\nnombre.jpg: omitido: ")) << s.err.toStdString();
    EXPECT_TRUE(s.err.contains("/lat\\xE9n: omitido: ")) << s.err.toStdString();
    EXPECT_EQ(s.err.count("lumetra-cli: "), 2);
    EXPECT_EQ(s.err.count('\n'), 2);
    EXPECT_TRUE(s.out.contains("/a.jpg\r\n"));
    EXPECT_FALSE(s.out.contains("b.jpg"));
}

// A build killed at any step leaves the old catalogue whole; the one that finishes replaces it
// whole, and its own temporary file is not in the listing.
TEST(Cli, EscanearMatadoDejaElCatalogoAnterior)
{
    QTemporaryDir dir;
    for (int i = 0; i < 50; ++i)
        writeFile(dir.filePath(QString("f%1/IMG_%2.JPG").arg(i % 5).arg(i)), QByteArray(i, 'x'));
    const QString strDat = dir.filePath("Lumetra.dat");
    const QByteArray anterior = "/viejo/a.jpg\r\n2001/01/01 00:00:00\r\n 1 \r\n";
    for (const char* punto : {"walk-write", "atomic-before-sync", "atomic-before-rename"}) {
        writeFile(strDat, anterior);
        const Salida s = fCli({dir.path(), strDat}, punto);
        EXPECT_EQ(s.codigo, -1) << punto << " was not reached";
        EXPECT_EQ(readFile(strDat), anterior) << punto;
    }
    // A killed build leaves its temporary file; each build clears those of the builds before it and
    // does not list them.
    EXPECT_EQ(QDir(dir.path()).entryList({".Lumetra.dat.tmp*"}, QDir::Files | QDir::Hidden).size(), 1);
    writeFile(strDat, anterior);
    const Salida s = fCli({dir.path(), strDat}, "atomic-after-rename");
    EXPECT_EQ(s.codigo, -1);
    const QByteArray nuevo = readFile(strDat);
    EXPECT_EQ(nuevo.count("\r\n"), 3 * 51); // 50 photos and the old catalogue itself
    EXPECT_TRUE(nuevo.contains("/Lumetra.dat\r\n"));
    EXPECT_FALSE(nuevo.contains(".tmp"));
    EXPECT_TRUE(QDir(dir.path()).entryList({".Lumetra.dat.tmp*"}, QDir::Files | QDir::Hidden).isEmpty());
}

// A folder it cannot read: the rest is listed and written, and the status says something was skipped.
TEST(Cli, EscanearCarpetaIlegibleSale1)
{
    QTemporaryDir dir, dirSalida;
    writeFile(dir.filePath("a.jpg"), "1");
    writeFile(dir.filePath("prohibida/b.jpg"), "1");
    ::chmod(QFile::encodeName(dir.filePath("prohibida")).constData(), 0);
    fAbrirATodos(dir.path(), 0755);
    fAbrirATodos(dirSalida.path());
    const QByteArray raiz = QFile::encodeName(dir.path());
    const QByteArray salida = QFile::encodeName(dirSalida.filePath("salida.dat"));
    // As "nobody", so that the permission bits bite even for root.
    const int intCodigo = test::asNobody([&] {
        ::execl(LUMETRA_CLI, LUMETRA_CLI, "escanear", raiz.constData(), salida.constData(), nullptr);
        return 127;
    });
    ::chmod(QFile::encodeName(dir.filePath("prohibida")).constData(), 0755);
    EXPECT_EQ(intCodigo, 1);
    const QByteArray listado = readFile(dirSalida.filePath("salida.dat"));
    EXPECT_TRUE(listado.contains("/a.jpg\r\n"));
    EXPECT_FALSE(listado.contains("b.jpg"));
}
