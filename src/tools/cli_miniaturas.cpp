// lumetra-cli miniaturas [--tamano 66|100|133] RAIZ | FICHERO...: makes the thumbnails of the rows
// the list would show for a root (or of the named files) into the shared thumbnail cache, so a
// large tree browses at cache speed afterwards.
#include "cli.h"

#include "CatalogueRow.h"
#include "cThumbnailGenerator.h"
#include "IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QtConcurrent>
#include <cstdio>

namespace {

// The media kind the program would list for this root, read without touching its settings file.
int fFotoVideo(const QString& strRaiz)
{
    QString ruta = strRaiz;
    if (!ruta.endsWith(QLatin1Char('/')))
        ruta += QLatin1Char('/');
    QFile f(ruta + QStringLiteral("Lumetra.ini"));
    if (!f.open(QIODevice::ReadOnly))
        return 2;
    bool ok = false;
    const int v
        = lumetra::IniFile::fValorIni(f.readAll(), lumetra::kSeccionGeneral, "FOTOVIDEO").trimmed().toInt(&ok);
    return ok && v >= 0 && v <= 2 ? v : 2;
}

void fLinea(const char* prefijo, const QString& ruta)
{
    const QByteArray bytes = QFile::encodeName(ruta);
    std::fputs(prefijo, stdout);
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
}

} // namespace

int fCliMiniaturas(const QStringList& args)
{
    int intLado = 133;
    QStringList rutas;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--tamano")) {
            if (i + 1 >= args.size()) {
                fUso();
                return 2;
            }
            const QString t = args[++i];
            if (t != QLatin1String("66") && t != QLatin1String("100") && t != QLatin1String("133")) {
                fUso();
                return 2;
            }
            intLado = t.toInt();
        } else if (args[i].startsWith(QLatin1String("--"))) {
            fUso();
            return 2;
        } else {
            rutas << args[i];
        }
    }
    if (rutas.isEmpty()) {
        fUso();
        return 2;
    }

    const bool bolRaiz = rutas.size() == 1 && QFileInfo(rutas.first()).isDir();
    QList<cThumbnailGenerator::Trabajo> trabajos;
    if (bolRaiz) {
        QString strError;
        const auto filas = lumetra::readCatalogueRows(rutas.first(), fFotoVideo(rutas.first()), &strError);
        if (!filas) {
            std::fprintf(stderr, "lumetra-cli miniaturas: %s\n", qPrintable(strError));
            return 1;
        }
        for (const lumetra::CatalogueRow& fila : *filas)
            trabajos.push_back({fila.strRuta, intLado, intLado, 36});
    } else {
        for (const QString& r : rutas)
            trabajos.push_back({r, intLado, intLado, 36});
    }

    // Made in parallel, reported in list order as each one is ready.
    QFuture<cThumbnailGenerator::Salida> futuro = QtConcurrent::mapped(
        trabajos, [](const cThumbnailGenerator::Trabajo& t) { return cThumbnailGenerator::fMake(t); });
    const bool bolProgreso = fEsTerminal(2);
    const qsizetype total = trabajos.size();
    int intFallos = 0;
    for (qsizetype i = 0; i < total; ++i) {
        const bool ok = futuro.resultAt(int(i)).resultado == cThumbnailGenerator::Resultado::Ok;
        intFallos += ok ? 0 : 1;
        fLinea(ok ? "ok " : "fallo ", trabajos[i].Filename);
        if (bolProgreso && ((i + 1) % 16 == 0 || i + 1 == total)) {
            std::fflush(stdout);
            std::fprintf(
                stderr, "\r%lld de %lld", static_cast<long long>(i + 1), static_cast<long long>(total));
        }
    }
    if (bolProgreso && total > 0)
        std::fputc('\n', stderr);
    std::fflush(stdout);
    // A named file that gave no thumbnail is an error of the command; a root's rows are what they are.
    return !bolRaiz && intFallos > 0 ? 1 : 0;
}
