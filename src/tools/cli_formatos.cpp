// SPDX-License-Identifier: GPL-3.0-or-later
// The --formatos option of the subcommands that read a root's list.
#include "cli_qt.h"

#include "IniFile.h"

bool fTomarFormatos(QStringList& args, std::optional<bool>& elegido)
{
    for (qsizetype i = 0; i < args.size();) {
        if (args[i] != QLatin1String("--formatos")) {
            ++i;
            continue;
        }
        if (i + 1 >= args.size())
            return false;
        const QString v = args[i + 1].toLower();
        if (v == QLatin1String("todos"))
            elegido = true;
        else if (v == QLatin1String("jpg"))
            elegido = false;
        else
            return false;
        args.remove(i, 2);
    }
    return true;
}

bool fFormatosDe(const std::optional<bool>& elegido, const QString& strRaiz)
{
    return elegido ? *elegido : lumetra::IniFile::fFormatosDeRaiz(strRaiz);
}
