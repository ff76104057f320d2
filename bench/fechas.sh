#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Whole-command comparison of the date analysis over a folder of photos:
#   lumetra-cli fechas  vs  jhead  vs  exiv2 (the two date tags only).
# Usage: bench/fechas.sh BUILD_DIR PHOTOS_DIR [CPU]
# Runs every command pinned to CPU (default 2) with a warm page cache; read the ratios from the summary.
# CPU may be a list for taskset (2-5, 2,4): lumetra-cli then analyses on as many threads, and is also
# timed pinned to the list's first CPU alone, in the same run, for its single-thread figure.
set -eu
. "$(dirname "$0")/common.sh"
bench_start 2 "BUILD_DIR PHOTOS_DIR [CPU]" "hyperfine jhead exiv2 taskset" "$@"
DIR="$2"
CPU="${3:-2}"
FIRST="${CPU%%[-,]*}"
if [ "$FIRST" != "$CPU" ]; then
    set -- -n "lumetra-cli (CPU $FIRST alone)" "taskset -c $FIRST sh -c '\"$CLI\" fechas \"$DIR\"/*.[jJ][pP][gG] >/dev/null'"
else
    set --
fi
# The file list is expanded once, by the shell hyperfine starts, the same way for every command.
hyperfine -N --warmup 3 --min-runs 15 "$@" \
    -n lumetra-cli "taskset -c $CPU sh -c '\"$CLI\" fechas \"$DIR\"/*.[jJ][pP][gG] >/dev/null'" \
    -n jhead "taskset -c $CPU sh -c 'jhead \"$DIR\"/*.[jJ][pP][gG] >/dev/null'" \
    -n exiv2 "taskset -c $CPU sh -c 'exiv2 -g Exif.Image.DateTime -g Exif.Photo.DateTimeOriginal \"$DIR\"/*.[jJ][pP][gG] >/dev/null 2>&1 || true'"
