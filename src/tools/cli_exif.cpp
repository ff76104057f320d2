// lumetra-cli exif [--json] FICHERO...: the EXIF report of each file, as the EXIF window shows it, or
// one JSON object per line and file.
#include "cli.h"

#include "mdlExif.h"

#include <QFile>
#include <cstdio>

namespace {

namespace cli = lumetra::cli;

bool fNoLeido(std::string_view strStatus)
{
    return strStatus == mdlExif::kNoPath || strStatus == mdlExif::kNoFile
        || strStatus == mdlExif::kUnreadable;
}

} // namespace

int fCliExif(const QStringList& args)
{
    bool bolJson = false;
    QStringList ficheros;
    for (const QString& arg : args) {
        if (arg == QLatin1String("--json") && ficheros.isEmpty() && !bolJson)
            bolJson = true;
        else if (arg.startsWith(QLatin1String("--")) && ficheros.isEmpty())
            return fUso(), kExitCouldNotRun;
        else
            ficheros << arg;
    }
    if (ficheros.isEmpty()) {
        fUso();
        return kExitCouldNotRun;
    }
    int intSalida = kExitOk;
    std::vector<mdlExif::ExifEntry> entries;
    for (const QString& fichero : ficheros) {
        if (cli::outFailed())
            break; // nothing more can be shown
        const std::string strRuta = QFile::encodeName(fichero).toStdString();
        mdlExif::ExifHeader header;
        std::string strStatus;
        bool bolCompleto = false;
        if (bolJson) {
            strStatus = mdlExif::fGetExif(strRuta, entries, header, &bolCompleto);
            cli::writeOut(mdlExif::fExifJson(fichero.toStdString(), strStatus, header, bolCompleto, entries));
            cli::writeOut("\n");
        } else {
            strStatus = mdlExif::fGetExif(strRuta, entries, header);
            if (ficheros.size() > 1) {
                cli::writeOut("== ");
                cli::writeOut(fichero.toStdString());
                cli::writeOut("\n");
            }
            const std::string strInforme = mdlExif::fExifReport(entries);
            cli::writeOut(strInforme);
            if (!strInforme.ends_with('\n'))
                cli::writeOut("\n");
        }
        if (fNoLeido(strStatus)) {
            cli::flushOut(); // the report so far, then the message about this file
            std::fprintf(stderr, "%s: %s\n", QFile::encodeName(fichero).constData(), strStatus.c_str());
            intSalida = kExitSomeFailed;
        }
    }
    return intSalida;
}
