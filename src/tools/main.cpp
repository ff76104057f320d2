// lumetra-cli: the command-line companion, on the same core as the program.
#include "cli.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

namespace {

// The thumbnail module lies beside the executable in the build tree, in the library folder once
// installed. Not finding it means the command cannot run.
int fMiniaturas(int argc, char** argv)
{
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    std::string strModulo = n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string(argv[0]);
    const std::string strCarpeta = strModulo.substr(0, strModulo.rfind('/') + 1);
    strModulo = strCarpeta + "lumetra-cli-miniaturas.so";
#ifdef LUMETRA_MODULE_RELDIR
    if (access(strModulo.c_str(), F_OK) != 0)
        strModulo = strCarpeta + LUMETRA_MODULE_RELDIR "/lumetra-cli-miniaturas.so";
#endif
    void* modulo = dlopen(strModulo.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!modulo) {
        std::fprintf(stderr, "miniaturas: %s\n", dlerror());
        return kExitCouldNotRun;
    }
    using Entrada = int (*)(int, char**);
    auto entrada = reinterpret_cast<Entrada>(dlsym(modulo, "lumetra_cli_miniaturas"));
    auto cerrar = reinterpret_cast<int (*)(int)>(dlsym(modulo, "lumetra_cli_close_output"));
    if (!entrada || !cerrar) {
        std::fprintf(stderr, "miniaturas: %s\n", dlerror());
        return kExitCouldNotRun;
    }
    // The module's static objects must outlive its QGuiApplication, so it is never unloaded. It
    // wrote through its own copy of the output state, so its own copy closes standard output.
    return cerrar(entrada(argc, argv));
}

int fOrden(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty()) {
        fUso();
        return kExitCouldNotRun;
    }
    const QString strOrden = args.takeFirst();
    if (strOrden == QLatin1String("escanear"))
        return fCliEscanear(args);
    if (strOrden == QLatin1String("exif"))
        return fCliExif(args);
    if (strOrden == QLatin1String("fechas"))
        return fCliFechas(args);
    if (strOrden == QLatin1String("conflictos"))
        return fCliConflictos(args);
    if (strOrden == QLatin1String("corregir") || strOrden == QLatin1String("deshacer"))
        return strOrden == QLatin1String("corregir") ? fCliCorregir(args) : fCliDeshacer(args);
    if (strOrden == QLatin1String("filtrar"))
        return fCliFiltrar(args);
    if (strOrden == QLatin1String("baul"))
        return fCliBaul(args);
    fUso();
    return kExitCouldNotRun;
}

} // namespace

int main(int argc, char** argv)
{
    lumetra::cli::holdStandardDescriptors();
    if (argc > 1 && std::strcmp(argv[1], "miniaturas") == 0)
        return fMiniaturas(argc, argv);
    return lumetra::cli::closeOut(fOrden(argc, argv));
}
