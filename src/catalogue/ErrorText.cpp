// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/ErrorText.h"

#include <QFile>

namespace lumetra {

// Builds the text shown for a system error in layers: number and description, then the reason,
// which puts the program's own sentence in place of that pair for certain operations, then the
// full message with the path. The operation is tested before the number, so a refusal's errno
// appears only where its sentence includes it.
QString fTextoError(int intErrno)
{
    const SysError e {intErrno, {}, {}};
    return QString::number(intErrno) + QLatin1String(": ") + QString::fromLocal8Bit(e.description());
}

QString fTextoMotivo(const SysError& error)
{
    const auto es = [&](const char* op) { return error.operation == op; };
    if (es(kOpCarpetaOcupada))
        return QStringLiteral("Otra ventana u orden de Lumetra está cambiando esta carpeta.");
    if (es(kOpRaizSinEscritura))
        return QStringLiteral("No se puede escribir en la carpeta raíz (%1).").arg(fTextoError(error.errnum));
    if (es(kOpFueraDeRaiz))
        return QStringLiteral("no está dentro de la carpeta raíz");
    if (es(kOpNoRegular))
        return QStringLiteral("no es un fichero normal");
    return fTextoError(error.errnum);
}

QString fTextoError(const SysError& error)
{
    // Never empty, so text[0] is valid; a leading digit is unchanged by toUpper.
    QString text = fTextoMotivo(error);
    // A sentence of its own here, a clause after a file name in lumetra-cli's lines.
    text[0] = text[0].toUpper();
    if (!error.path.empty())
        text += QLatin1String("\r\n") + QFile::decodeName(QByteArray::fromStdString(error.path));
    return text;
}

} // namespace lumetra
