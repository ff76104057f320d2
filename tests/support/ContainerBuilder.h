// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// ContainerBuilder: writes HEIF files box by box, and puts an EXIF block into PNG and WebP files, for
// tests and the fuzzer's seeds. Standard library only.
//
//   using namespace heifbuild;
//   Heif h;
//   h.items = {{.id = 1, .type = "hvc1", .data = coded, .properties = {1, 2}},
//              {.id = 2, .type = "Exif", .data = fExifPayload(tiff)}};
//   h.properties = {hvcC, fIspe(640, 480)};
//   h.references = {{"cdsc", 2, {1}}};
//   std::string file = fBuildHeif(h);

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace heifbuild {

std::string fBe16(uint32_t v);
std::string fBe32(uint32_t v);
// size(4) type(4) payload; a full box adds version(1) flags(3) in front of the payload.
std::string fBox(std::string_view type, std::string_view payload);
std::string fFullBox(std::string_view type, uint8_t version, uint32_t flags, std::string_view payload);

// Properties for ipco.
std::string fIspe(uint32_t width, uint32_t height);
std::string fIrot(int quarterTurnsAnticlockwise);
std::string fImir(int axis); // 0 vertical axis (left-right swap), 1 horizontal axis
// Clean aperture of width x height at the centre (all fractions over 1).
std::string fClap(uint32_t width, uint32_t height);
// The payload of a grid item: rows x columns of tiles making a picture of width x height.
std::string fGridPayload(int rows, int columns, uint32_t width, uint32_t height);

// An Exif item: the offset of the TIFF header from the end of this 4-byte field, then the identifier
// (when skip is 6, "Exif\0\0"; else skip zero bytes), then the block.
std::string fExifPayload(std::string_view tiff, uint32_t skip = 6);

struct Item {
    uint32_t id = 0;
    std::string type; // "hvc1", "Exif", "grid", ...
    std::string data; // the item's bytes
    bool inIdat = false; // stored in the meta box's idat (iloc construction method 1) instead of mdat
    std::vector<uint16_t> properties {}; // 1-based indexes into Heif::properties
    bool hidden = false;
    // Written as this many extents of about equal length (consecutive unless gap is set).
    int extents = 1;
    uint32_t gap = 0; // bytes left between extents
};

struct Reference {
    std::string type; // "thmb", "cdsc", "dimg", ...
    uint32_t from = 0;
    std::vector<uint32_t> to;
};

struct Heif {
    std::string brand = "heic";
    std::vector<std::string> compatible = {"mif1", "heic"};
    uint32_t primary = 1;
    std::vector<std::string> properties; // whole boxes for ipco
    std::vector<Item> items;
    std::vector<Reference> references;
    int ilocVersion = 1; // 0, 1 or 2
    int infeVersion = 2; // 2 or 3
};

std::string fBuildHeif(const Heif& heif);

// What a HEIF file's primary image is made of: its coded data and its decoder configuration and size
// properties (whole boxes). For tests that rebuild a file made by an encoder around other boxes.
struct ImageParts {
    std::string coded;
    std::string configuration; // hvcC or av1C
    std::string itemType; // hvc1 or av01
    uint32_t width = 0, height = 0;
};
std::optional<ImageParts> fPrimaryParts(std::string_view heif);

// PNG: the eXIf chunk (with its CRC) put right after IHDR. A minimal file with only IHDR and IEND when
// png is empty.
std::string fPngWithExif(std::string_view png, std::string_view tiff);
// WebP: the file in its extended form (a VP8X chunk saying there is EXIF) with an EXIF chunk at its
// end; width and height are the picture's. A file with only VP8X and EXIF when webp is empty.
std::string fWebPWithExif(std::string_view webp, std::string_view tiff, uint32_t width, uint32_t height);

} // namespace heifbuild
