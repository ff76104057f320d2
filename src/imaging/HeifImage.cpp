// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeifImage.h"

#include "FileIo.h"
#include "ImageLimits.h"

#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <mutex>
#include <string>
#include <unistd.h>

namespace lumetra::heif {

namespace {

using DecodeEntry = void (*)(int, int, int, DecodeBudget*, Picture*);

// The folder of the program or module this code is linked into, with a trailing "/".
std::string ownFolder()
{
    Dl_info info;
    link_map* map = nullptr;
    std::string path;
    if (dladdr1(reinterpret_cast<void*>(&ownFolder), &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP)
            != 0
        && map && map->l_name && map->l_name[0] == '/') {
        path = map->l_name;
    } else {
        // The program itself has no name in its link map.
        char buffer[4096];
        const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
        if (n > 0)
            path.assign(buffer, size_t(n));
    }
    return path.substr(0, path.rfind('/') + 1);
}

// The decoder module, loaded once, on the first HEIF picture asked for, and looked for where the
// video module is; never unloaded, since the pictures it made keep its buffers.
DecodeEntry loadDecoder()
{
    static DecodeEntry entry = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        const std::string folder = ownFolder();
        const std::string candidates[] = {folder.empty() ? std::string() : folder + LUMETRA_HEIF_MODULE_NAME,
            folder.empty() ? std::string() : folder + LUMETRA_VIDEO_RELDIR "/" LUMETRA_HEIF_MODULE_NAME,
            LUMETRA_HEIF_MODULE_BUILT};
        for (const std::string& path : candidates) {
            if (path.empty())
                continue;
            if (void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
                entry = reinterpret_cast<DecodeEntry>(dlsym(module, "lumetra_heif_decode"));
                if (entry)
                    break;
            }
        }
    });
    return entry;
}

Picture fDecodificar(int fd, QSize box)
{
    Picture p;
    if (DecodeEntry entry = loadDecoder())
        entry(fd, box.width(), box.height(), &DecodeBudget::instance(), &p);
    else
        p.status = Status::NoDecoder;
    return p;
}

} // namespace

bool isHeifFile(int fd)
{
    unsigned char b[64];
    const Result<size_t> got = fileio::preadAll(fd, b, sizeof b, 0, {});
    if (!got || *got < 16 || std::memcmp(b + 4, "ftyp", 4) != 0)
        return false;
    // ftyp: size(4) "ftyp" major brand(4) minor version(4) compatible brands(4 each). A video's brands
    // (isom, mp42, qt) are none of these.
    const size_t declared = size_t(b[0]) << 24 | size_t(b[1]) << 16 | size_t(b[2]) << 8 | size_t(b[3]);
    const size_t size = std::min<size_t>(*got, declared == 0 ? *got : declared);
    static const char* const kMarcas[]
        = {"mif1", "msf1", "heic", "heix", "heim", "heis", "hevc", "hevx", "avif", "avis"};
    for (size_t at = 8; at + 4 <= size; at += at == 8 ? 8 : 4)
        for (const char* m : kMarcas)
            if (std::memcmp(b + at, m, 4) == 0)
                return true;
    return false;
}

Picture decodePrimary(int fd)
{
    return fDecodificar(fd, QSize());
}

Picture decodeThumbnail(int fd, QSize box)
{
    return fDecodificar(fd, box.expandedTo(QSize(1, 1)));
}

} // namespace lumetra::heif
