// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: the correction journal's reader and the start-up recovery, on a journal made
// from the input in a temporary root of the fuzzer's own.
//
// The input is text. Up to a line "--", lines "name TAB seconds" make files of the root with that
// modification time ("a=b" gives file a a second name b); after it comes the journal, where "$R/"
// stands for the root and a line "P ?" is replaced by the seal its entry needs (so that the
// mutations reach the recovery, not only the seal check).
//
// Nothing outside the temporary root may be touched: the recovery is run only when every path of
// every file and sidecar line of the journal is a plain name directly inside the root; any other journal is
// only read (its state), which touches no file. The catalogue rewrite is a check, not a file.
//
// What must hold: the recovery never loses or doubles a file (the root holds the same files, by
// inode, before and after); one that resolved its entry leaves nothing unfinished, and a second
// recovery finds nothing to do.
#include "catalogue/DateCorrection.h"

#include <QDir>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using lumetra::DateCorrection;

const std::string& raiz()
{
    static const std::string dir = [] {
        std::string plantilla = QDir::tempPath().toStdString() + "/lumetra-fuzz-journal-XXXXXX";
        if (!::mkdtemp(plantilla.data()))
            std::abort();
        return plantilla + "/";
    }();
    return dir;
}

// A plain name of the root: no folder, no "." or "..", none of the program's own files.
bool nombrePlano(std::string_view s)
{
    if (s.empty() || s == "." || s == ".." || s.find('/') != std::string_view::npos
        || s.find('\0') != std::string_view::npos)
        return false;
    return s.substr(0, 7) != "Lumetra" && s.substr(0, 8) != ".Lumetra";
}

std::vector<std::string_view> lineas(std::string_view s)
{
    std::vector<std::string_view> out;
    size_t pos = 0;
    while (pos < s.size()) {
        const size_t lf = s.find('\n', pos);
        out.push_back(s.substr(pos, lf == std::string_view::npos ? std::string_view::npos : lf - pos));
        if (lf == std::string_view::npos)
            break;
        pos = lf + 1;
    }
    return out;
}

void vaciar()
{
    DIR* d = ::opendir(raiz().c_str());
    if (!d)
        std::abort();
    while (const dirent* e = ::readdir(d)) {
        const std::string n = e->d_name;
        if (n != "." && n != ".." && ::unlink((raiz() + n).c_str()) != 0)
            std::abort(); // the root holds files only: nothing here makes a folder
    }
    ::closedir(d);
}

// The root's files but the program's own, by inode.
std::set<ino_t> archivos()
{
    std::set<ino_t> out;
    DIR* d = ::opendir(raiz().c_str());
    if (!d)
        std::abort();
    while (const dirent* e = ::readdir(d)) {
        const std::string n = e->d_name;
        struct stat st;
        if (nombrePlano(n) && ::lstat((raiz() + n).c_str(), &st) == 0 && S_ISREG(st.st_mode))
            out.insert(st.st_ino);
    }
    ::closedir(d);
    return out;
}

void crear(std::string_view linea)
{
    const size_t tab = linea.find('\t');
    if (tab == std::string_view::npos)
        return;
    const std::string_view nombres = linea.substr(0, tab);
    const size_t igual = nombres.find('=');
    const std::string a(nombres.substr(0, igual));
    if (!nombrePlano(a))
        return;
    const std::string ruta = raiz() + a;
    const int fd = ::open(ruta.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    ::close(fd);
    const long long sec = std::atoll(std::string(linea.substr(tab + 1, 12)).c_str());
    const struct timespec t[2] = {{0, UTIME_OMIT}, {time_t(sec % 20000000000LL), 0}};
    ::utimensat(AT_FDCWD, ruta.c_str(), t, 0);
    if (igual != std::string_view::npos) {
        const std::string b(nombres.substr(igual + 1));
        if (nombrePlano(b))
            ::link(ruta.c_str(), (raiz() + b).c_str());
    }
}

std::uint64_t fnv1a(std::string_view s, std::uint64_t h)
{
    for (const char c : s) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ULL;
    }
    return h;
}

// The journal with "$R/" and the "P ?" seals filled in; safe says whether every path of a file
// line is a plain name of the root.
std::string diario(std::string_view plantilla, bool& safe)
{
    std::string texto;
    for (size_t i = 0; i < plantilla.size(); ++i) {
        if (plantilla.substr(i, 3) == "$R/") {
            texto += raiz();
            i += 2;
        } else {
            texto += plantilla[i];
        }
    }
    std::string out;
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    safe = true;
    const std::vector<std::string_view> ls = lineas(texto);
    for (size_t k = 0; k < ls.size(); ++k) {
        const std::string_view l = ls[k];
        const bool ultima = k + 1 == ls.size() && texto.back() != '\n';
        std::string linea(l);
        if (l.size() >= 2 && (l[0] == 'C' || l[0] == 'U') && l[1] == ' ')
            hash = 0xcbf29ce484222325ULL;
        if (l == "P ?") {
            char seal[24];
            std::snprintf(seal, sizeof seal, "P %016llx", static_cast<unsigned long long>(hash));
            linea = seal;
        }
        if (l.size() >= 2 && (l[0] == 'F' || l[0] == 'S') && l[1] == ' ') {
            std::string_view resto = l.substr(2);
            for (int campo = 0; campo < 2; ++campo) {
                const size_t tab = resto.find('\t');
                const std::string_view ruta = resto.substr(0, tab);
                if (ruta.substr(0, raiz().size()) != raiz() || !nombrePlano(ruta.substr(raiz().size())))
                    safe = false;
                resto = tab == std::string_view::npos ? std::string_view() : resto.substr(tab + 1);
            }
        }
        if (!ultima)
            linea += '\n';
        if (l.size() >= 2 && (l[0] == 'C' || l[0] == 'U' || l[0] == 'F' || l[0] == 'S') && l[1] == ' ')
            hash = fnv1a(linea, hash);
        out += linea;
    }
    return out;
}

// The file count of the journal's last entry ("C n" or "U n"), -1 when there is none.
int ultimaEntrada(const std::string& texto)
{
    int n = -1;
    // A last line without its LF is torn: no entry of the journal's.
    const std::string enteras = texto.substr(0, texto.rfind('\n') + 1);
    for (const std::string_view l : lineas(enteras))
        if (l.size() >= 3 && (l[0] == 'C' || l[0] == 'U') && l[1] == ' ')
            n = std::atoi(std::string(l.substr(2)).c_str());
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view entrada(reinterpret_cast<const char*>(data), size);
    vaciar();
    const size_t corte = entrada.find("\n--\n");
    std::string_view plantilla = entrada;
    if (corte != std::string_view::npos) {
        for (const std::string_view l : lineas(entrada.substr(0, corte)))
            crear(l);
        plantilla = entrada.substr(corte + 4);
    }
    bool safe = false;
    const std::string texto = diario(plantilla, safe);
    const std::string ruta = raiz() + lumetra::kJournalName;
    const int fd = ::open(ruta.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::write(fd, texto.data(), texto.size()) != ssize_t(texto.size()) || ::close(fd) != 0)
        std::abort();

    const QString root = QString::fromStdString(raiz());
    DateCorrection correction(root, [&root](std::span<const lumetra::CatalogueChange> changes) {
        for (const lumetra::CatalogueChange& c : changes)
            if (!c.path.startsWith(root) || !c.newPath.startsWith(root))
                std::abort();
        return lumetra::Status {};
    });
    const auto estado = correction.state();
    if (!safe)
        return 0;
    const std::set<ino_t> antes = archivos();
    const auto r = correction.recover();
    if (archivos() != antes)
        std::abort();
    if (!r) {
        (void)lumetra::journalRefusedMessage(r.error());
        return 0;
    }
    if (*r)
        (void)lumetra::recoveryMessage(**r);
    // Each file of the entry resolved is counted once, whatever became of it.
    if (*r && (*r)->keptChanged + (*r)->putBack + (*r)->missing + (*r)->failed != ultimaEntrada(texto))
        std::abort();
    if (*r && ((*r)->failed > 0 || (*r)->catalogueError))
        return 0;
    const auto despues = correction.state();
    if (!despues || despues->unfinished)
        std::abort();
    const auto otra = correction.recover();
    if (!otra || *otra)
        std::abort();
    (void)estado;
    return 0;
}
