#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The date correction from Google Takeout sidecars against the one from EXIF, in one run:
#   lumetra-cli corregir --desde takeout  vs  lumetra-cli corregir --desde exif, over the same 3,000
#   photos, each with its EXIF date and its sidecar, both applied with --solo-fecha.
# Usage: bench/takeout_dates.sh BUILD_DIR [WORK_DIR] [CPU]
# Makes the photos in WORK_DIR (a new temporary folder by default) with ffmpeg and exiftool, and
# their catalogue with lumetra-cli escanear. Every command runs pinned to CPU (default 2).
set -eu
. "$(dirname "$0")/common.sh"
bench_start 1 "BUILD_DIR [WORK_DIR] [CPU]" "hyperfine ffmpeg exiftool taskset" "$@"
WORK="${2:-$(mktemp -d)}"
CPU="${3:-2}"
ROOT="$WORK/raiz"
mkdir -p "$ROOT/Takeout"

if [ ! -f "$ROOT/Lumetra.dat" ]; then
    ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=1600x1200:duration=1 -frames:v 1 "$WORK/base.jpg"
    exiftool -q -overwrite_original -DateTimeOriginal='2009:07:15 18:30:00' -Make=Camera "$WORK/base.jpg"
    i=1
    while [ $i -le 3000 ]; do
        cp "$WORK/base.jpg" "$ROOT/Takeout/IMG_$i.jpg"
        printf '{"title": "IMG_%s.jpg", "photoTakenTime": {"timestamp": "%s", "formatted": ""}}\n' \
            "$i" $((1247682600 + i)) >"$ROOT/Takeout/IMG_$i.jpg.supplemental-metadata.json"
        i=$((i + 1))
    done
    "$CLI" escanear "$ROOT" "$ROOT/Lumetra.dat"
fi

hyperfine -N --warmup 1 --min-runs 10 \
    -n "corregir --desde takeout, 3000" \
    "taskset -c $CPU sh -c '\"$CLI\" corregir --raiz \"$ROOT\" --desde takeout --solo-fecha --aplicar \"$ROOT\"/Takeout/*.jpg >/dev/null'" \
    -n "corregir --desde exif, 3000" \
    "taskset -c $CPU sh -c '\"$CLI\" corregir --raiz \"$ROOT\" --desde exif --solo-fecha --aplicar \"$ROOT\"/Takeout/*.jpg >/dev/null'"
