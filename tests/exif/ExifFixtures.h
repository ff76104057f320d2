// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Malformed and edge-case inputs for the EXIF reader, built with ExifBuilder: the table of the
// bad-input tests and the seed corpus of the fuzzer.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace exiftest {

struct BadInput {
    std::string name;
    std::string bytes;
    std::string status; // expected status text
    std::optional<bool> walkComplete; // expected when the header steps succeed
    std::optional<size_t> entries; // expected entry count, when it is known
};

std::vector<BadInput> fBadInputs();
// The damaged HEIF, PNG and WebP files among them.
std::vector<BadInput> fContainerFaults();

// JPEG files whose segment chain is broken before the EXIF segment (stray bytes, wrong lengths), with
// the status and APP1 position the reader finds in them.
struct SegmentFault {
    std::string name;
    std::string bytes;
    std::string status;
    int64_t app1;
};
std::vector<SegmentFault> fSegmentFaults();

// A few well-formed files in both byte orders (camera photos, a TIFF), for seeds.
std::vector<std::pair<std::string, std::string>> fGoodInputs();
// The HEIF, PNG and WebP files among them: each holds the camera photo's EXIF block (orientation 6).
std::vector<std::pair<std::string, std::string>> fContainerFiles();

} // namespace exiftest
