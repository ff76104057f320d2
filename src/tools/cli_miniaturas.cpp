// lumetra-cli miniaturas [--tamano 66|100|133] RAIZ | FICHERO...: makes the thumbnails of the rows
// the list would show for a root (or of the named files) into the shared thumbnail cache, so a
// large tree browses at cache speed afterwards.
//
// Exit status: 0 every thumbnail made and stored; 1 the command ran but some file gave no thumbnail or
// the cache did not take one; 2 it could not run (a bad argument, a root without a catalogue, an
// output it could not write).
#include "cli.h"

#include "ErrorText.h"

#include "CatalogueRow.h"
#include "IniFile.h"
#include "cThumbnailGenerator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent>
#include <cerrno>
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
    const int v = lumetra::IniFile::fValorIni(f.readAll(), lumetra::kSeccionGeneral, "FOTOVIDEO")
                      .trimmed()
                      .toInt(&ok);
    return ok && v >= 0 && v <= 2 ? v : 2;
}

// False when standard output did not take the line (the dispatcher's closeOut reports why).
bool fLinea(const char* prefijo, const QString& ruta)
{
    const QByteArray linea = prefijo + QFile::encodeName(ruta) + '\n';
    return lumetra::cli::writeOut(std::string_view(linea.constData(), size_t(linea.size())));
}

void fError(const QString& texto)
{
    std::fprintf(stderr, "lumetra-cli miniaturas: %s\n", qPrintable(QString(texto).replace("\r\n", " ")));
}

// A job's path: a name relative to the current folder is made absolute (lexically; links stay).
QString fAbsoluta(const QString& ruta)
{
    return QDir::cleanPath(QDir::current().absoluteFilePath(ruta));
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
    QList<cThumbnailGenerator::Job> trabajos;
    if (bolRaiz) {
        QString strError;
        const auto filas = lumetra::readCatalogueRows(rutas.first(), fFotoVideo(rutas.first()), &strError);
        if (!filas) {
            fError(strError);
            return 2;
        }
        for (const lumetra::CatalogueRow& fila : *filas)
            trabajos.push_back({fila.strRuta, intLado, intLado, 36});
    } else {
        for (const QString& r : rutas)
            trabajos.push_back({fAbsoluta(r), intLado, intLado, 36});
    }

    // Made in parallel, reported in list order as each one is ready.
    QFuture<cThumbnailGenerator::Output> futuro = QtConcurrent::mapped(
        trabajos, [](const cThumbnailGenerator::Job& t) { return cThumbnailGenerator::make(t); });
    const bool bolProgreso = fEsTerminal(2);
    const qsizetype total = trabajos.size();
    int intFallos = 0;
    bool bolCacheDicha = false;
    for (qsizetype i = 0; i < total; ++i) {
        const cThumbnailGenerator::Output& salida = futuro.resultAt(int(i));
        // A thumbnail the cache did not take is not done: the next browse would make it again.
        const bool ok = salida.resultado == cThumbnailGenerator::Outcome::Ok && !salida.errorCache;
        intFallos += ok ? 0 : 1;
        if (salida.errorCache && !bolCacheDicha) {
            fError(lumetra::fTextoError(*salida.errorCache));
            bolCacheDicha = true;
        }
        if (!fLinea(ok ? "ok " : "fallo ", trabajos[i].Filename)) {
            futuro.cancel();
            futuro.waitForFinished();
            return 2;
        }
        if (bolProgreso && ((i + 1) % 16 == 0 || i + 1 == total)) {
            lumetra::cli::flushOut();
            std::fprintf(
                stderr, "\r%lld de %lld", static_cast<long long>(i + 1), static_cast<long long>(total));
        }
    }
    if (bolProgreso && total > 0)
        std::fputc('\n', stderr);
    // Standard output is flushed and closed by the dispatcher, which turns a late failure into 2.
    return intFallos > 0 ? 1 : 0;
}
