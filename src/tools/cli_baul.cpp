// SPDX-License-Identifier: GPL-3.0-or-later
// lumetra-cli baul [--vaciar] [FICHERO...]: the window's Baúl from the command line. With files, adds
// each one as "Añadir" does and prints "ok PATH" or "fallo PATH<TAB>reason"; with --vaciar alone,
// empties it; with nothing, prints its folder, a tab and its file count.
#include "cli_qt.h"

#include "CopyBatch.h"
#include "ErrorText.h"
#include "ExchangeFolder.h"

#include <QDir>
#include <QFile>
#include <cstdio>
#include <vector>

namespace {

void fLinea(const QString& s)
{
    const QByteArray b = s.toLocal8Bit() + '\n';
    lumetra::cli::writeOut(std::string_view(b.constData(), std::size_t(b.size())));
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
        return kExitCouldNotRun;
    }
    lumetra::ExchangeFolder baul(lumetra::ExchangeFolder::defaultPath(QDir::tempPath()));
    if (const lumetra::Status usable = baul.check(); !usable) {
        std::fprintf(stderr, "lumetra-cli baul: %s\n",
            qPrintable(QStringLiteral("No se puede usar el Baúl: ")
                + lumetra::ExchangeFolder::describe(usable.error())));
        return kExitCouldNotRun;
    }
    if (bolVaciar) {
        if (const lumetra::Status vaciado = baul.empty(); !vaciado) {
            std::fprintf(stderr, "lumetra-cli baul: %s\n", qPrintable(lumetra::fTextoError(vaciado.error())));
            return kExitSomeFailed;
        }
        return kExitOk;
    }
    if (args.isEmpty()) {
        const auto cuenta = baul.count();
        if (!cuenta) {
            std::fprintf(stderr, "lumetra-cli baul: %s\n", qPrintable(lumetra::fTextoError(cuenta.error())));
            return kExitCouldNotRun;
        }
        fLinea(baul.path() + QLatin1Char('\t') + QString::number(*cuenta));
        lumetra::cli::flushOut();
        return kExitOk;
    }
    if (const lumetra::Status preparado = baul.prepare(); !preparado) {
        std::fprintf(stderr, "lumetra-cli baul: %s\n", qPrintable(lumetra::fTextoError(preparado.error())));
        return kExitCouldNotRun;
    }
    int intSalida = kExitOk;
    std::vector<qint64> filas;
    for (qint64 i = 0; i < args.size(); ++i)
        filas.push_back(i);
    lumetra::BatchSteps pasos;
    pasos.keepGoing = true;
    pasos.path = [&args](qint64 i) { return QDir::current().absoluteFilePath(args[i]); };
    pasos.begin = [&baul](const QString& s) { return baul.begin(s, false); };
    pasos.done = [&](qint64 i, const lumetra::CopyResult& r) {
        if (r.outcome == lumetra::CopyOutcome::SameFile) {
            fLinea(QStringLiteral("fallo ") + args[i] + QStringLiteral("\tes ya la copia del Baúl"));
            intSalida = kExitSomeFailed;
        } else {
            fLinea(QStringLiteral("ok ") + args[i]);
        }
    };
    pasos.failed = [&](qint64 i, const lumetra::SysError& e) {
        fLinea(QStringLiteral("fallo ") + args[i] + QLatin1Char('\t')
            + fMotivo(e, QDir::current().absoluteFilePath(args[i])));
        intSalida = kExitSomeFailed;
    };
    pasos.events = [] { lumetra::cli::flushOut(); };
    (void)lumetra::copyRows(filas, pasos);
    lumetra::cli::flushOut();
    if (const lumetra::Status sincronizado = baul.sync(); !sincronizado) {
        std::fprintf(
            stderr, "lumetra-cli baul: %s\n", qPrintable(lumetra::fTextoError(sincronizado.error())));
        return kExitSomeFailed;
    }
    return intSalida;
}
