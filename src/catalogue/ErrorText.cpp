// SPDX-License-Identifier: GPL-3.0-or-later
#include "ErrorText.h"

#include <QFile>

namespace lumetra {

QString fTextoError(int intErrno)
{
    const SysError e {intErrno, {}, {}};
    return QString::number(intErrno) + QLatin1String(": ") + QString::fromLocal8Bit(e.description());
}

QString fTextoError(const SysError& error)
{
    QString text = fTextoError(error.errnum);
    if (!error.path.empty())
        text += QLatin1String("\r\n") + QFile::decodeName(QByteArray::fromStdString(error.path));
    return text;
}

} // namespace lumetra
