// lumetra-cli fechas and conflictos, run as a user runs them: output lines and exit status.
#include "DatesFixture.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

struct Salida {
    int intEstado = -1;
    QList<QByteArray> lineas;
    QByteArray error;
};

Salida fEjecutar(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(LUMETRA_CLI), args);
    Salida s;
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit)
        return s;
    s.intEstado = p.exitCode();
    s.lineas = p.readAllStandardOutput().split('\n');
    if (!s.lineas.isEmpty() && s.lineas.last().isEmpty())
        s.lineas.removeLast();
    s.error = p.readAllStandardError();
    return s;
}

QDateTime fFecha(int y, int m, int d, int h, int min, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s));
}

TEST(CliFechas, OneJsonObjectPerFileAndStatusOneForAnUnreadableFile)
{
    QTemporaryDir dir;
    const QString strFoto = dir.filePath(QStringLiteral("DSC_0001.JPG"));
    fixture::fEscribir(strFoto, fixture::fFoto("2009:07:15 18:00:00", "2009:07:15 18:30:00"),
        fFecha(2009, 7, 15, 19, 15, 30));
    const QString strVideo = dir.filePath(QStringLiteral("25122014 \"fin\".avi"));
    fixture::fEscribir(strVideo, "RIFF", fFecha(2014, 12, 25, 8, 0));
    const QString strFalta = dir.filePath(QStringLiteral("no_existe.jpg"));

    const Salida s = fEjecutar({QStringLiteral("fechas"), strFoto, strFalta, strVideo});
    EXPECT_EQ(s.intEstado, 1);
    EXPECT_TRUE(s.error.contains(QFile::encodeName(strFalta)));
    ASSERT_EQ(s.lineas.size(), 3);

    const QJsonObject foto = QJsonDocument::fromJson(s.lineas[0]).object();
    const QStringList claves {"path", "datos", "fichero", "exif_modificacion", "exif_original", "exif",
        "nombre1", "nombre2", "coincide_exif", "coincide_nombre", "correcta"};
    EXPECT_EQ(foto.keys().size(), claves.size());
    for (const QString& k : claves)
        EXPECT_TRUE(foto.contains(k)) << k.toStdString();
    EXPECT_EQ(foto["path"].toString(), strFoto);
    EXPECT_EQ(foto["datos"], true);
    EXPECT_EQ(foto["fichero"].toString(), QStringLiteral("15/07/2009 19:15:30"));
    EXPECT_EQ(foto["exif_modificacion"].toString(), QStringLiteral("15/07/2009 18:00:00"));
    EXPECT_EQ(foto["exif_original"].toString(), QStringLiteral("15/07/2009 18:30:00"));
    EXPECT_EQ(foto["exif"].toString(), QStringLiteral("15/07/2009 18:30:00"));
    EXPECT_EQ(foto["nombre1"].toString(), QString());
    EXPECT_EQ(foto["coincide_exif"], true);
    EXPECT_EQ(foto["coincide_nombre"], false);
    EXPECT_EQ(foto["correcta"], true);

    const QJsonObject falta = QJsonDocument::fromJson(s.lineas[1]).object();
    EXPECT_EQ(falta["datos"], false);
    EXPECT_EQ(falta["fichero"].toString(), QString());
    EXPECT_EQ(falta["correcta"], false);

    // Quotes in the name survive the JSON escaping.
    const QJsonObject video = QJsonDocument::fromJson(s.lineas[2]).object();
    EXPECT_EQ(video["path"].toString(), strVideo);
    EXPECT_EQ(video["exif"].toString(), QString());
    EXPECT_EQ(video["nombre1"].toString(), QString());
    EXPECT_EQ(video["nombre2"].toString(), QStringLiteral("25/12/2014 00:00:00"));
    EXPECT_EQ(video["correcta"], true);

    // A file without EXIF is not an error.
    EXPECT_EQ(fEjecutar({QStringLiteral("fechas"), strVideo}).intEstado, 0);
}

TEST(CliFechas, ALongListGivesTheOutputOfShortOnes)
{
    // 150 files are analysed on several threads when the machine has the CPUs; runs of 15 files always
    // on one. Missing files in between put error lines among the output.
    QTemporaryDir dir;
    QStringList todos;
    for (int k = 0; k < 150; ++k) {
        const QString strRuta = dir.filePath(QStringLiteral("IMG_%1.jpg").arg(k, 3, 10, QLatin1Char('0')));
        todos << strRuta;
        if (k % 7 == 3)
            continue;
        const QDateTime datExif = fFecha(2009, 1 + k % 12, 1 + k % 28, k % 24, k % 60);
        fixture::fEscribir(strRuta, fixture::fFoto(fixture::fTexto(datExif), std::nullopt, k % 2 == 0),
            datExif.addSecs(60 * (k % 90)));
    }
    const Salida largo = fEjecutar(QStringList {QStringLiteral("fechas")} + todos);
    QList<QByteArray> lineas;
    QByteArray errores;
    for (int k = 0; k < todos.size(); k += 15) {
        const Salida corto = fEjecutar(QStringList {QStringLiteral("fechas")} + todos.mid(k, 15));
        ASSERT_EQ(corto.intEstado, 1);
        lineas += corto.lineas;
        errores += corto.error;
    }
    EXPECT_EQ(largo.intEstado, 1);
    ASSERT_EQ(largo.lineas.size(), todos.size());
    EXPECT_EQ(largo.lineas, lineas);
    EXPECT_EQ(largo.error, errores);
    EXPECT_TRUE(lineas[1].contains("\"exif\":\"02/02/2009 01:01:00\"")) << lineas[1].toStdString();
}

TEST(CliFechas, UsageErrors)
{
    for (const QStringList& args : {QStringList {QStringLiteral("fechas")},
             QStringList {QStringLiteral("fechas"), QStringLiteral("--json")},
             QStringList {QStringLiteral("conflictos")},
             QStringList {QStringLiteral("conflictos"), QStringLiteral("a"), QStringLiteral("b")}}) {
        const Salida s = fEjecutar(args);
        EXPECT_EQ(s.intEstado, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(s.error.contains("uso:"));
        EXPECT_TRUE(s.lineas.isEmpty());
    }
}

TEST(CliConflictos, ListsWrongDatesInDateOrder)
{
    QTemporaryDir dir;
    const QString strRaiz = dir.path() + QLatin1Char('/');
    QDir().mkpath(strRaiz + QStringLiteral("2009/X_ocultas"));
    struct Fichero {
        QString nombre;
        QString fecha; // as the catalogue holds it
        QDateTime modificado;
        bool crear;
    };
    // File dates in the catalogue differ from the disk on purpose: the verdict reads the disk.
    const Fichero ficheros[] = {
        {QStringLiteral("2009/bien.jpg"), QStringLiteral("2009/07/15 18:30:00"), fFecha(2009, 7, 15, 18, 40),
            true},
        {QStringLiteral("2009/20090716_mal.mp4"), QStringLiteral("2009/07/17 10:00:00"),
            fFecha(2009, 7, 17, 10, 0), true},
        {QStringLiteral("2009/mal.jpg"), QStringLiteral("2009/07/14 08:00:00"), fFecha(2009, 7, 14, 8, 0),
            true},
        {QStringLiteral("2009/borrada.jpg"), QStringLiteral("2009/07/16 09:00:00"), {}, false},
        {QStringLiteral("2009/X_ocultas/mal.jpg"), QStringLiteral("2009/07/13 09:00:00"),
            fFecha(2001, 1, 1, 0, 0), true},
        {QStringLiteral("2009/notas.txt"), QStringLiteral("2009/07/12 09:00:00"), fFecha(2001, 1, 1, 0, 0),
            true},
    };
    QByteArray datos;
    for (const Fichero& f : ficheros) {
        const QString strRuta = strRaiz + f.nombre;
        if (f.crear) {
            const bool bolFoto = f.nombre.endsWith(QLatin1String(".jpg"));
            fixture::fEscribir(
                strRuta, bolFoto ? fixture::fFoto(std::nullopt, "2009:07:15 18:30:00") : "x", f.modificado);
        }
        datos += strRuta.toUtf8() + "\r\n" + f.fecha.toUtf8() + "\r\n100\r\n";
    }
    QFile dat(strRaiz + QStringLiteral("Lumetra.dat"));
    ASSERT_TRUE(dat.open(QIODevice::WriteOnly));
    dat.write(datos);
    dat.close();

    const Salida s = fEjecutar({QStringLiteral("conflictos"), dir.path()});
    EXPECT_EQ(s.intEstado, 0);
    // Not a terminal: no progress.
    EXPECT_FALSE(s.error.contains(" de ")) << s.error.toStdString();
    const QList<QByteArray> esperadas {QFile::encodeName(strRaiz + QStringLiteral("2009/mal.jpg")),
        QFile::encodeName(strRaiz + QStringLiteral("2009/borrada.jpg")),
        QFile::encodeName(strRaiz + QStringLiteral("2009/20090716_mal.mp4"))};
    EXPECT_EQ(s.lineas, esperadas);
}

TEST(CliConflictos, StatusOneWithoutACatalogue)
{
    QTemporaryDir dir;
    const Salida s = fEjecutar({QStringLiteral("conflictos"), dir.path()});
    EXPECT_EQ(s.intEstado, 1);
    EXPECT_FALSE(s.error.isEmpty());
    EXPECT_TRUE(s.lineas.isEmpty());
}

} // namespace
