// SPDX-License-Identifier: GPL-3.0-or-later
// lumetra-cli filtrar, run as users run it: rows kept in the catalogue's three-line form, rebuilt
// from the files as they are now, and grep's exit statuses.

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <string>
#include <sys/stat.h>

namespace {

// Runs the filtrar command as a child process on a folder of real files and compares its output
// byte for byte, along with its exit status. The fixture writes three files with fixed times and
// sizes, then a Lumetra.dat whose details disagree with them, so correct output can only come from
// reading the files again. The last test stands apart: it first has the escanear command write the
// catalogue, then checks that filtrar gives the same dates in a time zone with half-hour clock
// changes.
struct Salida {
    int codigo;
    QByteArray out, err;
};

Salida fFiltrar(
    const QStringList& args, const QProcessEnvironment& entorno = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(entorno);
    p.setProgram(QStringLiteral(LUMETRA_CLI));
    p.setArguments(QStringList {QStringLiteral("filtrar")} + args);
    p.start();
    p.waitForFinished(60000);
    // A child that crashed reports -1, which cannot be mistaken for one of the expected statuses
    // 0, 1 and 2.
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

    // Returns void so that the ASSERT macros can be used; a failure leaves this helper only, and
    // SetUp goes on.
    static void fCrear(const QString& ruta, const QDateTime& fecha, int bytes)
    {
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(QByteArray(bytes, 'x')), bytes);
        // The bytes must reach the file before its time is set, or writing them out later would
        // replace that time with the current one.
        f.flush();
        ASSERT_TRUE(f.setFileTime(fecha, QFileDevice::FileModificationTime));
    }

    // Builds one expected record: path, date and size, each line ended by CR LF, with a space on
    // both sides of the size.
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
    // Dates are typed as DDMMYY and both ends count: the photo of the 15th at 18:00 is kept
    // although the range ends on that day.
    const Salida s = fFiltrar({r, "--desde", "140308", "--hasta", "150308"});
    EXPECT_EQ(s.codigo, 0) << s.err.constData();
    EXPECT_EQ(s.out,
        fRegistro("campo.jpg", "2008/03/14 09:30:00", 20)
            + fRegistro("viaje/IMG_playa_2008.jpg", "2008/03/15 18:00:00", 2048));
}

TEST_F(CliFiltrar, TextModesAndFolder)
{
    // Words are separated by commas and by default all must appear: playa_2007.jpg has the first
    // but not the second.
    Salida s = fFiltrar({r, "--texto", "playa, 2008"});
    EXPECT_EQ(s.codigo, 0);
    EXPECT_EQ(s.out, fRegistro("viaje/IMG_playa_2008.jpg", "2008/03/15 18:00:00", 2048));
    s = fFiltrar({r, "--texto", "playa", "--modo", "or"});
    EXPECT_EQ(s.out,
        fRegistro("playa_2007.jpg", "2007/07/01 12:00:00", 10)
            + fRegistro("viaje/IMG_playa_2008.jpg", "2008/03/15 18:00:00", 2048));
    s = fFiltrar({r, "--texto", "playa", "--modo", "nor"});
    EXPECT_EQ(s.out, fRegistro("campo.jpg", "2008/03/14 09:30:00", 20));
    // VIAJE occurs only in the folder's name, which is not searched unless --carpeta is given. The
    // second run also shows that case does not count.
    s = fFiltrar({r, "--texto", "VIAJE"});
    EXPECT_EQ(s.codigo, 1);
    s = fFiltrar({r, "--texto", "VIAJE", "--carpeta"});
    EXPECT_EQ(s.codigo, 0);
    EXPECT_EQ(s.out, fRegistro("viaje/IMG_playa_2008.jpg", "2008/03/15 18:00:00", 2048));
}

TEST_F(CliFiltrar, ExitStatuses)
{
    // 1 means that the filter was valid but no row was left; 2 means that the request itself was
    // wrong. The row for borrada_playa.jpg is in the data file, but its file does not exist, so
    // searching for it ends in 1.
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
        // The folder is always passed, so the case with no arguments tests a missing filter and
        // not a missing folder.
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

TEST(CliFiltrarZone, RebuiltRowsReadTheFilesAsTheWalkDoesAcrossHalfHourChanges)
{
    // Lord Howe Island moves its clocks by half an hour, at 02:00 local time: on 06/04/2008 from
    // +11:00 back to +10:30 (01:30 to 02:00 happens twice), on 05/10/2008 from +10:30 on to +11:00
    // (02:00 to 02:30 never happens). The files sit on both sides of each change, in the hours
    // around it, so that the list's date order visits them out of order of their moments.
    QTemporaryDir raiz;
    ASSERT_TRUE(raiz.isValid());
    const QString r = raiz.path() + QLatin1Char('/');
    // The moment the clocks go back: 15:00 UTC is 02:00 at +11:00 and becomes 01:30 at +10:30.
    const qint64 lngAtras = 1207407600; // 05/04/2008 15:00 UTC
    // The moment they go forward: 15:30 UTC is 02:00 at +10:30 and becomes 02:30 at +11:00.
    const qint64 lngAdelante = 1223134200; // 04/10/2008 15:30 UTC
    const qint64 instantes[] = {lngAtras - 1800 - 300, lngAtras - 1200, lngAtras - 60, lngAtras,
        lngAtras + 600, lngAtras + 1790, lngAtras + 2400, lngAdelante - 1800 + 60, lngAdelante - 900,
        lngAdelante - 1, lngAdelante + 300, lngAdelante + 2700};
    for (size_t i = 0; i < std::size(instantes); ++i) {
        const QByteArray ruta = QFile::encodeName(r + QStringLiteral("f%1.jpg").arg(i));
        QFile f(QFile::decodeName(ruta));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        const struct timespec ts[2] = {{time_t(instantes[i]), 0}, {time_t(instantes[i]), 0}};
        // The time is set in seconds since the epoch because a local clock time could not tell the
        // two 01:40s apart.
        ASSERT_EQ(::utimensat(AT_FDCWD, ruta.constData(), ts, 0), 0);
    }
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    // The zone is set only for the children; both commands get this same environment, so their
    // local times can be compared.
    entorno.insert(QStringLiteral("TZ"), QStringLiteral("Australia/Lord_Howe"));
    QProcess escanear;
    escanear.setProcessEnvironment(entorno);
    // The scan must finish first, as it writes the data file that filtrar then takes its paths
    // from.
    escanear.start(
        QStringLiteral(LUMETRA_CLI), {QStringLiteral("escanear"), r, r + QStringLiteral("Lumetra.dat")});
    ASSERT_TRUE(escanear.waitForFinished(60000));
    ASSERT_EQ(escanear.exitCode(), 0) << escanear.readAllStandardError().constData();
    // From 01/01/2000 on, which lets every file through, so all the rows are rebuilt.
    const Salida s = fFiltrar({r, "--desde", "010100"}, entorno);
    ASSERT_EQ(s.codigo, 0) << s.err.constData();

    // The catalogue's records and the filter's rows, each a path line, a date line and a size line.
    const auto fRegistros = [](const QByteArray& texto) {
        const QList<QByteArray> lineas = texto.split('\n');
        std::map<std::string, std::string> fechas;
        // Splitting at the line feed leaves a carriage return on each line, which chopped(1)
        // removes. The empty piece after the final line feed is too short to form a record, so the
        // loop stops before it.
        for (qsizetype i = 0; i + 2 < lineas.size(); i += 3)
            if (lineas[i].endsWith(".jpg\r"))
                fechas[lineas[i].chopped(1).toStdString()] = lineas[i + 1].chopped(1).toStdString();
        return fechas;
    };
    QFile dat(r + QStringLiteral("Lumetra.dat"));
    ASSERT_TRUE(dat.open(QIODevice::ReadOnly));
    const std::map<std::string, std::string> escritas = fRegistros(dat.readAll());
    // Without this count, two empty maps would also compare equal in the next check.
    EXPECT_EQ(escritas.size(), std::size(instantes));
    // The maps are keyed by path, so this compares each file's date and not the order of the rows.
    EXPECT_EQ(fRegistros(s.out), escritas);
    // And both are the local clock: the repeated half hour shows its two 01:40s.
    EXPECT_EQ(escritas.at(QFile::encodeName(r + "f2.jpg").toStdString()), "2008/04/06 01:59:00");
    // f4 lies 600 seconds after the change, 01:40 at +10:30, and f1 1200 seconds before it, 01:40
    // at +11:00: two moments half an hour apart with the same text.
    EXPECT_EQ(escritas.at(QFile::encodeName(r + "f4.jpg").toStdString()), "2008/04/06 01:40:00");
    EXPECT_EQ(escritas.at(QFile::encodeName(r + "f1.jpg").toStdString()), "2008/04/06 01:40:00");
    // 300 seconds after the forward change, counted from 02:30 because the half hour from 02:00 is
    // skipped.
    EXPECT_EQ(escritas.at(QFile::encodeName(r + "f10.jpg").toStdString()), "2008/10/05 02:35:00");
}
