// SPDX-License-Identifier: GPL-3.0-or-later
// lumetra-cli: the command-line companion, on the same layers as the program. The executable itself
// is standard library only: `exif` and `fechas` read a few kilobytes of each file, and loading QtCore
// and ICU would cost them more than the work. The other commands, on the catalogue core, live in
// modules that are loaded only when one of them is asked for.
#include "cli.h"

#include <algorithm>
#include <cstdio>
#include <dlfcn.h>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

// A module lies beside the executable in the build tree, in the library folder once installed. Not
// finding it means the command cannot run.
int fModulo(const char* strFichero, const char* strEntrada, int argc, char** argv)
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
        std::fprintf(stderr, "%s: %s\n", argv[1], dlerror());
        return kExitCouldNotRun;
    }
    using Entrada = int (*)(int, char**);
    auto entrada = reinterpret_cast<Entrada>(dlsym(modulo, strEntrada));
    auto cerrar = reinterpret_cast<int (*)(int)>(dlsym(modulo, "lumetra_cli_close_output"));
    if (!entrada || !cerrar) {
        std::fprintf(stderr, "%s: %s\n", argv[1], dlerror());
        return kExitCouldNotRun;
    }
    // A module's static objects must outlive its Qt application object, so it is never unloaded. It
    // wrote through its own copy of the output state, so its own copy closes standard output.
    return cerrar(entrada(argc, argv));
}

bool fEnNucleo(std::string_view strOrden)
{
    for (const std::string_view o : {"escanear", "conflictos", "corregir", "deshacer", "filtrar", "baul"})
        if (strOrden == o)
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    lumetra::cli::holdStandardDescriptors();
    const std::string_view strOrden = argc > 1 ? argv[1] : "";
    const CliArgs args(argv + std::min(argc, 2), argv + argc);
    if (strOrden == "fechas")
        return lumetra::cli::closeOut(fCliFechas(args));
    if (strOrden == "exif")
        return lumetra::cli::closeOut(fCliExif(args));
    if (strOrden == "miniaturas")
        return fModulo("lumetra-cli-miniaturas.so", "lumetra_cli_miniaturas", argc, argv);
    if (fEnNucleo(strOrden))
        return fModulo("lumetra-cli-nucleo.so", "lumetra_cli_nucleo", argc, argv);
    fUso();
    return lumetra::cli::closeOut(kExitCouldNotRun);
}
