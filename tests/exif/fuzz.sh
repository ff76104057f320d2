#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Fuzzes every reader of bytes from disk with libFuzzer, for N seconds in all (default 60), each
# seeded by the fixture programs: the EXIF reader (with its HEIF box and PNG/WebP chunk readers), the
# video date reader (with the Takeout sidecar reader), Lumetra.dat's reader (whole and piece by
# piece), the correction journal's reader and recovery (in a temporary root of its own), Lumetra.ini's
# reader and writer, and the JPEG header reader.
#   tests/exif/fuzz.sh [SECONDS] [BUILD_DIR]
# The time is split 24:8:8:8:6:6 in that order (the EXIF reader has by far the most paths). Before a
# release, run it by hand for longer, say an hour: tests/exif/fuzz.sh 3600. The corpora stay in
# BUILD_DIR/fuzz-corpus*, so each run goes on from where the last one stopped.
# Needs clang-14 and libclang-rt-14-dev. Crashes are written to BUILD_DIR/fuzz-artifacts/.
set -eu
SECONDS_TO_RUN=${1:-60}
SRC=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${2:-$SRC/build-fuzz}

cmake -S "$SRC" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DLUMETRA_FUZZ=ON -DLUMETRA_SANITIZE=ON -DLUMETRA_BENCH=OFF >/dev/null
cmake --build "$BUILD" --target fuzz_exif exif_fixtures fuzz_video_date video_fixtures fuzz_catalogue \
    fuzz_journal fuzz_ini catalogue_fuzz_seeds fuzz_jpeg_header -j4

ARTIFACTS="$BUILD/fuzz-artifacts"
mkdir -p "$ARTIFACTS" "$BUILD/fuzz-seeds" "$BUILD/fuzz-seeds-video" "$BUILD/fuzz-seeds-catalogue"
"$BUILD/tests/exif/exif_fixtures" "$BUILD/fuzz-seeds"
"$BUILD/tests/dates/video_fixtures" "$BUILD/fuzz-seeds-video"
"$BUILD/tests/catalogue/catalogue_fuzz_seeds" "$BUILD/fuzz-seeds-catalogue"

# fuzz PROGRAM NAME WEIGHT MAX_LEN SEEDS: the seeds themselves must not trip the reader, and then
# libFuzzer mutates from them for WEIGHT sixtieths of the time (one second at least), less the
# second it runs past its limit.
fuzz() {
    seconds=$((SECONDS_TO_RUN * $3 / 60 - 1))
    [ "$seconds" -ge 1 ] || seconds=1
    mkdir -p "$BUILD/fuzz-corpus-$2"
    "$1" -runs=0 "$5"
    "$1" -max_total_time="$seconds" -max_len="$4" -timeout=5 -rss_limit_mb=2048 \
        -artifact_prefix="$ARTIFACTS/$2-" "$BUILD/fuzz-corpus-$2" "$5"
}

fuzz "$BUILD/tests/exif/fuzz_exif" exif 24 262144 "$BUILD/fuzz-seeds"
# The video date reader reads a few boxes, not a tag tree.
fuzz "$BUILD/tests/dates/fuzz_video_date" video 8 65536 "$BUILD/fuzz-seeds-video"
fuzz "$BUILD/tests/catalogue/fuzz_catalogue" catalogue 8 8192 "$BUILD/fuzz-seeds-catalogue/catalogue"
fuzz "$BUILD/tests/catalogue/fuzz_journal" journal 8 4096 "$BUILD/fuzz-seeds-catalogue/journal"
fuzz "$BUILD/tests/catalogue/fuzz_ini" ini 6 2048 "$BUILD/fuzz-seeds-catalogue/ini"
# The JPEG header reader is seeded with the EXIF fixtures' JPEG files (and gets their other files).
fuzz "$BUILD/tests/imaging/fuzz_jpeg_header" jpeg 6 65536 "$BUILD/fuzz-seeds"
