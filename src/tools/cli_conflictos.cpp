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
        return 2;
    }
    QString strError;
    const auto filas = lumetra::readCatalogueRows(args.first(), 2, &strError);
    if (!filas) {
        std::fprintf(stderr, "lumetra-cli conflictos: %s\n", qPrintable(strError));
        return 1;
    }

    const bool bolProgreso = fEsTerminal(2);
    const qint64 lngTotal = qint64(filas->size());
    clsFile objFichero;
    qint64 i = 0;
    for (const lumetra::CatalogueRow& fila : *filas) {
        ++i;
        if (bolProgreso && (i % 64 == 1 || i == lngTotal))
            std::fprintf(
                stderr, "\r%lld de %lld", static_cast<long long>(i), static_cast<long long>(lngTotal));
        // A file that no longer exists has no correct date either.
        objFichero.fCargar(fila.strRuta);
        if (!objFichero.bolFechaCorrecta()) {
            const QByteArray ruta = QFile::encodeName(fila.strRuta);
            std::fwrite(ruta.constData(), 1, size_t(ruta.size()), stdout);
            std::fputc('\n', stdout);
        }
    }
    if (bolProgreso && lngTotal > 0)
        std::fputc('\n', stderr);
    std::fflush(stdout);
    return 0;
}
