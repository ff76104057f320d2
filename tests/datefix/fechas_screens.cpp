// SPDX-License-Identifier: GPL-3.0-or-later
// Writes pictures of the "Fechas" dialog for one correct file (green), one wrong file (red) and three
// files (yellow) into the folder given, to look at under a real X server (xvfb-run).
#include "catalogue/DateCorrection.h"
#include "catalogue/LocalTime.h"
#include "catalogue/clsFile.h"
#include "commands/frmFecha.h"
#include "support/FakePlatform.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

using namespace lumetra;

namespace {

// Makes a one-byte file whose modification time is the given date, so the caller chooses whether
// the time agrees with the date in the name. The text has to be one that dateTextToEpoch accepts,
// because its result is dereferenced directly.
QString photo(const QString& folder, const char* name, const char16_t* date)
{
    const QString p = folder + QString::fromLatin1(name);
    QFile f(p);
    f.open(QIODevice::WriteOnly);
    f.write("x");
    f.close();
    const std::int64_t t = *dateTextToEpoch(date);
    // utimensat takes the access time first and the modification time second; both get the same
    // moment here.
    const struct timespec times[2] = {{time_t(t), 0}, {time_t(t), 0}};
    ::utimensat(AT_FDCWD, QFile::encodeName(p).constData(), times, 0);
    return p;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "uso: fechas_screens CARPETA\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]) + '/';
    QTemporaryDir dir;
    const QString root = dir.path() + '/';
    test::FakePlatform platform;
    // The catalogue rewrite does nothing and reports a default Status: the dialog is rejected
    // after its picture, so there is no correction to record.
    DateCorrection fix(root, [](auto) { return Status {}; });
    const struct {
        const char* file;
        std::vector<QString> paths;
    } shots[] = {
        {"fechas-verde.png", {photo(root, "IMG_20090715_183000.jpg", u"15/07/2009 18:30:00")}},
        {"fechas-rojo.png", {photo(root, "IMG_20090716_101500.jpg", u"02/01/2021 09:00:00")}},
        {"fechas-amarillo.png",
            {photo(root, "a_20100501.jpg", u"01/05/2010 08:00:00"),
                photo(root, "DSC_0001.JPG", u"03/05/2010 08:00:00"),
                photo(root, "VID_25122014.mp4", u"03/05/2010 08:00:00")}},
    };
    // A picture that cannot be saved sets the exit code to 1, but the remaining ones are still
    // made.
    int status = 0;
    for (const auto& s : shots) {
        std::vector<clsFile> files(s.paths.size());
        for (size_t i = 0; i < files.size(); ++i)
            files[i].fCargar(s.paths[i]);
        frmFecha d(platform, fix);
        QString sel;
        // fbolShow does not return until the dialog closes, so the grab is queued before it. The
        // 300 ms give the window time to be laid out and painted, and reject() then lets the loop
        // go on.
        QTimer::singleShot(300, [&] {
            if (!d.grab().save(out + s.file))
                status = 1;
            d.reject();
        });
        d.fbolShow(files, sel);
    }
    return status;
}
