// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Google Takeout's JSON sidecars: the file beside an exported photo or video that records when it was
// taken (photoTakenTime.timestamp, seconds since 1970 UTC), the only record of that date for a file
// without EXIF data once the export has given every file the export's own modification time.
// Standard library and POSIX only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra::dates {

// The names Takeout gives the sidecar of a file named fileName, in the order they are tried:
//   F.supplemental-metadata.json, F.json (newer exports write the first, older ones the second);
//   either cut so that the whole name keeps to 51 characters (Takeout cuts long names, the suffix
//   too: IMG_20230405_123456789_long.jpg.supplemental-me.json);
//   for F = "stem(N).ext", a duplicate's number moved behind the extension: stem.ext(N).json and
//   stem.ext.supplemental-metadata(N).json;
//   for an edited copy, "stem-edited.ext", the original's: stem.ext.supplemental-metadata.json,
//   stem.ext.json;
//   and the name without its extension: stem.json.
std::vector<std::string> sidecarNames(std::string_view fileName);

// The photoTakenTime.timestamp of a sidecar's text (a string of digits, as Takeout writes it, or a
// number); none when the text is not valid JSON, has no such member, or holds 0 or no whole number.
std::optional<int64_t> takenTimestamp(std::string_view json);

struct Sidecar {
    std::string path; // the sidecar's full path
    std::string suffix; // what follows the photo's name in it: ".json", ".supplemental-metadata.json"...
    std::optional<int64_t> timestamp; // none: the sidecar says nothing usable
    // For an edited copy ("stem-edited.ext") whose sidecar is its original's: the original's path.
    std::string originalPath;
};

// The sidecar of the file at path: the first of sidecarNames that is a regular file, and what it
// says. None when there is none. A sidecar larger than any Takeout writes is read as saying nothing.
std::optional<Sidecar> findSidecar(const std::string& path);

// The same sidecar, found by the same rule, without reading it (timestamp stays empty): what a rename
// of the file carries along.
std::optional<Sidecar> locateSidecar(const std::string& path);

} // namespace lumetra::dates
