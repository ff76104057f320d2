// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/HeifImage.h"

#include "imaging/ModuleLoader.h"

#include "base/FileIo.h"
#include "imaging/ImageLimits.h"

#include <cstring>
#include <string>

namespace lumetra::heif {

namespace {

using DecodeEntry = void (*)(int, int, int, DecodeBudget*, Picture*);

// The decoder module, loaded once, on the first HEIF picture asked for, and looked for where the
// video module is.
DecodeEntry loadDecoder()
{
    static const DecodeEntry entry = reinterpret_cast<DecodeEntry>(
        loadModuleEntry(LUMETRA_HEIF_MODULE_NAME, LUMETRA_HEIF_MODULE_BUILT, "lumetra_heif_decode"));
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
