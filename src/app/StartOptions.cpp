// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StartOptions.h"

#include "base/ProgramVersion.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace lumetra {

namespace {

// Answers the options that need no window. answerStartOptions compares only the first argument,
// and print turns the outcome of writing into the exit status; a returned value ends the program,
// and no value lets main go on.
constexpr std::string_view kHelp
    = "Uso: lumetra [___CARPETA]\n"
      "Muestra las fotos y los vídeos del árbol de CARPETA en una lista por fechas, con sus miniaturas,\n"
      "su vista ampliada y sus datos EXIF. Sin ___CARPETA, el árbol es el de la carpeta del programa,\n"
      "salvo si es la carpeta en la que se instaló o una en la que no se puede escribir: entonces la pide.\n"
      "\n"
      "      --help      muestra esta ayuda y termina\n"
      "      --version   muestra la versión y termina\n"
      "\n"
      "lumetra-abrir CARPETA abre una carpeta cualquiera; lumetra-cli hace el mismo trabajo sin ventana.\n";

// 0 when standard output took the text, 2 when it did not (a full disk, a closed descriptor).
int print(std::string_view text)
{
    const bool ok = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    // Closing flushes the buffer, so a full disk may show only here. It stands first in the test
    // so that it runs even after a short write.
    if (std::fclose(stdout) == 0 && ok)
        return 0;
    std::fputs("lumetra: error de escritura en la salida estándar\n", stderr);
    return 2;
}

} // namespace

std::optional<int> answerStartOptions(int argc, char** argv)
{
    const std::string_view first = argc > 1 ? argv[1] : "";
    if (first == "--help")
        return print(kHelp);
    if (first == "--version")
        return print(versionText("lumetra"));
    // Also reached by "lumetra fotos --help", where the option is the second argument.
    return std::nullopt;
}

} // namespace lumetra
