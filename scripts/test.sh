#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the whole suite, the EXIF reader's tests
# under AddressSanitizer and UBSan, and a short fuzz run of the reader.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
ctest --test-dir build --output-on-failure -j"$(nproc)"

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLUMETRA_SANITIZE=ON -DLUMETRA_BENCH=OFF >/dev/null
cmake --build build-asan --target exif_tests
ctest --test-dir build-asan --output-on-failure -R '^exif' -j"$(nproc)"

if [ -x tests/exif/fuzz.sh ]; then
    tests/exif/fuzz.sh "${FUZZ_SECONDS:-60}"
fi
