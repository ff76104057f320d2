// lumetra-cli exif [--json] FICHERO...: the EXIF report of each file, as the EXIF window shows it, or
// one JSON object per line and file.
#include "cli.h"

#include "mdlExif.h"

#include <QFile>
#include <cstdio>

namespace {

void fEscribir(std::string_view s)
{
    std::fwrite(s.data(), 1, s.size(), stdout);
}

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
            return fUso(), 2;
        else
            ficheros << arg;
    }
    if (ficheros.isEmpty()) {
        fUso();
        return 2;
    }
    int intSalida = 0;
    std::vector<mdlExif::ExifEntry> entries;
    for (const QString& fichero : ficheros) {
        const std::string strRuta = QFile::encodeName(fichero).toStdString();
        mdlExif::ExifHeader header;
        std::string strStatus;
        bool bolCompleto = false;
        if (bolJson) {
            strStatus = mdlExif::fGetExif(strRuta, entries, header, &bolCompleto);
            fEscribir(mdlExif::fExifJson(fichero.toStdString(), strStatus, header, bolCompleto, entries));
            fEscribir("\n");
        } else {
            strStatus = mdlExif::fGetExif(strRuta, entries, header);
            if (ficheros.size() > 1) {
                fEscribir("== ");
                fEscribir(fichero.toStdString());
                fEscribir("\n");
            }
            const std::string strInforme = mdlExif::fExifReport(entries);
            fEscribir(strInforme);
            if (!strInforme.ends_with('\n'))
                fEscribir("\n");
        }
        if (fNoLeido(strStatus)) {
            std::fprintf(stderr, "%s: %s\n", QFile::encodeName(fichero).constData(), strStatus.c_str());
            intSalida = 1;
        }
    }
    std::fflush(stdout);
    return intSalida;
}
