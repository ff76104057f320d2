// lumetra-cli conflictos RAIZ: the full path of every listed file whose date is not correct, in
// the list's date order.
#include "cli.h"

#include "CatalogueRow.h"
#include "clsFile.h"

#include <QFile>
#include <cstdio>

int fCliConflictos(const QStringList& args)
{
    if (args.size() != 1 || args.first().isEmpty()) {
        fUso();
        return kExitCouldNotRun;
    }
    // Without its catalogue a root has no list to check: the command cannot run.
    QString strError;
    const auto filas = lumetra::readCatalogueRows(args.first(), 2, &strError);
    if (!filas) {
        std::fprintf(stderr, "lumetra-cli conflictos: %s\n", qPrintable(strError));
        return kExitCouldNotRun;
    }

    const bool bolProgreso = fEsTerminal(2);
    const qint64 lngTotal = qint64(filas->size());
    clsFile objFichero;
    int intEstado = kExitOk;
    qint64 i = 0;
    for (const lumetra::CatalogueRow& fila : *filas) {
        ++i;
        if (bolProgreso && (i % 64 == 1 || i == lngTotal))
            std::fprintf(
                stderr, "\r%lld de %lld", static_cast<long long>(i), static_cast<long long>(lngTotal));
        // A file that no longer exists has no correct date either.
        objFichero.fCargar(fila.strRuta);
        const QByteArray ruta = QFile::encodeName(fila.strRuta);
        if (!objFichero.bolFechaCorrecta()) {
            if (!lumetra::cli::writeOut(std::string_view(ruta.constData(), size_t(ruta.size())))
                || !lumetra::cli::writeOut("\n"))
                break;
        }
        // One that exists but cannot be read got its verdict without its EXIF dates.
        if (objFichero.bolDatos() && !objFichero.bolLegible()) {
            lumetra::cli::flushOut();
            std::fprintf(stderr, "%slumetra-cli conflictos: no se puede leer %s\n", bolProgreso ? "\n" : "",
                ruta.constData());
            intEstado = kExitSomeFailed;
        }
    }
    if (bolProgreso && lngTotal > 0)
        std::fputc('\n', stderr);
    return intEstado;
}
