#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Fuzzes the EXIF reader (with its HEIF box and PNG/WebP chunk readers) and the video date reader with
# libFuzzer for N seconds in all (default 60), seeded with the test fixtures.
#   tests/exif/fuzz.sh [SECONDS] [BUILD_DIR]
# Needs clang-14 and libclang-rt-14-dev. Crashes are written to BUILD_DIR/fuzz-artifacts/.
set -eu
SECONDS_TO_RUN=${1:-60}
SRC=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${2:-$SRC/build-fuzz}

cmake -S "$SRC" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DLUMETRA_FUZZ=ON -DLUMETRA_SANITIZE=ON -DLUMETRA_BENCH=OFF >/dev/null
cmake --build "$BUILD" --target fuzz_exif exif_fixtures fuzz_video_date video_fixtures -j4

CORPUS="$BUILD/fuzz-corpus"
SEEDS="$BUILD/fuzz-seeds"
mkdir -p "$CORPUS" "$SEEDS" "$BUILD/fuzz-artifacts"
"$BUILD/tests/exif/exif_fixtures" "$SEEDS"
# The seeds themselves must not trip the reader, and then libFuzzer mutates from them.
"$BUILD/tests/exif/fuzz_exif" -runs=0 "$SEEDS"
# The video date reader gets a quarter of the time: it reads a few boxes, not a tag tree.
VIDEO_SECONDS=$((SECONDS_TO_RUN / 4))
"$BUILD/tests/exif/fuzz_exif" -max_total_time="$((SECONDS_TO_RUN - VIDEO_SECONDS))" -max_len=262144 -timeout=5 \
    -rss_limit_mb=2048 -artifact_prefix="$BUILD/fuzz-artifacts/" "$CORPUS" "$SEEDS"

mkdir -p "$BUILD/fuzz-corpus-video" "$BUILD/fuzz-seeds-video"
"$BUILD/tests/dates/video_fixtures" "$BUILD/fuzz-seeds-video"
"$BUILD/tests/dates/fuzz_video_date" -runs=0 "$BUILD/fuzz-seeds-video"
exec "$BUILD/tests/dates/fuzz_video_date" -max_total_time="$VIDEO_SECONDS" -max_len=65536 -timeout=5 \
    -rss_limit_mb=2048 -artifact_prefix="$BUILD/fuzz-artifacts/video-" "$BUILD/fuzz-corpus-video" \
    "$BUILD/fuzz-seeds-video"
