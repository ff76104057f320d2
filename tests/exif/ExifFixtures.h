#pragma once
// Malformed and edge-case inputs for the EXIF reader, built with ExifBuilder: the table of the
// bad-input tests and the seed corpus of the fuzzer.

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

// A few well-formed files in both byte orders (camera photos, a TIFF), for seeds.
std::vector<std::pair<std::string, std::string>> fGoodInputs();

} // namespace exiftest
