// SPDX-License-Identifier: GPL-3.0-or-later
// lumetra-cli: the command-line companion, on the same layers as the program. The executable itself
// is standard library only: `exif` and `fechas` read a few kilobytes of each file, and loading QtCore
// and ICU would cost them more than the work. The other commands, on the catalogue core, live in
// modules that are loaded only when one of them is asked for.
#include "tools/cli.h"

#include <cstdio>
#include <dlfcn.h>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

// A module lies beside the executable in the build tree, in the library folder once installed. Not
// finding it means the command cannot run.
int fModulo(const char* strFichero, const char* strEntrada, int argc, char** argv,
    const lumetra::cli::CommandLine& line)
{
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    std::string strModulo = n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string(argv[0]);
    const std::string strCarpeta = strModulo.substr(0, strModulo.rfind('/') + 1);
    strModulo = strCarpeta + strFichero;
#ifdef LUMETRA_MODULE_RELDIR
    if (access(strModulo.c_str(), F_OK) != 0)
        strModulo = strCarpeta + LUMETRA_MODULE_RELDIR "/" + strFichero;
#endif
    void* modulo = dlopen(strModulo.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!modulo) {
        lumetra::cli::message(dlerror()); // names the module's file
        return lumetra::cli::closeOut(kExitCouldNotRun);
    }
    using Entrada = int (*)(int, char**, const lumetra::cli::CommandLine*);
    auto entrada = reinterpret_cast<Entrada>(dlsym(modulo, strEntrada));
    auto cerrar = reinterpret_cast<int (*)(int)>(dlsym(modulo, "lumetra_cli_close_output"));
    if (!entrada || !cerrar) {
        lumetra::cli::message(dlerror());
        return lumetra::cli::closeOut(kExitCouldNotRun);
    }
    // A module's static objects must outlive its Qt application object, so it is never unloaded. It
    // wrote through its own copy of the output state, so its own copy closes standard output.
    return cerrar(entrada(argc, argv, &line));
}

} // namespace

int main(int argc, char** argv)
{
    lumetra::cli::holdStandardDescriptors();
    int intEstado = kExitOk;
    const std::optional<lumetra::cli::CommandLine> line
        = lumetra::cli::parseCommandLine(argc, argv, intEstado);
    if (!line)
        return lumetra::cli::closeOut(intEstado);
    switch (line->sub->module) {
    case lumetra::cli::Module::Thumbnails:
        return fModulo("lumetra-cli-miniaturas.so", "lumetra_cli_miniaturas", argc, argv, *line);
    case lumetra::cli::Module::Core:
        return fModulo("lumetra-cli-nucleo.so", "lumetra_cli_nucleo", argc, argv, *line);
    case lumetra::cli::Module::Executable:
        break;
    }
    return lumetra::cli::closeOut(line->sub->name == "exif" ? fCliExif(*line) : fCliFechas(*line));
}
