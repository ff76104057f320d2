#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, checks the sources' format, builds, and runs every test: the EXIF
# reader's, the file utility's, the catalogue core's, the file commands', the date correction's and
# the command lines' tests under AddressSanitizer and UBSan, a short fuzz run of the reader, then the
# whole suite.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/format-check.sh
scripts/build.sh

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLUMETRA_SANITIZE=ON -DLUMETRA_BENCH=OFF >/dev/null
cmake --build build-asan --target exif_tests base_tests catalogue_tests files_tests datefix_tests \
    dates_layer_tests lumetra-cli cli_tests
ctest --test-dir build-asan/tests/exif --output-on-failure -E '^exif_cli$' -j"$(nproc)"
ctest --test-dir build-asan/tests/base --output-on-failure -j"$(nproc)"
ctest --test-dir build-asan/tests/catalogue --output-on-failure -E '^core_cannot_include_widgets$' -j"$(nproc)"
build-asan/tests/files/files_tests
build-asan/tests/dates/dates_layer_tests
ctest --test-dir build-asan/tests/datefix --output-on-failure -E '_NOT_BUILT$' -j"$(nproc)"
ctest --test-dir build-asan/tests/cli --output-on-failure -j"$(nproc)"

tests/exif/fuzz.sh "${FUZZ_SECONDS:-60}"

ctest --test-dir build --output-on-failure -j"$(nproc)"
