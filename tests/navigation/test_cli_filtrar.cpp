// SPDX-License-Identifier: GPL-3.0-or-later
// lumetra-cli filtrar, run as users run it: rows kept in the catalogue's three-line form, rebuilt
// from the files as they are now, and grep's exit statuses.

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Salida {
    int codigo;
    QByteArray out, err;
};

Salida fFiltrar(const QStringList& args)
{
    QProcess p;
    p.setProgram(QStringLiteral(LUMETRA_CLI));
    p.setArguments(QStringList {QStringLiteral("filtrar")} + args);
    p.start();
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
        p.readAllStandardError()};
}

class CliFiltrar : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(raiz.isValid());
        r = raiz.path() + QLatin1Char('/');
        ASSERT_TRUE(QDir().mkpath(r + "viaje"));
        fCrear(r + "viaje/IMG_playa_2008.jpg", QDateTime(QDate(2008, 3, 15), QTime(18, 0)), 2048);
        fCrear(r + "playa_2007.jpg", QDateTime(QDate(2007, 7, 1), QTime(12, 0)), 10);
        fCrear(r + "campo.jpg", QDateTime(QDate(2008, 3, 14), QTime(9, 30)), 20);
        // The data file is stale: other dates and sizes, and a file that no longer exists.
        QByteArray dat;
        for (const char* n : {"playa_2007.jpg", "campo.jpg", "viaje/IMG_playa_2008.jpg", "borrada_playa.jpg"})
            dat += QFile::encodeName(r + n) + "\r\n2001/01/01 00:00:00\r\n 5 \r\n";
        QFile f(r + "Lumetra.dat");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(dat), dat.size());
    }

    static void fCrear(const QString& ruta, const QDateTime& fecha, int bytes)
    {
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(QByteArray(bytes, 'x')), bytes);
        f.flush();
        ASSERT_TRUE(f.setFileTime(fecha, QFileDevice::FileModificationTime));
    }

    QByteArray fRegistro(const char* n, const char* fecha, int bytes) const
    {
        return QFile::encodeName(r + n) + "\r\n" + fecha + "\r\n " + QByteArray::number(bytes) + " \r\n";
    }

    QTemporaryDir raiz;
    QString r;
};

} // namespace

TEST_F(CliFiltrar, DatesRebuildRowsInDateOrder)
{
    const Salida s = fFiltrar({r, "--desde", "140308", "--hasta", "150308"});
    EXPECT_EQ(s.codigo, 0) << s.err.constData();
    EXPECT_EQ(s.out,
        fRegistro("campo.jpg", "2008/03/14 09:30:00", 20)
            + fRegistro("viaje/IMG_playa_2008.jpg", "2008/03/15 18:00:00", 2048));
}

TEST_F(CliFiltrar, TextModesAndFolder)
{
    Salida s = fFiltrar({r, "--texto", "playa, 2008"});
    EXPECT_EQ(s.codigo, 0);
    EXPECT_EQ(s.out, fRegistro("viaje/IMG_playa_2008.jpg", "2008/03/15 18:00:00", 2048));
    s = fFiltrar({r, "--texto", "playa", "--modo", "or"});
    EXPECT_EQ(s.out,
        fRegistro("playa_2007.jpg", "2007/07/01 12:00:00", 10)
            + fRegistro("viaje/IMG_playa_2008.jpg", "2008/03/15 18:00:00", 2048));
    s = fFiltrar({r, "--texto", "playa", "--modo", "nor"});
    EXPECT_EQ(s.out, fRegistro("campo.jpg", "2008/03/14 09:30:00", 20));
    s = fFiltrar({r, "--texto", "VIAJE"});
    EXPECT_EQ(s.codigo, 1);
    s = fFiltrar({r, "--texto", "VIAJE", "--carpeta"});
    EXPECT_EQ(s.codigo, 0);
    EXPECT_EQ(s.out, fRegistro("viaje/IMG_playa_2008.jpg", "2008/03/15 18:00:00", 2048));
}

TEST_F(CliFiltrar, ExitStatuses)
{
    struct Caso {
        QStringList args;
        int codigo;
        const char* error;
    } casos[] = {
        {{"--desde", "010109"}, 1, nullptr},
        {{"--texto", "borrada"}, 1, nullptr},
        {{"--desde", "310208"}, 2, "Fecha no válida."},
        {{"--desde", "1508"}, 2, "La fecha debe tener el formato: DDMMYY"},
        {{"--desde", "150308", "--hasta", "100308"}, 2, "La fecha final es menor a la inicial."},
        {{}, 2, "No has seleccionado ningún filtro."},
        {{"--texto", "a", "--modo", "xor"}, 2, nullptr},
        {{"--desde"}, 2, nullptr},
    };
    for (const Caso& c : casos) {
        const Salida s = fFiltrar(QStringList {r} + c.args);
        EXPECT_EQ(s.codigo, c.codigo) << c.args.join(' ').toStdString();
        EXPECT_TRUE(s.out.isEmpty());
        if (c.error) {
            EXPECT_TRUE(QString::fromLocal8Bit(s.err).contains(QString::fromUtf8(c.error)))
                << s.err.constData();
        }
    }
    const Salida s = fFiltrar({raiz.filePath("no_hay"), "--texto", "a"});
    EXPECT_EQ(s.codigo, 2);
}
