#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, checks the sources' format, builds, and runs every test: the suites under
# AddressSanitizer and UBSan, the threaded code under ThreadSanitizer, a short fuzz run of the EXIF
# reader, then the whole suite.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/format-check.sh
scripts/build.sh

# AddressSanitizer's, the leak check's and ThreadSanitizer's reports go to files, so that those of the
# programs the tests start are seen whatever a test does with their output; a suite fails on its own
# failures and on any report. (UBSan writes to stderr, but it stops the program at its first report.)
run_sanitized() {
    local dir=$1 status=0
    shift
    rm -rf "$dir" && mkdir -p "$dir"
    "$@" || status=$?
    if compgen -G "$dir/report.*" >/dev/null; then
        cat "$dir"/report.*
        echo "sanitizer reports above" >&2
        status=1
    fi
    return $status
}

# AddressSanitizer and UBSan over the whole suite but one test: it preloads a library into
# lumetra-cli, which AddressSanitizer does not allow.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLUMETRA_SANITIZE=ON -DLUMETRA_BENCH=OFF >/dev/null
cmake --build build-asan
# intercept_tls_get_addr=0: GCC 12's runtime can take a dynamic TLS block for one with an old glibc
# header and read a bogus range from it, which makes the leak check at exit crash at random
# ("Tracer caught signal 11").
ASAN_OPTIONS="intercept_tls_get_addr=0:log_path=$PWD/build-asan/sanitizer/report" \
UBSAN_OPTIONS="print_stacktrace=1" \
    run_sanitized build-asan/sanitizer ctest --test-dir build-asan --output-on-failure -j"$(nproc)" \
    -E '^CliMiniaturasVideo\.WithoutTheVideoModule'

# ThreadSanitizer over the code on our own threads: the parallel walk, the catalogue read and
# lumetra-cli's workers. Debian's Qt is not built for it (its mutexes are invisible to it), so what
# runs on Qt's thread pool (the window's thumbnails and walk, the demo tree's generator) stays out.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMETRA_TSAN=ON -DLUMETRA_BENCH=OFF >/dev/null
cmake --build build-tsan --target catalogue_tests speed_tests dates_tests lumetra-cli
# Left out there too: the demo tree's test (its generator scales on Qt's pool), the installed manual
# (it needs the whole build) and the tests of the build itself.
tsan_suites() {
    for suite in catalogue speed dates; do
        ctest --test-dir build-tsan/tests/$suite --output-on-failure -j"$(nproc)" \
            -E '_NOT_BUILT$|^(core_cannot_include_widgets|dates_cannot_include_qt|window_start_loads_no_video_library)$|^(DemoTree|CliManPage)\.' \
            || return 1
    done
}
TSAN_OPTIONS="second_deadlock_stack=1:log_path=$PWD/build-tsan/sanitizer/report" \
    run_sanitized build-tsan/sanitizer tsan_suites

tests/exif/fuzz.sh "${FUZZ_SECONDS:-60}"

ctest --test-dir build --output-on-failure -j"$(nproc)"
