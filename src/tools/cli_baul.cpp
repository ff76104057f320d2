// SPDX-License-Identifier: GPL-3.0-or-later
// lumetra-cli baul [--vaciar] [FICHERO...]: the window's Baúl from the command line. With files, adds
// each one as "Añadir" does and prints "ok PATH" or "fallo PATH<TAB>reason"; with --vaciar alone,
// empties it; with nothing, prints its folder, a tab and its file count.
#include "tools/cli_qt.h"

#include "catalogue/CopyBatch.h"
#include "catalogue/ErrorText.h"
#include "catalogue/ExchangeFolder.h"

#include <QDir>
#include <QFile>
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

int fCliBaul(const CommandLine& line)
{
    const bool bolVaciar = line.has("--vaciar");
    if (bolVaciar && !line.args.empty())
        return lumetra::cli::usageError(*line.sub, "--vaciar no lleva archivos");
    lumetra::ExchangeFolder baul(lumetra::ExchangeFolder::defaultPath(QDir::tempPath()));
    if (const lumetra::Status usable = baul.check(); !usable) {
        lumetra::cli::message(
            QStringLiteral("No se puede usar el Baúl: ") + lumetra::ExchangeFolder::describe(usable.error()));
        return kExitCouldNotRun;
    }
    if (bolVaciar) {
        if (const lumetra::Status vaciado = baul.empty(); !vaciado) {
            lumetra::cli::errorMessage(vaciado.error());
            return kExitSomeFailed;
        }
        return kExitOk;
    }
    if (line.args.empty()) {
        const auto cuenta = baul.count();
        if (!cuenta) {
            lumetra::cli::errorMessage(cuenta.error());
            return kExitCouldNotRun;
        }
        fLinea(baul.path() + QLatin1Char('\t') + QString::number(*cuenta));
        lumetra::cli::flushOut();
        return kExitOk;
    }
    if (const lumetra::Status preparado = baul.prepare(); !preparado) {
        lumetra::cli::errorMessage(preparado.error());
        return kExitCouldNotRun;
    }
    int intSalida = kExitOk;
    // Each file as given (for its line) and as the copy reads it; a name refused is left out.
    QStringList args, rutas;
    for (const std::string_view a : line.args) {
        const std::optional<QString> ruta = lumetra::cli::argPath(a);
        if (!ruta) {
            intSalida = kExitSomeFailed;
            continue;
        }
        args << lumetra::cli::argText(a);
        rutas << *ruta;
    }
    std::vector<qint64> filas;
    for (qint64 i = 0; i < args.size(); ++i)
        filas.push_back(i);
    lumetra::BatchSteps pasos;
    pasos.keepGoing = true;
    pasos.path = [&rutas](qint64 i) { return rutas[i]; };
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
        fLinea(QStringLiteral("fallo ") + args[i] + QLatin1Char('\t') + fMotivo(e, rutas[i]));
        intSalida = kExitSomeFailed;
    };
    pasos.events = [] { lumetra::cli::flushOut(); };
    (void)lumetra::copyRows(filas, pasos);
    lumetra::cli::flushOut();
    if (const lumetra::Status sincronizado = baul.sync(); !sincronizado) {
        lumetra::cli::errorMessage(sincronizado.error());
        return kExitSomeFailed;
    }
    return intSalida;
}
