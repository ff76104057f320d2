// lumetra-cli baul [--vaciar] [FICHERO...]: the window's Baúl from the command line. With files, adds
// each one as "Añadir" does and prints "ok PATH" or "fallo PATH<TAB>reason"; with --vaciar alone,
// empties it; with nothing, prints its folder, a tab and its file count.
#include "cli.h"

#include "ErrorText.h"
#include "ExchangeFolder.h"

#include <QDir>
#include <QFile>
#include <cstdio>

namespace {

void fLinea(const QString& s)
{
    const QByteArray b = s.toLocal8Bit();
    std::fwrite(b.constData(), 1, size_t(b.size()), stdout);
    std::fputc('\n', stdout);
}

QString fMotivo(const lumetra::SysError& e, const QString& strFuente)
{
    QString s = lumetra::fTextoError(e.errnum);
    // The reason names its file only when it is not the one the line is about.
    const QString strRuta = QFile::decodeName(QByteArray::fromStdString(e.path));
    if (!strRuta.isEmpty() && strRuta != strFuente)
        s += QLatin1String(": ") + strRuta;
    return s;
}

} // namespace

int fCliBaul(const QStringList& args)
{
    const bool bolVaciar = args.contains(QLatin1String("--vaciar"));
    if (bolVaciar && args.size() != 1) {
        fUso();
        return 2;
    }
    lumetra::ExchangeFolder baul(lumetra::ExchangeFolder::defaultPath(QDir::tempPath()));
    if (const lumetra::Status usable = baul.check(); !usable) {
        std::fprintf(stderr, "lumetra-cli baul: %s\n",
            qPrintable(QStringLiteral("No se puede usar el Baúl: ") + lumetra::fTextoError(usable.error())));
        return 2;
    }
    if (bolVaciar) {
        if (const lumetra::Status vaciado = baul.empty(); !vaciado) {
            std::fprintf(stderr, "lumetra-cli baul: %s\n", qPrintable(lumetra::fTextoError(vaciado.error())));
            return 1;
        }
        return 0;
    }
    if (args.isEmpty()) {
        const auto cuenta = baul.count();
        if (!cuenta) {
            std::fprintf(stderr, "lumetra-cli baul: %s\n", qPrintable(lumetra::fTextoError(cuenta.error())));
            return 2;
        }
        fLinea(baul.path() + QLatin1Char('\t') + QString::number(*cuenta));
        std::fflush(stdout);
        return 0;
    }
    if (const lumetra::Status preparado = baul.prepare(); !preparado) {
        std::fprintf(stderr, "lumetra-cli baul: %s\n", qPrintable(lumetra::fTextoError(preparado.error())));
        return 2;
    }
    int intSalida = 0;
    for (const QString& strFuente : args) {
        const QString strRuta = QDir::current().absoluteFilePath(strFuente);
        const auto copia = baul.add(strRuta);
        if (!copia) {
            fLinea(
                QStringLiteral("fallo ") + strFuente + QLatin1Char('\t') + fMotivo(copia.error(), strRuta));
            intSalida = 1;
        } else if (copia->outcome == lumetra::CopyOutcome::SameFile) {
            fLinea(QStringLiteral("fallo ") + strFuente + QStringLiteral("\tes ya la copia del Baúl"));
            intSalida = 1;
        } else {
            fLinea(QStringLiteral("ok ") + strFuente);
        }
        std::fflush(stdout);
    }
    return intSalida;
}
