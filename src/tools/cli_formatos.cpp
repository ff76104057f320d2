// SPDX-License-Identifier: GPL-3.0-or-later
// The --formatos option of the subcommands that read a root's list.
#include "tools/cli_qt.h"

#include "catalogue/IniFile.h"

std::optional<bool> fFormatosDe(const CommandLine& line, const QString& strRaiz)
{
    const std::optional<std::string_view> v = line.value("--formatos");
    if (!v)
        return lumetra::IniFile::fFormatosDeRaiz(strRaiz);
    if (*v == "todos")
        return true;
    if (*v == "jpg")
        return false;
    lumetra::cli::usageError(*line.sub, "--formatos: todos o jpg");
    return std::nullopt;
}
