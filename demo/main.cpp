// SPDX-License-Identifier: GPL-3.0-or-later
// lumetra-demo DESTINO: writes a small, deterministic tree of photos and videos to try Lumetra on.
// Photos carry EXIF dates, camera and orientation; some file dates disagree with EXIF on purpose,
// some names carry dates, one folder is hidden by the X_ rule, and videos need ffmpeg.
#include "DemoFotos.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <cstdio>

namespace {

// Fills a destination folder with the planned photos, other files and videos, giving each the
// modification time its plan states. Photos and other files go through fEscribir, which creates
// the parent folders, replaces any existing file and reports failure; main then stops with status
// 1. Videos come last and are optional: without ffmpeg, or when one fails, main prints a message
// and still returns 0.
bool fEscribir(const QString& strRuta, const QByteArray& bytes, const QDateTime& datModificado)
{
    QDir().mkpath(QFileInfo(strRuta).absolutePath());
    QFile f(strRuta);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        return false;
    // Bytes first, then the time, or closing would move the time again.
    f.flush();
    return f.setFileTime(datModificado, QFileDevice::FileModificationTime);
}

// ffmpeg writes the file itself, so the time is set only after it has exited; earlier, its writes
// would move the time again.
bool fVideo(const QString& strFfmpeg, const QString& strRuta, const DemoVideo& v)
{
    QDir().mkpath(QFileInfo(strRuta).absolutePath());
    // The input is a generated test pattern, 2 s at 10 frames per second, so 20 frames and no
    // source file. Dropping metadata and asking for bitexact output keeps the result repeatable,
    // and -y replaces an existing file without a prompt.
    QStringList args {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
        QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
        QStringLiteral("testsrc=duration=2:size=320x240:rate=10"), QStringLiteral("-map_metadata"),
        QStringLiteral("-1"), QStringLiteral("-fflags"), QStringLiteral("+bitexact"),
        QStringLiteral("-flags:v"), QStringLiteral("+bitexact")};
    // ffmpeg applies options to the next file named, so the codec options must come before the
    // output path.
    args << v.argumentos << strRuta;
    QProcess p;
    p.start(strFfmpeg, args);
    // The limit is 60 s per video. The wait also fails if ffmpeg could not start, and a process
    // still running is killed when p is destroyed.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return false;
    // ReadWrite keeps the contents; WriteOnly alone would truncate the finished video.
    QFile f(strRuta);
    return f.open(QIODevice::ReadWrite) && f.setFileTime(v.modificado, QFileDevice::FileModificationTime);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // A leading dash is refused so that a mistyped option does not become a folder name. Status 2
    // means wrong usage, 1 a failed write.
    if (args.size() != 2 || args[1].startsWith(QLatin1Char('-'))) {
        std::fputs("uso: lumetra-demo DESTINO\n", stderr);
        return 2;
    }
    // The closing slash lets the plans' relative paths be appended directly: "/tmp/demo/" +
    // "2010/Nieve/30012010.jpg".
    const QString strDestino = QDir(args[1]).absolutePath() + QLatin1Char('/');
    if (!QDir().mkpath(strDestino)) {
        std::fprintf(stderr, "lumetra-demo: no se puede crear %s\n", qPrintable(strDestino));
        return 1;
    }

    int intFotos = 0;
    for (const DemoFoto& foto : fPlanFotos()) {
        if (!fEscribir(strDestino + foto.ruta, fBytesFoto(foto), foto.modificado)) {
            std::fprintf(stderr, "lumetra-demo: no se puede escribir %s\n", qPrintable(foto.ruta));
            return 1;
        }
        ++intFotos;
    }
    for (const DemoOtro& otro : fPlanOtros())
        if (!fEscribir(strDestino + otro.ruta, otro.contenido, otro.modificado))
            return 1;

    int intVideos = 0;
    const QString strFfmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (strFfmpeg.isEmpty()) {
        std::fputs("lumetra-demo: ffmpeg no está instalado; el árbol queda sin vídeos\n", stderr);
    } else {
        for (const DemoVideo& v : fPlanVideos()) {
            if (fVideo(strFfmpeg, strDestino + v.ruta, v))
                ++intVideos;
            else
                std::fprintf(stderr, "lumetra-demo: ffmpeg no pudo hacer %s\n", qPrintable(v.ruta));
        }
    }
    std::printf("%s: %d fotos, %d vídeos\n", qPrintable(strDestino), intFotos, intVideos);
    return 0;
}
