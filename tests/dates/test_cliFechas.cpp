// SPDX-License-Identifier: GPL-3.0-or-later
// lumetra-cli fechas and conflictos, run as a user runs them: output lines and exit status.
#include "DatesFixture.h"
#include "support/VideoBuilder.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves the declaration of environ to the program. fLanzar copies the list from here to
// build the child's environment.
extern char** environ;

namespace {

// What one run left behind. The status stays at -1 when the program did not start, did not end in
// time or crashed, a value that none of the tests accepts as a good result.
struct Salida {
    int intEstado = -1;
    QList<QByteArray> lineas;
    QByteArray error;
};

// The simple way to run the program, for tests that need only its output and status; fLanzar is
// used where the standard output itself has to be broken. QProcess collects both channels while it
// waits, so a long output does not block the child.
Salida fEjecutar(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(LUMETRA_CLI), args);
    Salida s;
    // The output is not read in this case: the caller gets an empty result with status -1, and the
    // checks on it fail.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit)
        return s;
    s.intEstado = p.exitCode();
    s.lineas = p.readAllStandardOutput().split('\n');
    // Splitting "a\nb\n" gives "a", "b" and an empty piece, and splitting an empty output gives
    // one empty piece. Dropping the last one makes the size of the list the number of lines, 0 for
    // no output.
    if (!s.lineas.isEmpty() && s.lineas.last().isEmpty())
        s.lineas.removeLast();
    s.error = p.readAllStandardError();
    return s;
}

QDateTime fFecha(int y, int m, int d, int h, int min, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s));
}

// The missing file stands between two good ones: it must give its own line and status 1, without
// keeping the file after it from being analysed. The lines come in the order of the arguments.
TEST(CliFechas, OneJsonObjectPerFileAndStatusOneForAnUnreadableFile)
{
    QTemporaryDir dir;
    const QString strFoto = dir.filePath(QStringLiteral("DSC_0001.JPG"));
    // The two EXIF dates differ so that the test can tell which one is used. The file time is 45
    // minutes and 30 seconds after the original date, which still counts as a match.
    fixture::fEscribir(strFoto, fixture::fFoto("2009:07:15 18:00:00", "2009:07:15 18:30:00"),
        fFecha(2009, 7, 15, 19, 15, 30));
    // The name holds both a date with the day first and a pair of quotes. The four bytes of
    // content carry no date, so the name is the one source left.
    const QString strVideo = dir.filePath(QStringLiteral("25122014 \"fin\".avi"));
    fixture::fEscribir(strVideo, "RIFF", fFecha(2014, 12, 25, 8, 0));
    const QString strFalta = dir.filePath(QStringLiteral("no_existe.jpg"));

    const Salida s = fEjecutar({QStringLiteral("fechas"), strFoto, strFalta, strVideo});
    EXPECT_EQ(s.intEstado, 1);
    EXPECT_TRUE(s.error.contains(QFile::encodeName(strFalta)));
    ASSERT_EQ(s.lineas.size(), 3);

    const QJsonObject foto = QJsonDocument::fromJson(s.lineas[0]).object();
    // The size check and the loop together pin the exact set of keys: a key that is added or
    // removed in the output has to be changed here as well.
    const QStringList claves {"path", "datos", "fichero", "exif_modificacion", "exif_original", "exif",
        "fuente_exif", "nombre1", "nombre2", "takeout", "coincide_exif", "coincide_nombre",
        "coincide_takeout", "correcta"};
    EXPECT_EQ(foto.keys().size(), claves.size());
    for (const QString& k : claves)
        EXPECT_TRUE(foto.contains(k)) << k.toStdString();
    EXPECT_EQ(foto["path"].toString(), strFoto);
    EXPECT_EQ(foto["datos"], true);
    EXPECT_EQ(foto["fichero"].toString(), QStringLiteral("15/07/2009 19:15:30"));
    EXPECT_EQ(foto["exif_modificacion"].toString(), QStringLiteral("15/07/2009 18:00:00"));
    EXPECT_EQ(foto["exif_original"].toString(), QStringLiteral("15/07/2009 18:30:00"));
    // With both EXIF dates present, the original one is the one compared with the file.
    EXPECT_EQ(foto["exif"].toString(), QStringLiteral("15/07/2009 18:30:00"));
    EXPECT_EQ(foto["fuente_exif"].toString(), QStringLiteral("exif"));
    EXPECT_EQ(foto["nombre1"].toString(), QString());
    EXPECT_EQ(foto["coincide_exif"], true);
    EXPECT_EQ(foto["coincide_nombre"], false);
    EXPECT_EQ(foto["correcta"], true);

    // A file that cannot be read still gets an object with its dates empty, so a script can pair
    // the lines with its arguments.
    const QJsonObject falta = QJsonDocument::fromJson(s.lineas[1]).object();
    EXPECT_EQ(falta["datos"], false);
    EXPECT_EQ(falta["fichero"].toString(), QString());
    EXPECT_EQ(falta["correcta"], false);

    // Quotes in the name survive the JSON escaping.
    const QJsonObject video = QJsonDocument::fromJson(s.lineas[2]).object();
    EXPECT_EQ(video["path"].toString(), strVideo);
    EXPECT_EQ(video["exif"].toString(), QString());
    EXPECT_EQ(video["fuente_exif"].toString(), QString());
    EXPECT_EQ(video["nombre1"].toString(), QString());
    // A name gives a day without a time, shown as midnight. The file time is 08:00 on that day,
    // and the verdict is still correct.
    EXPECT_EQ(video["nombre2"].toString(), QStringLiteral("25/12/2014 00:00:00"));
    EXPECT_EQ(video["correcta"], true);

    // A file without EXIF is not an error.
    EXPECT_EQ(fEjecutar({QStringLiteral("fechas"), strVideo}).intEstado, 0);
}

// The same 150 files go through once as a whole and once as ten runs of 15, and both outputs must
// be equal byte for byte. This catches lines that come out in the order in which threads finish,
// or that get mixed with each other.
TEST(CliFechas, ALongListGivesTheOutputOfShortOnes)
{
    // 150 files are analysed on several threads when the machine has the CPUs; runs of 15 files always
    // on one. Missing files in between put error lines among the output.
    QTemporaryDir dir;
    QStringList todos;
    for (int k = 0; k < 150; ++k) {
        const QString strRuta = dir.filePath(QStringLiteral("IMG_%1.jpg").arg(k, 3, 10, QLatin1Char('0')));
        todos << strRuta;
        // Leaves out files 3, 10, 17 and so on. Any 15 files in a row include at least two of
        // these, which is why each short run is expected to end with status 1.
        if (k % 7 == 3)
            continue;
        // The remainders keep each date valid: months 1 to 12, days 1 to 28, hours 0 to 23 and
        // minutes 0 to 59. File 1 gets 2 February 2009 at 01:01, the value checked at the end of
        // the test.
        const QDateTime datExif = fFecha(2009, 1 + k % 12, 1 + k % 28, k % 24, k % 60);
        // The file time runs from 0 to 89 minutes after the EXIF date, so that the list holds both
        // right and wrong dates.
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
    // One missing file is enough for status 1, however many others were read. The error text is
    // compared as a whole too, so its order must also follow the arguments.
    EXPECT_EQ(largo.intEstado, 1);
    ASSERT_EQ(largo.lineas.size(), todos.size());
    EXPECT_EQ(largo.lineas, lineas);
    EXPECT_EQ(largo.error, errores);
    // Comparing the two outputs would not notice a mistake common to both, so one line is checked
    // against a known date.
    EXPECT_TRUE(lineas[1].contains("\"exif\":\"02/02/2009 01:01:00\"")) << lineas[1].toStdString();
}

// No files, an unknown option, no root and two roots. Each must end with status 2, name the
// subcommand at fault, point to the help and leave standard output empty.
TEST(CliFechas, UsageErrors)
{
    for (const QStringList& args : {QStringList {QStringLiteral("fechas")},
             QStringList {QStringLiteral("fechas"), QStringLiteral("--json")},
             QStringList {QStringLiteral("conflictos")},
             QStringList {QStringLiteral("conflictos"), QStringLiteral("a"), QStringLiteral("b")}}) {
        const Salida s = fEjecutar(args);
        EXPECT_EQ(s.intEstado, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(s.error.startsWith("lumetra-cli: " + args.first().toUtf8() + ": "))
            << s.error.toStdString();
        EXPECT_TRUE(s.error.endsWith(" --help')\n")) << s.error.toStdString();
        EXPECT_TRUE(s.lineas.isEmpty());
    }
}

// Sets up a catalogue of nine files with one reason each to be listed or passed over, then checks
// the list and the summary made from the same tree.
TEST(CliConflictos, ListsWrongDatesInDateOrder)
{
    constexpr int64_t kVideo = 1247682600; // 15/07/2009 18:30:00 UTC
    QTemporaryDir dir;
    const QString strRaiz = dir.path() + QLatin1Char('/');
    QDir().mkpath(strRaiz + QStringLiteral("2009/X_ocultas"));
    // One catalogue entry together with the file on disk. With crear at false the entry is written
    // to the catalogue but the file is not made, as when a photo has been deleted since.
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
        // A video's own date counts as a photo's EXIF date: half an hour off it, the file is correct.
        {QStringLiteral("2009/clip.mov"), QStringLiteral("2009/07/15 19:00:00"),
            QDateTime::fromSecsSinceEpoch(kVideo + 1800), true},
        {QStringLiteral("2009/viejo.mov"), QStringLiteral("2009/07/18 10:00:00"), fFecha(2001, 1, 1, 0, 0),
            true},
        {QStringLiteral("2009/chat.jpg"), QStringLiteral("2009/07/19 10:00:00"), fFecha(2001, 1, 1, 0, 0),
            true},
    };
    QByteArray datos;
    for (const Fichero& f : ficheros) {
        const QString strRuta = strRaiz + f.nombre;
        if (f.crear) {
            // The extension decides the contents: a photo with an EXIF date, a video with an mvhd
            // date, or a single letter that holds no date. For the last kind only the name can
            // give one.
            const bool bolFoto = f.nombre.endsWith(QLatin1String(".jpg"));
            const bool bolVideo = f.nombre.endsWith(QLatin1String(".mov"));
            fixture::fEscribir(strRuta,
                bolFoto        ? fixture::fFoto(std::nullopt, "2009:07:15 18:30:00")
                    : bolVideo ? videobuild::box("moov", videobuild::mvhd(videobuild::quickTime(kVideo)))
                               : "x",
                f.modificado);
        }
        // An entry in the catalogue is three lines with CRLF ends: the full path, the date and a
        // number. The date also fixes the place of the file in the output.
        datos += strRuta.toUtf8() + "\r\n" + f.fecha.toUtf8() + "\r\n100\r\n";
    }
    // A photo without EXIF whose only date is its Google Takeout sidecar's.
    fixture::fEscribir(strRaiz + QStringLiteral("2009/chat.jpg"), "x", fFecha(2001, 1, 1, 0, 0));
    // The sidecar has the full name of the photo plus ".json". Its timestamp is the same instant
    // as kVideo, far from the file time of 2001, so the photo counts as wrong.
    fixture::fEscribir(strRaiz + QStringLiteral("2009/chat.jpg.json"),
        R"({"photoTakenTime": {"timestamp": "1247682600"}})", fFecha(2001, 1, 1, 0, 0));
    // The catalogue lies in the root that is passed to the command, which is how the command finds
    // it.
    QFile dat(strRaiz + QStringLiteral("Lumetra.dat"));
    ASSERT_TRUE(dat.open(QIODevice::WriteOnly));
    dat.write(datos);
    dat.close();

    const Salida s = fEjecutar({QStringLiteral("conflictos"), dir.path()});
    // Wrong dates are a result and not a failure. The deleted file is listed too and still leaves
    // the status at 0, unlike the file without read permission in the exit status tests.
    EXPECT_EQ(s.intEstado, 0);
    // Not a terminal: no progress.
    EXPECT_FALSE(s.error.contains(" de ")) << s.error.toStdString();
    // The order is that of the catalogue dates, 14, 16, 17, 18 and 19 July, not that of the
    // entries. bien.jpg is 10 minutes off and clip.mov 30, so neither is listed. The photo in
    // X_ocultas and the text file are passed over, though their file times are years away from the
    // catalogue's.
    const QList<QByteArray> esperadas {QFile::encodeName(strRaiz + QStringLiteral("2009/mal.jpg")),
        QFile::encodeName(strRaiz + QStringLiteral("2009/borrada.jpg")),
        QFile::encodeName(strRaiz + QStringLiteral("2009/20090716_mal.mp4")),
        QFile::encodeName(strRaiz + QStringLiteral("2009/viejo.mov")),
        QFile::encodeName(strRaiz + QStringLiteral("2009/chat.jpg"))};
    EXPECT_EQ(s.lineas, esperadas);

    // Each wrong date counted once, under the first date that could correct it; the missing file
    // has none.
    const Salida resumen = fEjecutar({QStringLiteral("conflictos"), QStringLiteral("--resumen"), dir.path()});
    EXPECT_EQ(resumen.intEstado, 0);
    // One file for each source: mal.jpg under exif, viejo.mov under video, chat.jpg under takeout,
    // 20090716_mal.mp4 under nombre and borrada.jpg under ninguna. The counts add up to the five
    // lines of the list above.
    EXPECT_EQ(resumen.lineas,
        QList<QByteArray>({"exif\t1", "video\t1", "takeout\t1", "nombre\t1", "ninguna\t1", "total\t5"}));
}

// An empty folder has no catalogue to read, so the command could do nothing at all: status 2 with
// a message, not an empty list with status 0.
TEST(CliConflictos, StatusTwoWithoutACatalogue)
{
    QTemporaryDir dir;
    const Salida s = fEjecutar({QStringLiteral("conflictos"), dir.path()});
    EXPECT_EQ(s.intEstado, 2);
    EXPECT_FALSE(s.error.isEmpty());
    EXPECT_TRUE(s.lineas.isEmpty());
}

// Where the child's standard output goes.
enum class Destino {
    Pipe, // read by the test
    DevFull, // every write fails with ENOSPC
    ClosedPipe, // the reader has gone; SIGPIPE as inherited from the test (default)
    ClosedPipeSigpipeIgnored, // the reader has gone and SIGPIPE is ignored, as some parents leave it
    Closed, // descriptor 1 not open at all
};

// What fLanzar saw of a run. bolTermino tells the two endings apart: when true, intEstado holds
// the exit status; when false, intSenal holds the signal, or 0 if the program could not be started
// or waited for.
struct Proceso {
    bool bolTermino = false; // exited (not killed by a signal)
    int intEstado = -1;
    int intSenal = 0;
    QByteArray out, err;
};

// Runs lumetra-cli with standard output as asked, in the C locale so that system descriptions are
// the English ones; as "nobody" when bolSinPrivilegios and the test runs as root, so that permission
// bits bite.
Proceso fLanzar(
    const QStringList& args, Destino destino, const QString& strCache, bool bolSinPrivilegios = false)
{
    // These arrays own the text that argv points into, so they have to outlive the call to execve.
    std::vector<QByteArray> textos {QByteArrayLiteral(LUMETRA_CLI)};
    for (const QString& a : args)
        textos.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    // The pointers are taken in a second pass, once the vector has its final size, since a later
    // push_back could move the strings.
    for (QByteArray& t : textos)
        argv.push_back(t.data());
    // execve finds the end of each list by its null pointer.
    argv.push_back(nullptr);
    std::vector<QByteArray> entorno {"LC_ALL=C", "XDG_CACHE_HOME=" + QFile::encodeName(strCache)};
    for (char** e = environ; *e; ++e) {
        const QByteArray v(*e);
        // Drops the inherited values of the variables set above, so that each appears once and the
        // fixed one counts. The prefix LANG also covers LANGUAGE, which can choose the language of
        // messages. The rest, such as PATH, is passed on.
        if (!v.startsWith("LC_ALL=") && !v.startsWith("XDG_CACHE_HOME=") && !v.startsWith("LANG"))
            entorno.push_back(v);
    }
    std::vector<char*> envp;
    for (QByteArray& v : entorno)
        envp.push_back(v.data());
    envp.push_back(nullptr);

    Proceso r;
    int out[2], err[2];
    // Close-on-exec keeps the pipe's own descriptors out of the program. The copies that dup2
    // makes as 1 and 2 do not carry the flag and stay open.
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
        return r;
    if (destino == Destino::ClosedPipe || destino == Destino::ClosedPipeSigpipeIgnored) {
        ::close(out[0]);
        // Closed before the fork, so that no process holds a reading end and the very first write
        // meets a broken pipe. The -1 makes poll skip the entry.
        out[0] = -1;
    }
    // Only root may take another identity. Any other user is already bound by the permission bits,
    // so the test can run as it is.
    const bool bolBajar = bolSinPrivilegios && ::geteuid() == 0;
    // The argument and environment lists are finished by now, which leaves the child nothing but
    // system calls between fork and execve.
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (destino == Destino::DevFull) {
            const int fd = ::open("/dev/full", O_WRONLY);
            // The child leaves with _exit so that it does not flush buffers or run exit handlers
            // copied from the test. The values 126 and 127 differ from the 0, 1 and 2 that the
            // tests expect, so a failed setup cannot pass for a result.
            if (fd < 0 || ::dup2(fd, 1) != 1)
                ::_exit(126);
        } else if (destino == Destino::Closed) {
            ::close(1);
        } else if (::dup2(out[1], 1) != 1) {
            ::_exit(126);
        }
        // Standard error goes to its pipe whatever happens to standard output: the messages are
        // what the tests read to see how a lost output was reported.
        if (::dup2(err[1], 2) != 2)
            ::_exit(126);
        ::signal(SIGPIPE, destino == Destino::ClosedPipeSigpipeIgnored ? SIG_IGN : SIG_DFL);
        // The order matters: setuid comes last, because without root's rights the process could no
        // longer drop its groups or change its group.
        if (bolBajar && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(126);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    // Both pipes are drained together, so that neither fills while the other is waited on.
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    QByteArray* destinos[2] = {&r.out, &r.err};
    // Counts the reading ends still open: two, or one when the reader of standard output was
    // closed on purpose.
    int abiertos = (out[0] >= 0) + 1;
    // A pipe gives end of file only when no process holds its writing end. This is why the parent
    // closes its own copies above; otherwise the loop would wait for itself.
    while (pid > 0 && abiertos > 0) {
        // Gives up after 30 seconds in which neither pipe has anything to report.
        if (::poll(fds, 2, 30000) <= 0)
            break;
        for (int k = 0; k < 2; ++k) {
            // Tests for any event and not just for data: a pipe whose writer has gone may report
            // only a hang-up, and the read below then returns 0 and closes it.
            if (fds[k].fd < 0 || fds[k].revents == 0)
                continue;
            char buf[65536];
            const ssize_t n = ::read(fds[k].fd, buf, sizeof buf);
            if (n > 0) {
                // An interrupted read is neither data nor an end, so the pipe stays in the list
                // and is tried again on the next turn.
                destinos[k]->append(buf, n);
            } else if (n == 0 || errno != EINTR) {
                ::close(fds[k].fd);
                fds[k].fd = -1;
                --abiertos;
            }
        }
    }
    // Finds something to close only when the loop was left early, since a pipe that reached its
    // end is already marked with -1.
    for (const pollfd& f : fds)
        if (f.fd >= 0)
            ::close(f.fd);
    int estado = 0;
    // Collects the child so that it does not stay behind as a zombie. The status word holds either
    // an exit status or a signal, and each is read only after the matching test.
    if (pid > 0 && ::waitpid(pid, &estado, 0) == pid) {
        r.bolTermino = WIFEXITED(estado);
        r.intEstado = r.bolTermino ? WEXITSTATUS(estado) : -1;
        r.intSenal = WIFSIGNALED(estado) ? WTERMSIG(estado) : 0;
    }
    return r;
}

// A small tree every case of the exit rule can point into: a photo whose date is right, one whose
// date is wrong, roots with and without a catalogue, a root listing a file that cannot be read.
struct Arbol {
    // Deletes the whole tree when the Arbol goes out of scope, so a test keeps its Arbol alive for
    // as long as it runs commands on it.
    QTemporaryDir dir;
    QString strFoto, strMal, strFalta, strRaiz, strRaizMal, strRaizIlegible, strSinCatalogo, strCache;

    // Builds the tree in order: folders, then photos, then the catalogues that list them. Each
    // photo has the same EXIF date, so the file time alone makes a date right or wrong.
    Arbol()
    {
        // "nobody" must be able to go in.
        QFile::setPermissions(
            dir.path(), QFile::permissions(dir.path()) | QFile::ExeOther | QFile::ReadOther);
        // Makes a folder that others can enter and list, and returns its path. Without these bits
        // the run as "nobody" would fail at the folder and never reach the photo it is meant to
        // trip over.
        const auto carpeta = [this](const QString& nombre) {
            const QString ruta = dir.filePath(nombre);
            QDir().mkpath(ruta);
            QFile::setPermissions(ruta, QFile::permissions(ruta) | QFile::ExeOther | QFile::ReadOther);
            return ruta;
        };
        strRaiz = carpeta(QStringLiteral("bien"));
        strRaizMal = carpeta(QStringLiteral("mal"));
        strRaizIlegible = carpeta(QStringLiteral("ilegible"));
        strSinCatalogo = carpeta(QStringLiteral("vacia"));
        strCache = carpeta(QStringLiteral("cache"));
        // Only a path: nothing is created there, so it serves as the missing file.
        strFalta = dir.filePath(QStringLiteral("no_existe.jpg"));
        strFoto = strRaiz + QStringLiteral("/DSC_0001.JPG");
        fixture::fEscribir(
            strFoto, fixture::fFoto(std::nullopt, "2009:07:15 18:30:00"), fFecha(2009, 7, 15, 18, 40));
        // More than a year after the EXIF date, while the photo in the good root is 10 minutes
        // off.
        strMal = strRaizMal + QStringLiteral("/DSC_0002.JPG");
        fixture::fEscribir(
            strMal, fixture::fFoto(std::nullopt, "2009:07:15 18:30:00"), fFecha(2011, 1, 1, 9, 0));
        const QString strIlegible = strRaizIlegible + QStringLiteral("/DSC_0003.JPG");
        fixture::fEscribir(
            strIlegible, fixture::fFoto(std::nullopt, "2009:07:15 18:30:00"), fFecha(2009, 7, 15, 18, 40));
        // Taken away after the file is written. Root can read a file without permission bits, so
        // the case that uses this root has to run without privileges.
        QFile::setPermissions(strIlegible, {});
        // Three roots get a catalogue. The folder "vacia" is left without one for the case that
        // expects it to be missing.
        fCatalogo(strRaiz, {strFoto});
        fCatalogo(strRaizMal, {strMal});
        fCatalogo(strRaizIlegible, {strIlegible});
    }

    // Writes one entry for each path, with the same date and number in all. It is a function of
    // its own that returns void because the ASSERT macros need that and cannot be used in a
    // constructor.
    static void fCatalogo(const QString& strRaiz, const QStringList& rutas)
    {
        QByteArray datos;
        for (const QString& r : rutas)
            datos += r.toUtf8() + "\r\n2009/07/15 18:30:00\r\n100\r\n";
        QFile dat(strRaiz + QStringLiteral("/Lumetra.dat"));
        ASSERT_TRUE(dat.open(QIODevice::WriteOnly));
        ASSERT_EQ(dat.write(datos), datos.size());
        dat.close();
        // Lets "nobody" read the catalogue, so that in the unreadable root it is the photo that
        // fails and not the list.
        dat.setPermissions(dat.permissions() | QFile::ReadOther);
    }

    // "@FOTO" and the like stand for the tree's paths in the tables.
    QStringList fArgs(const QStringList& plantilla) const
    {
        // The tables are written before the tree exists and so cannot hold its paths. An argument
        // is replaced only when it equals a token as a whole; options and subcommands go through
        // unchanged.
        QStringList args;
        for (const QString& a : plantilla) {
            if (a == QLatin1String("@FOTO"))
                args << strFoto;
            else if (a == QLatin1String("@MAL"))
                args << strMal;
            else if (a == QLatin1String("@FALTA"))
                args << strFalta;
            else if (a == QLatin1String("@RAIZ"))
                args << strRaiz;
            else if (a == QLatin1String("@RAIZMAL"))
                args << strRaizMal;
            else if (a == QLatin1String("@ILEGIBLE"))
                args << strRaizIlegible;
            else if (a == QLatin1String("@VACIA"))
                args << strSinCatalogo;
            else if (a == QLatin1String("@NORAIZ"))
                args << dir.filePath(QStringLiteral("no_existe"));
            else
                args << a;
        }
        return args;
    }
};

// The rule, checked across the commands: 0 when the work was done in full, wrong dates found or
// not; 1 when some file could not be read; 2 when the command could not be carried out as asked.
TEST(CliExitStatus, OneRuleForEveryCommand)
{
    struct Caso {
        const char* que;
        QStringList args;
        int intEstado;
        // Left out in most rows; just the row with the unreadable photo needs to give up root's
        // rights.
        bool bolSinPrivilegios = false;
    };
    const Caso casos[] = {
        {"no subcommand", {}, 2},
        {"unknown subcommand", {"ordenar", "@RAIZ"}, 2},
        {"exif: every file read", {"exif", "@FOTO", "@MAL"}, 0},
        {"exif: a file missing", {"exif", "@FOTO", "@FALTA"}, 1},
        {"exif --json: a file missing", {"exif", "--json", "@FALTA"}, 1},
        {"exif: unknown option", {"exif", "--xml", "@FOTO"}, 2},
        {"fechas: every file read", {"fechas", "@FOTO", "@MAL"}, 0},
        {"fechas: a file missing", {"fechas", "@FALTA", "@FOTO"}, 1},
        {"fechas: unknown option", {"fechas", "-x", "@FOTO"}, 2},
        {"conflictos: every file read, none wrong", {"conflictos", "@RAIZ"}, 0},
        {"conflictos: every file read, one wrong", {"conflictos", "@RAIZMAL"}, 0},
        {"conflictos: a listed file cannot be read", {"conflictos", "@ILEGIBLE"}, 1, true},
        {"conflictos: a root without a catalogue", {"conflictos", "@VACIA"}, 2},
        {"conflictos: a root that does not exist", {"conflictos", "@NORAIZ"}, 2},
        {"conflictos: two roots", {"conflictos", "@RAIZ", "@RAIZ"}, 2},
    };
    // One tree serves all the rows, which saves building photos and catalogues for each.
    const Arbol arbol;
    for (const Caso& c : casos) {
        const Proceso p = fLanzar(arbol.fArgs(c.args), Destino::Pipe, arbol.strCache, c.bolSinPrivilegios);
        // A run ended by a signal has no exit status to compare, so the test stops here.
        ASSERT_TRUE(p.bolTermino) << c.que;
        EXPECT_EQ(p.intEstado, c.intEstado) << c.que << "\n" << p.err.toStdString();
        // Anything but complete success says why on standard error.
        EXPECT_EQ(p.err.isEmpty(), c.intEstado == 0) << c.que << "\n" << p.err.toStdString();
    }
}

// Crosses six commands with three kinds of broken output, 18 runs in all, then runs each command
// once more with SIGPIPE at its default. A lost output must never look like success, whatever the
// command was and whenever the write failed.
TEST(CliExitStatus, OutputThatCannotBeWrittenIsAnErrorOfTheCommand)
{
    const Arbol arbol;
    QStringList muchas {"fechas"}; // more than stdio buffers: the failure comes in the middle of the run
    for (int k = 0; k < 200; ++k)
        muchas << "@FOTO";
    const QStringList ordenes[] = {
        {"fechas", "@FOTO"}, // the failure comes at the final flush
        muchas,
        {"fechas", "@FALTA"}, // a file failed too, but the lost output is the graver fault
        {"exif", "@FOTO"},
        {"exif", "--json", "@FOTO", "@MAL"},
        {"conflictos", "@RAIZMAL"},
    };
    // The system's own description ends each message, which is why fLanzar sets the C locale: in
    // another language these texts would not match.
    const struct {
        Destino destino;
        QByteArray mensaje;
    } destinos[] = {
        {Destino::DevFull,
            "lumetra-cli: error de escritura en la salida estándar: No space left on device\n"},
        {Destino::ClosedPipeSigpipeIgnored,
            "lumetra-cli: error de escritura en la salida estándar: Broken pipe\n"},
        {Destino::Closed, "lumetra-cli: error de escritura en la salida estándar: Bad file descriptor\n"},
    };
    for (const QStringList& orden : ordenes) {
        const QStringList args = arbol.fArgs(orden);
        // Only the first three words go into the messages, as one of the commands has 200 paths.
        const std::string que = orden.mid(0, 3).join(' ').toStdString();
        for (const auto& d : destinos) {
            const Proceso p = fLanzar(args, d.destino, arbol.strCache);
            ASSERT_TRUE(p.bolTermino) << que << " signal " << p.intSenal;
            EXPECT_EQ(p.intEstado, 2) << que << "\n" << p.err.toStdString();
            // The message must be the last thing on standard error and appear once. The two checks
            // differ: the first allows earlier lines about single files, the second rules out one
            // report for each failed write.
            EXPECT_TRUE(p.err.endsWith(d.mensaje)) << que << "\n" << p.err.toStdString();
            EXPECT_EQ(p.err.count(d.mensaje), 1) << "reported once: " << que << "\n" << p.err.toStdString();
        }
        // With SIGPIPE at its default a gone reader ends the command as it ends any other: by the
        // signal, never with a status of success.
        const Proceso p = fLanzar(args, Destino::ClosedPipe, arbol.strCache);
        // Being killed by the signal and ending with another status are both accepted. Only a
        // normal end with 0 fails the test.
        EXPECT_FALSE(p.bolTermino && p.intEstado == 0) << que;
    }
}

TEST(CliExitStatus, TheThumbnailModulesOutputIsCheckedToo)
{
    // Its lines are written by the module, and closed through it when the run ends.
    const Arbol arbol;
    // The file is missing, so without the full device this would be a matter of that one file.
    // Status 2 shows that the failed write was noticed as well.
    const Proceso p = fLanzar(arbol.fArgs({"miniaturas", "@FALTA"}), Destino::DevFull, arbol.strCache);
    ASSERT_TRUE(p.bolTermino);
    EXPECT_EQ(p.intEstado, 2) << p.err.toStdString();
    EXPECT_TRUE(p.err.contains("lumetra-cli: ")) << p.err.toStdString();
}

} // namespace

namespace {

// Checks the page as it is installed, not as it lies in the sources, so a missing install rule
// fails the test too. The list of commands is taken from the program's own help, which makes a new
// subcommand fail here until the page describes it.
TEST(CliManPage, InstalledRendersCleanlyAndCoversEveryCommand)
{
    // The build folder is three levels above the executable (src/tools/lumetra-cli).
    QDir build = QFileInfo(QStringLiteral(LUMETRA_CLI)).dir();
    // dir() already drops the file name, which is the first of the three levels; the two left are
    // climbed here.
    ASSERT_TRUE(build.cd(QStringLiteral("../..")));
    QTemporaryDir prefijo;
    QProcess instalar;
    // Installs into a temporary folder, so the test needs no special rights and leaves the system
    // as it was.
    instalar.start(QStringLiteral("cmake"),
        {QStringLiteral("--install"), build.path(), QStringLiteral("--prefix"), prefijo.path()});
    ASSERT_TRUE(instalar.waitForFinished(60000));
    ASSERT_EQ(instalar.exitCode(), 0) << instalar.readAllStandardError().toStdString();
    QFile pagina(prefijo.filePath(QStringLiteral("share/man/man1/lumetra-cli.1")));
    ASSERT_TRUE(pagina.open(QIODevice::ReadOnly));
    const QByteArray texto = pagina.readAll();

    // Each subcommand of the usage text has its section; the exit rule has its own.
    const Salida uso = fEjecutar({QStringLiteral("--help")});
    ASSERT_EQ(uso.intEstado, 0);
    int intOrdenes = 0;
    for (const QByteArray& linea : uso.lineas) {
        if (!linea.startsWith("  lumetra-cli "))
            continue;
        // The prefix tested above is 14 characters long: two spaces, the 11 of the program's name
        // and one space. What follows up to the next space is the subcommand.
        const QByteArray orden = linea.mid(14).split(' ').first();
        // The newline in front ties the match to a heading at the start of a line, and the space
        // after the name keeps a longer name from matching.
        EXPECT_TRUE(texto.contains("\n.SS \"" + orden + ' ')) << orden.toStdString();
        ++intOrdenes;
    }
    // Guards the loop itself: if the layout of the help changed and no line matched, the test
    // would otherwise pass without having checked a single command.
    EXPECT_GE(intOrdenes, 5);
    EXPECT_TRUE(texto.contains("\n.SH EXIT STATUS\n"));

    QProcess groff;
    // The option -ww turns on all warnings and -z suppresses the formatted page, so whatever comes
    // out on standard error is a complaint about the page.
    groff.start(QStringLiteral("groff"),
        {QStringLiteral("-man"), QStringLiteral("-ww"), QStringLiteral("-z"), pagina.fileName()});
    // Comes last on purpose: without groff the checks on the text have already been made, and only
    // the rendering is skipped.
    if (!groff.waitForStarted())
        GTEST_SKIP() << "groff is not installed";
    ASSERT_TRUE(groff.waitForFinished(30000));
    EXPECT_EQ(groff.exitCode(), 0);
    EXPECT_EQ(groff.readAllStandardError(), QByteArray());
}

} // namespace
