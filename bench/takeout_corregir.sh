#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The renaming date correction from Google Takeout sidecars against the one from EXIF, in one run:
#   lumetra-cli corregir --desde takeout --aplicar  vs  lumetra-cli corregir --desde exif --aplicar,
#   over the same 3,000 photos, each with its EXIF date and its sidecar; both rename every photo and
#   its sidecar with it, through the journal and the catalogue's rewrite.
# Usage: bench/takeout_corregir.sh BUILD_DIR [WORK_DIR] [CPU] [ROUNDS]
# A renaming correction cannot run twice on one tree, so every timed run gets a fresh tree of its own
# (hard links to one set of photos and sidecars, its own catalogue made by lumetra-cli escanear),
# made outside the timing. The rounds interleave the two commands, taking turns at going first;
# each command runs pinned to CPU (default 2). Prints every time, then the medians and their ratio.
set -eu
if [ $# -lt 1 ]; then
    echo "usage: $0 BUILD_DIR [WORK_DIR] [CPU] [ROUNDS]" >&2
    exit 2
fi
CLI="$1/src/tools/lumetra-cli"
WORK="${2:-$(mktemp -d)}"
CPU="${3:-2}"
ROUNDS="${4:-9}"
N=3000
for tool in ffmpeg exiftool taskset; do
    command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done
[ -x "$CLI" ] || { echo "$CLI is not built" >&2; exit 1; }
SET="$WORK/set"

if [ ! -f "$SET/done" ]; then
    mkdir -p "$SET"
    ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=640x480:duration=1 -frames:v 1 "$WORK/base.jpg"
    exiftool -q -overwrite_original -DateTimeOriginal='2009:07:15 18:30:00' -Make=Camera "$WORK/base.jpg"
    i=1
    while [ $i -le $N ]; do
        cp "$WORK/base.jpg" "$SET/IMG_$i.jpg"
        printf '{"title": "IMG_%s.jpg", "photoTakenTime": {"timestamp": "%s", "formatted": ""}}\n' \
            "$i" $((1247682600 + i)) >"$SET/IMG_$i.jpg.supplemental-metadata.json"
        i=$((i + 1))
    done
    touch "$SET/done"
fi

# A fresh tree at $WORK/run: the photos and sidecars, and its catalogue.
fresh() {
    rm -rf "$WORK/run"
    mkdir -p "$WORK/run/Takeout"
    cp -l "$SET"/IMG_* "$WORK/run/Takeout/"
    "$CLI" escanear "$WORK/run" "$WORK/run/Lumetra.dat" >/dev/null
}

# Milliseconds one correction takes, checked to have renamed every photo and sidecar.
timed() {
    fresh
    sync
    start=$(date +%s%N)
    taskset -c "$CPU" "$CLI" corregir --raiz "$WORK/run" --desde "$1" --aplicar "$WORK/run"/Takeout/IMG_*.jpg \
        >/dev/null
    end=$(date +%s%N)
    renamed=$(find "$WORK/run/Takeout" -name '2009*_IMG_*.jpg.supplemental-metadata.json' | wc -l)
    [ "$renamed" -eq $N ] || { echo "$1: $renamed sidecars renamed, not $N" >&2; exit 1; }
    echo $(((end - start) / 1000000))
}

median() {
    tr ' ' '\n' | sed '/^$/d' | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
timed takeout >/dev/null # warm-up
timed exif >/dev/null
T=""
E=""
r=1
while [ $r -le "$ROUNDS" ]; do
    if [ $((r % 2)) -eq 1 ]; then
        t=$(timed takeout)
        e=$(timed exif)
    else
        e=$(timed exif)
        t=$(timed takeout)
    fi
    echo "round $r: takeout $t ms, exif $e ms"
    T="$T $t"
    E="$E $e"
    r=$((r + 1))
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
mt=$(echo "$T" | median)
me=$(echo "$E" | median)
echo "median corregir --desde takeout, $N photos and sidecars renamed: $mt ms"
echo "median corregir --desde exif, $N photos and sidecars renamed: $me ms"
echo "ratio takeout / exif: $(echo "$mt $me" | awk '{ printf "%.2f", $1 / $2 }')"
rm -rf "$WORK/run"
