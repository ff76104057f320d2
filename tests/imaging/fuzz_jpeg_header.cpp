// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: the JPEG header reader on arbitrary bytes (no display: it reads bytes only).
// The thumbnail it finds lies inside the bytes, the orientation is one of EXIF's eight, a size
// found is a real one, the scale chosen for it is one libjpeg decodes at, and the same bytes cut
// short tell no other story.
#include "imaging/JpegHeader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const lumetra::jpeg::JpegHeader h = lumetra::jpeg::parseJpegHeader(bytes);
    if (!h.thumbnail.empty()
        && (h.thumbnail.data() < bytes.data()
            || h.thumbnail.data() + h.thumbnail.size() > bytes.data() + size))
        std::abort();
    if (h.orientation < 1 || h.orientation > 8 || h.coefficients < 0)
        std::abort();
    if (h.size.isValid()) {
        if (h.size.width() <= 0 || h.size.height() <= 0)
            std::abort();
        const QSize derecho = lumetra::jpeg::fTamanoDerecho(h.size, h.orientation);
        if (derecho.width() * qint64(derecho.height()) != h.size.width() * qint64(h.size.height()))
            std::abort();
        const int d = lumetra::jpeg::fEscalaDct(h.size, QSize(160, 120));
        if (d != 1 && d != 2 && d != 4 && d != 8)
            std::abort();
    }
    // The walk only goes forwards: the first half of the bytes is the same file cut short, so a size
    // it finds is the size, and it is a JPEG when the whole is (it holds at least the SOI and a marker).
    const std::string_view mitad = bytes.substr(0, size / 2);
    const lumetra::jpeg::JpegHeader corta = lumetra::jpeg::parseJpegHeader(mitad);
    if ((corta.size.isValid() && corta.size != h.size) || (mitad.size() >= 4 && corta.isJpeg != h.isJpeg))
        std::abort();
    return 0;
}
