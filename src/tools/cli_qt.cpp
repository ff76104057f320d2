// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/cli_qt.h"

#include "catalogue/ErrorText.h"

#include <QFile>
#include <cerrno>
#include <climits>
#include <string>
#include <unistd.h>

namespace lumetra::cli {

namespace {

std::optional<std::string> currentFolder()
{
    // PATH_MAX is only a first guess: a deeper folder makes getcwd fail with ERANGE, and the loop
    // tries again with double the room.
    std::string buffer(PATH_MAX, '\0');
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size())) {
            // Cut at the terminating NUL, or the buffer's zero padding would end up inside the
            // path built from it.
            buffer.resize(std::char_traits<char>::length(buffer.c_str()));
            return buffer;
        }
        // For other failures, such as a current folder that was deleted, a larger buffer would not
        // help.
        if (errno != ERANGE)
            return std::nullopt;
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace

QString argText(std::string_view arg)
{
    return QFile::decodeName(QByteArray(arg.data(), qsizetype(arg.size())));
}

std::optional<QString> argPath(std::string_view arg)
{
    std::string bytes;
    if (!arg.starts_with('/')) {
        const std::optional<std::string> folder = currentFolder();
        if (!folder) {
            pathMessage(arg, "no se sabe cuál es la carpeta actual; use una ruta absoluta");
            return std::nullopt;
        }
        bytes = *folder;
        // In the root folder the slash is there already: "/" and "a.jpg" give "/a.jpg", not
        // "//a.jpg".
        if (!bytes.ends_with('/'))
            bytes += '/';
    }
    bytes += arg;
    const QByteArray given(bytes.data(), qsizetype(bytes.size()));
    const QString path = QFile::decodeName(given);
    if (QFile::encodeName(path) != given) {
        // The argument is tried alone to see which part is to blame: if it survives the round
        // trip, the folder put before it did not.
        pathMessage(arg,
            QFile::encodeName(argText(arg)) == QByteArrayView(arg.data(), qsizetype(arg.size()))
                ? std::string_view("la carpeta actual no tiene un nombre UTF-8 válido; use una ruta absoluta")
                : kNotUtf8);
        return std::nullopt;
    }
    return path;
}

void message(const QString& text)
{
    // A std::string does not convert to QString, so this reaches the overload in cli.h and not
    // itself.
    message(text.toStdString());
}

void pathMessage(const QString& path, const QString& text)
{
    pathMessage(QFile::encodeName(path).toStdString(), text.toStdString());
}

void coreError(const SysError& error, const QString& what)
{
    const QString motivo = fTextoMotivo(error);
    QString text = what.isEmpty() ? QString() : what + QLatin1String(": ");
    // A reason that merely repeats the errno's text gives way to the error's own description; a
    // differing one is kept.
    text += motivo == fTextoError(error.errnum) ? QString::fromLocal8Bit(error.description()) : motivo;
    pathMessage(error.path, text.toStdString());
}

} // namespace lumetra::cli
