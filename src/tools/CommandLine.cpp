// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/CommandLine.h"

#include "base/ProgramVersion.h"
#include "base/TextCodec.h"
#include "tools/cli.h"

#include <array>
#include <string>

namespace lumetra::cli {

namespace {

// Describes the subcommands of a command-line tool in static tables and parses its arguments
// against them. The same table feeds the general help, each subcommand's help and the parser, so
// an entry changed there changes all three. Parsing picks the subcommand from the first argument,
// sorts the rest into options and plain arguments, and checks their number last. A refusal prints
// one message and sets the status; a finished help or version request also returns no command
// line, but with the status left at success. The true beside an option name marks one that takes a
// value.
constexpr OptionSpec kExif[] = {{"--json"}};
constexpr OptionSpec kConflictos[] = {{"--resumen"}, {"--formatos", true}};
constexpr OptionSpec kFiltrar[] = {{"--desde", true}, {"--hasta", true}, {"--texto", true}, {"--modo", true},
    {"--carpeta"}, {"--formatos", true}};
constexpr OptionSpec kMiniaturas[] = {{"--tamano", true}, {"--formatos", true}};
constexpr OptionSpec kBaul[] = {{"--vaciar"}};
constexpr OptionSpec kNombres[] = {{"--aplicar"}};
constexpr OptionSpec kCorregir[] = {{"--raiz", true}, {"--fecha", true}, {"--desde", true},
    {"--desplazar", true}, {"--solo-fecha"}, {"--aplicar"}};

// The two numbers closing an entry are the least and the most plain arguments; -1 as the most
// means no limit. Options and their values are not counted. A line break inside a synopsis marks
// where printSynopsis continues on an indented line, so it must stay out of a synopsis meant for
// one line. The help text prints as it stands and has to end with its own line break.
const std::array kSubcommands = {
    Subcommand {"escanear", Module::Core, "escanear RAIZ [SALIDA|-]",
        "Recorre el árbol de RAIZ y escribe lo que encuentra con el formato de Lumetra.dat (ruta, fecha\n"
        "y tamaño de cada archivo, tres líneas) en SALIDA, o en la salida estándar sin SALIDA o con «-».\n"
        "Los nombres que el catálogo no puede guardar se omiten y se dicen en la salida de errores.\n",
        {}, 1, 2},
    Subcommand {"exif", Module::Executable, "exif [--json] FICHERO...",
        "Muestra los datos EXIF de cada archivo como la ventana EXIF, o un objeto JSON por línea.\n"
        "\n"
        "      --json            un objeto JSON por archivo y línea\n",
        kExif, 1, -1},
    Subcommand {"fechas", Module::Executable, "fechas FICHERO...",
        "Analiza las fechas de cada archivo (la del archivo, las EXIF y las del nombre) y da un objeto\n"
        "JSON por archivo y línea, con el veredicto que muestra «CONFLICTO FECHAS».\n",
        {}, 1, -1},
    Subcommand {"conflictos", Module::Core, "conflictos [--resumen] [--formatos todos|jpg] RAIZ",
        "Escribe la ruta de cada archivo de la lista de RAIZ cuya fecha no es correcta, en el orden de\n"
        "la lista.\n"
        "\n"
        "      --resumen         solo cuántos hay, según la fecha que podría corregirlos: la EXIF, la\n"
        "                        del vídeo, la del JSON de Takeout, la del nombre o ninguna (cada\n"
        "                        archivo en la primera que tenga), y el total\n"
        "      --formatos F      todos (también HEIC, JPEG, PNG y WEBP) o jpg; por omisión, lo que diga\n"
        "                        el Lumetra.ini de RAIZ\n",
        kConflictos, 1, 1},
    Subcommand {"filtrar", Module::Core,
        "filtrar RAIZ [--desde DDMMYY] [--hasta DDMMYY] [--texto T]\n[--modo and|or|nor] [--carpeta] "
        "[--formatos todos|jpg]",
        "Escribe las filas de la lista de RAIZ que el filtro deja, con el formato de Lumetra.dat.\n"
        "Estado de salida como grep: 0 si queda alguna fila, 1 si ninguna, 2 si hay un error.\n"
        "\n"
        "      --desde DDMMYY    desde ese día (incluido), por la fecha del archivo\n"
        "      --hasta DDMMYY    hasta ese día (incluido)\n"
        "      --texto T         términos separados por comas, en el nombre sin la extensión\n"
        "      --modo M          and (todos, por omisión), or (alguno) o nor (ninguno)\n"
        "      --carpeta         busca los términos en la ruta completa\n"
        "      --formatos F      todos (también HEIC, JPEG, PNG y WEBP) o jpg; por omisión, lo que diga\n"
        "                        el Lumetra.ini de RAIZ\n",
        kFiltrar, 1, 1},
    Subcommand {"miniaturas", Module::Thumbnails,
        "miniaturas [--tamano 66|100|133] [--formatos todos|jpg]\nRAIZ | FICHERO...",
        "Hace las miniaturas de la lista de RAIZ, o de los archivos dados, en la caché de miniaturas\n"
        "compartida.\n"
        "\n"
        "      --tamano N        el lado en píxeles: 66, 100 o 133 (por omisión)\n"
        "      --formatos F      con RAIZ: todos (también HEIC, JPEG, PNG y WEBP) o jpg; por omisión,\n"
        "                        lo que diga el Lumetra.ini de RAIZ\n",
        kMiniaturas, 1, -1},
    Subcommand {"baul", Module::Core, "baul [--vaciar] [FICHERO...]",
        "Copia los archivos al Baúl como «Añadir»; sin archivos, escribe la carpeta del Baúl y cuántos\n"
        "archivos tiene.\n"
        "\n"
        "      --vaciar          borra los archivos del Baúl\n",
        kBaul, 0, -1},
    Subcommand {"corregir", Module::Core,
        "corregir --raiz RAIZ (--fecha FECHA | --desde exif|nombre|takeout\n| --desplazar D) "
        "[--solo-fecha] [--aplicar] FICHERO...",
        "La corrección de fechas de la ventana «Fechas»: cada archivo recibe la fecha como hora de\n"
        "modificación y como prefijo «yyyyMMdd_» de su nombre, y se reescribe el catálogo de RAIZ.\n"
        "Sin --aplicar solo dice lo que haría.\n"
        "\n"
        "      --raiz RAIZ       la raíz cuyo catálogo lista los archivos\n"
        "      --fecha FECHA     «dd/MM/yyyy[ HH:mm[:ss]]», la misma para todos\n"
        "      --desde exif      la fecha EXIF de cada archivo (la suya propia en un vídeo)\n"
        "      --desde nombre    la fecha del nombre de cada archivo, a las 12:00:00\n"
        "      --desde takeout   la fecha del JSON de Google Takeout de cada archivo\n"
        "      --desplazar D     mueve la fecha de cada archivo D, «[+|-][Nd]HH:MM[:SS]» (+1d02:00 es\n"
        "                        un día y dos horas más tarde; -03:00, tres horas antes), en la hora\n"
        "                        local; el prefijo «yyyyMMdd_» que ya tenga el nombre se sustituye\n"
        "      --solo-fecha      cambia la hora del archivo y deja su nombre\n"
        "      --aplicar         hace los cambios\n",
        kCorregir, 1, -1},
    Subcommand {"deshacer", Module::Core, "deshacer RAIZ",
        "Deshace la última corrección de fechas de RAIZ (un nivel).\n", {}, 1, 1},
    Subcommand {"nombres", Module::Core, "nombres RAIZ [--aplicar]",
        "Los nombres de archivos y carpetas de RAIZ que no son UTF-8 (nombres Latin-1 de discos y CD\n"
        "antiguos de Windows), que la lista deja fuera: escribe cada nombre junto a su lectura en\n"
        "Windows-1252. Con --aplicar los renombra (primero lo más profundo, nunca sobre un nombre que ya\n"
        "existe), con el registro de correcciones: ocupa el lugar de la última corrección para\n"
        "«deshacer», y vuelve a recorrer el árbol si tiene catálogo. Un nombre con un byte que\n"
        "Windows-1252 no define (81, 8D, 8F, 90, 9D) se deja como está y se indica.\n"
        "\n"
        "      --aplicar         hace los cambios\n",
        kNombres, 1, 1},
};

void print(std::string_view text)
{
    writeOut(text);
}

// A usage that does not fit one line goes on below, under the text after the subcommand's name.
void printSynopsis(const Subcommand& s, std::string_view first)
{
    print(first);
    print("lumetra-cli ");
    // 12 is the length of "lumetra-cli " and 1 the space after the name. For filtrar in the
    // general help that is 2 + 12 + 7 + 1 = 22 spaces; under "Uso: " it is 25.
    const std::string indent(first.size() + 12 + s.name.size() + 1, ' ');
    std::string_view rest = s.synopsis;
    // Each round prints up to a line break and then drops that part with the break itself. What
    // remains after the last break, or the whole synopsis when it has none, is printed below the
    // loop.
    for (size_t nl; (nl = rest.find('\n')) != std::string_view::npos; rest.remove_prefix(nl + 1)) {
        print(rest.substr(0, nl));
        print("\n");
        print(indent);
    }
    print(rest);
    print("\n");
}

void printHelp()
{
    print("Uso: lumetra-cli ORDEN [OPCIÓN]... [ARGUMENTO]...\n"
          "Las órdenes de Lumetra sin ventana, sobre el mismo código que el programa.\n\n");
    // The help lists the subcommands in table order.
    for (const Subcommand& s : kSubcommands)
        printSynopsis(s, "  ");
    print("\n"
          "      --help            muestra esta ayuda, o la de una orden tras su nombre, y termina\n"
          "      --version         muestra la versión y termina\n"
          "      --                termina las opciones: lo que sigue son nombres de archivo\n"
          "\n"
          "Estado de salida: 0 todo hecho; 1 algún archivo ha fallado o se ha omitido; 2 la orden no ha\n"
          "podido ejecutarse. filtrar sigue a grep.\n"
          "Página del manual: man lumetra-cli\n");
}

void printSubcommandHelp(const Subcommand& s)
{
    printSynopsis(s, "Uso: ");
    print(s.help);
    print("\n"
          "      --help            muestra esta ayuda y termina\n"
          "      --                termina las opciones\n");
}

// The top level's own refusals: "lumetra-cli: problem (véase 'lumetra-cli --help')".
int topLevelError(std::string_view problem)
{
    std::string s(problem);
    s += " (véase 'lumetra-cli --help')";
    message(s);
    return kExitCouldNotRun;
}

// The name must match in full, so a shortened option is unknown. The pointer leads into the static
// tables and stays valid for the whole run; null means this subcommand has no such option, even if
// another one does.
const OptionSpec* findOption(const Subcommand& s, std::string_view name)
{
    for (const OptionSpec& o : s.options)
        if (o.name == name)
            return &o;
    return nullptr;
}

// Puts the user's own text between quotes after the problem. It goes through the path escaping
// because an argument may hold bytes that would break or garble a one-line message.
std::string quoted(std::string_view what, std::string_view arg)
{
    std::string s(what);
    s += " '";
    text::appendEscapedPath(s, arg);
    s += '\'';
    return s;
}

} // namespace

std::span<const Subcommand> subcommands()
{
    return kSubcommands;
}

// An option without a value is stored with an empty one, so presence is judged by whether an entry
// exists and not by its text.
bool CommandLine::has(std::string_view name) const
{
    return value(name).has_value();
}

std::optional<std::string_view> CommandLine::value(std::string_view name) const
{
    std::optional<std::string_view> v;
    for (const auto& [n, value] : options)
        if (n == name)
            v = value;
    return v;
}

// Names the subcommand twice, in front of the problem and in the hint, so the user is sent to that
// subcommand's help: "exif: faltan argumentos (véase 'lumetra-cli exif --help')". Returns the exit
// status for the caller to pass on.
int usageError(const Subcommand& sub, std::string_view problem)
{
    std::string s(sub.name);
    s += ": ";
    s += problem;
    s += " (véase 'lumetra-cli ";
    s += sub.name;
    s += " --help')";
    message(s);
    return kExitCouldNotRun;
}

// An empty result means the program should end with status, which is success after help or version
// and a failure after a refusal. The caller has to look at the result and not at status alone,
// since a parsed line leaves status at success too.
std::optional<CommandLine> parseCommandLine(int argc, char** argv, int& status)
{
    status = kExitOk;
    const std::string_view first = argc > 1 ? argv[1] : "";
    if (first == "--help") {
        printHelp();
        return std::nullopt;
    }
    if (first == "--version") {
        print(versionText("lumetra-cli"));
        return std::nullopt;
    }
    CommandLine line;
    for (const Subcommand& s : kSubcommands)
        if (s.name == first)
            line.sub = &s;
    if (!line.sub) {
        // argc tells a missing subcommand from one given as an empty argument; the text in first
        // is the same for both.
        status = topLevelError(argc < 2  ? "falta la orden"
                : first.starts_with('-') ? quoted("opción desconocida", first)
                                         : quoted("orden desconocida", first));
        return std::nullopt;
    }
    const Subcommand& sub = *line.sub;
    bool options = true;
    // Starts at 2, past the program and the subcommand. Options and plain arguments may come in
    // any order.
    for (int i = 2; i < argc; ++i) {
        const std::string_view a = argv[i];
        // A lone "-" is a plain argument, which escanear documents as standard output. After "--"
        // everything lands here, so a file whose name begins with a dash can be given.
        if (!options || a == "-" || !a.starts_with('-')) {
            line.args.push_back(a);
            continue;
        }
        if (a == "--") {
            options = false;
            continue;
        }
        // Acts as soon as it is reached, before the arguments are counted, so "exif --help" works
        // without a file. A bad option standing earlier is refused first.
        if (a == "--help") {
            printSubcommandHelp(sub);
            return std::nullopt;
        }
        if (a == "--version") {
            print(versionText("lumetra-cli"));
            return std::nullopt;
        }
        // Splits at the first "=" alone: "--texto=a=b" gives the name "--texto" and the value
        // "a=b". Without one, eq is npos and substr keeps the whole argument as the name.
        const size_t eq = a.find('=');
        const std::string_view name = a.substr(0, eq);
        // Single-dash forms such as "-x" are refused without a lookup.
        const OptionSpec* o = a.starts_with("--") ? findOption(sub, name) : nullptr;
        if (!o) {
            status = usageError(sub, quoted("opción desconocida", name));
            return std::nullopt;
        }
        // Tests for the sign and not for text after it, so "--json=" is refused as well.
        if (!o->takesValue && eq != std::string_view::npos) {
            status = usageError(sub, quoted("no lleva valor la opción", name));
            return std::nullopt;
        }
        std::string_view value;
        // "--texto=" passes here with an empty value; it does not take the next argument instead.
        if (eq != std::string_view::npos) {
            value = a.substr(eq + 1);
        } else if (o->takesValue) {
            // Advancing i keeps the loop from reading the value again as an argument. The next
            // word is taken whatever it looks like, which lets "--desplazar -03:00" work, but also
            // makes "--texto --help" a search text.
            if (++i == argc) {
                status = usageError(sub, quoted("falta el valor de la opción", name));
                return std::nullopt;
            }
            value = argv[i];
        }
        // Repeated options are all kept, in the order given; value() relies on that order.
        line.options.emplace_back(o->name, value);
    }
    // Signed, because maxArgs may be -1.
    const int n = int(line.args.size());
    if (n < sub.minArgs) {
        status = usageError(sub, "faltan argumentos");
        return std::nullopt;
    }
    if (sub.maxArgs >= 0 && n > sub.maxArgs) {
        // The index maxArgs is the first surplus argument: escanear takes at most 2, so the third,
        // at index 2, is the one named.
        status = usageError(sub, quoted("sobra el argumento", line.args[size_t(sub.maxArgs)]));
        return std::nullopt;
    }
    return line;
}

} // namespace lumetra::cli
