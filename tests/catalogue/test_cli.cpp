/*
 * Runs the command-line program as a child process and holds its scan to the catalogue
 * fEjecutarBusqueda writes for the same tree. The expected bytes are made on the spot, so the
 * dates of the new files need not be known. Exit code, output and error text are checked for good
 * and bad arguments.
 */
#include "TestUtil.h"
#include "FolderWalk.h"
#include "mdlMain.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumetra;
using namespace lumetra::test;

namespace {

struct Salida {
    int codigo;
    QByteArray out, err;
};

Salida fCli(const QStringList& args)
{
    QProcess p;
    p.setProgram(QStringLiteral(LUMETRA_CLI));
    p.setArguments(QStringList {"escanear"} + args);
    p.start();
    p.waitForFinished(60000);
    // A crash becomes -1, apart from the codes 0, 1 and 2 the test looks for.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
        p.readAllStandardError()};
}

} // namespace

TEST(Cli, EscanearComoElCatalogo)
{
    ASSERT_TRUE(QFileInfo::exists(QStringLiteral(LUMETRA_CLI)));
    // Results go to a second folder, so that the tree stays the same from one scan to the next.
    QTemporaryDir dir, dirSalida;
    fEscribir(dir.filePath("a b/ñ.jpg"), "123");
    fEscribir(dir.filePath("c.mp4"), "1");
    WalkParams p;
    p.pstrRuta = fRutaBarra(dir.path());
    p.pstrFile = dirSalida.filePath("esperado.dat");
    ASSERT_TRUE(fEjecutarBusqueda(p));
    const QByteArray esperado = fLeer(p.pstrFile);

    Salida s = fCli({dir.path()});
    EXPECT_EQ(s.codigo, 0);
    EXPECT_EQ(s.out, esperado);
    s = fCli({dir.path(), dirSalida.filePath("salida.dat")});
    EXPECT_EQ(s.codigo, 0);
    EXPECT_EQ(s.out, "");
    EXPECT_EQ(fLeer(dirSalida.filePath("salida.dat")), esperado);

    s = fCli({dir.filePath("no_existe")});
    EXPECT_EQ(s.codigo, 1);
    EXPECT_TRUE(s.err.contains("2: No such file or directory\n")) << s.err.toStdString();
    EXPECT_EQ(s.out, "");

    // No root, one argument too many and an empty root are errors of usage.
    for (const QStringList& args : {QStringList {}, QStringList {"a", "b", "c"}, QStringList {""}}) {
        s = fCli(args);
        EXPECT_EQ(s.codigo, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(s.err.contains("uso: lumetra-cli escanear RAIZ [SALIDA]"));
    }
}
