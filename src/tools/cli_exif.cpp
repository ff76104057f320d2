// SPDX-License-Identifier: GPL-3.0-or-later
// lumetra-cli exif [--json] FICHERO...: the EXIF report of each file, as the EXIF window shows it, or
// one JSON object per line and file.
#include "tools/cli.h"

#include "base/TextCodec.h"
#include "exif/mdlExif.h"

#include <cstdio>
#include <malloc.h>
#include <vector>

namespace {

namespace cli = lumetra::cli;

// The failures of the file itself, which are named on standard error; the others are only the
// file's content.
bool fNoLeido(const mdlExif::ExifResult& read)
{
    if (read)
        return false;
    const mdlExif::ExifFailure f = read.error().failure;
    return f == mdlExif::ExifFailure::NoPath || f == mdlExif::ExifFailure::NoFile
        || f == mdlExif::ExifFailure::Unreadable;
}

} // namespace

int fCliExif(const lumetra::cli::CommandLine& line)
{
    const bool bolJson = line.has("--json");
    const std::vector<std::string_view>& ficheros = line.args;
    // A report is tens of kilobytes a photo, and each photo's entries are freed before the next is
    // read: without a pad at the top of the heap every file would give its memory back to the system
    // and fault it in again, and a small output buffer would cost several writes a photo.
    mallopt(M_TOP_PAD, 8 << 20);
    mallopt(M_TRIM_THRESHOLD, 16 << 20);
    static char salida[1 << 16];
    std::setvbuf(stdout, salida, _IOFBF, sizeof salida);
    int intSalida = kExitOk;
    for (const std::string_view fichero : ficheros) {
        if (cli::outFailed())
            break; // nothing more can be shown
        const std::string strRuta(fichero);
        if (bolJson) {
            // A JSON string is text: a name that is not UTF-8 would read there as another file's.
            if (!lumetra::text::isValidUtf8(fichero)) {
                cli::pathMessage(fichero, cli::kNotUtf8);
                intSalida = kExitSomeFailed;
                continue;
            }
        }
        const mdlExif::ExifResult leido = mdlExif::fGetExif(strRuta);
        if (bolJson) {
            cli::writeOut(mdlExif::fExifJson(fichero, leido));
            cli::writeOut("\n");
        } else {
            if (ficheros.size() > 1) {
                cli::writeOut("== ");
                cli::writeOut(fichero);
                cli::writeOut("\n");
            }
            const std::string strInforme = mdlExif::fExifReport(leido);
            cli::writeOut(strInforme);
            if (!strInforme.ends_with('\n'))
                cli::writeOut("\n");
        }
        if (fNoLeido(leido)) {
            cli::pathMessage(fichero, mdlExif::fStatusText(leido)); // after the report so far
            intSalida = kExitSomeFailed;
        }
    }
    return intSalida;
}
