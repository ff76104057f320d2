#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Phone photos (HEIC), each figure beside its reference in the same run:
#   1. lumetra-cli fechas over 300 HEIC files, over the same 300 photos as JPG, and exiftool -fast2
#      -DateTimeOriginal over the HEIC files (pinned to CPU);
#   2. lumetra-cli miniaturas over 100 HEIC files of 12 MP with a thumbnail item into an empty cache,
#      all cores, against heif-thumbnailer over the same files run in parallel (xargs -P of the core
#      count), and the peak resident memory of miniaturas over 100 and 300 files;
#   3. the full view of one 12 MP HEIC fitted in a 1280 x 800 window (bench_fullview) against
#      heif_decode, a bare libheif decode of its primary image (pinned to CPU).
# The photo is made here: a 4032 x 3024 picture with the grain of a photo (ffmpeg; NOISE, default 10,
# gives a HEIC of about 2.5 MB, the size of a phone's 12 MP photo), its EXIF date written by exiftool,
# encoded once by heif-enc with a 320-pixel thumbnail item; the files of a set are copies of it under
# names of their own (the cache is keyed by path).
# usage: [PIN=CPUS] [NICE=N] [ROUNDS=N] [ONLY=2] bench/heic.sh BUILD_DIR [CPU]
set -eu
if [ $# -lt 1 ]; then
    echo "usage: $0 BUILD_DIR [CPU]" >&2
    exit 2
fi
BUILD=$1
CPU=${2:-2}
CLI=$BUILD/src/tools/lumetra-cli
FULL=$BUILD/bench/bench_fullview
DECODE=$BUILD/bench/heif_decode
for tool in hyperfine taskset ffmpeg heif-enc heif-thumbnailer exiftool nproc; do
    command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing" >&2; exit 1; }
for f in "$CLI" "$FULL" "$DECODE"; do
    [ "$f" != "$CLI" ] && [ -n "${ONLY:-}" ] && [ "$ONLY" != 3 ] && continue
    [ -x "$f" ] || { echo "$f is not built" >&2; exit 1; }
done
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
CORES=$(nproc)

ffmpeg -loglevel error -f lavfi -i "testsrc2=size=4032x3024,noise=alls=${NOISE:-10}:allf=t" -frames:v 1 \
    -q:v 3 "$WORK/foto.jpg"
exiftool -q -overwrite_original -DateTimeOriginal='2019:05:04 10:11:12' -ModifyDate='2019:05:04 10:11:13' \
    -Make=Fonia -Model='F 12' -Orientation#=1 "$WORK/foto.jpg"
heif-enc -q 50 -t 320 -o "$WORK/foto.heic" "$WORK/foto.jpg" >/dev/null
ls -l "$WORK/foto.jpg" "$WORK/foto.heic" | awk '{print $NF ": " $5 " bytes"}' 
mkdir "$WORK/jpg" "$WORK/heic" "$WORK/cien" "$WORK/trescientas"
i=0
while [ $i -lt 300 ]; do
    n=$(printf %04d $i)
    cp "$WORK/foto.jpg" "$WORK/jpg/IMG_$n.JPG"
    cp "$WORK/foto.heic" "$WORK/heic/IMG_$n.HEIC"
    ln "$WORK/heic/IMG_$n.HEIC" "$WORK/trescientas/IMG_$n.HEIC"
    [ $i -lt 100 ] && ln "$WORK/heic/IMG_$n.HEIC" "$WORK/cien/IMG_$n.HEIC"
    i=$((i + 1))
done

if [ -z "${ONLY:-}" ] || [ "$ONLY" = 1 ]; then
    echo "== 1. fechas: 300 HEIC, the same 300 as JPG, exiftool -fast2 (CPU $CPU)"
    hyperfine -N --warmup 3 --min-runs 15 \
        -n "lumetra-cli fechas JPG" "taskset -c $CPU sh -c '\"$CLI\" fechas \"$WORK\"/jpg/*.JPG >/dev/null'" \
        -n "lumetra-cli fechas HEIC" "taskset -c $CPU sh -c '\"$CLI\" fechas \"$WORK\"/heic/*.HEIC >/dev/null'" \
        -n "exiftool -fast2 HEIC" \
        "taskset -c $CPU sh -c 'exiftool -fast2 -DateTimeOriginal \"$WORK\"/heic/*.HEIC >/dev/null'"
fi

if [ -z "${ONLY:-}" ] || [ "$ONLY" = 2 ]; then
    # Interleaved rounds (which command goes first alternates), each into an empty cache and output
    # folder, the medians compared: a machine whose load drifts during the run weighs on both alike.
    # PIN=LIST runs both on those CPUs only (taskset), both as wide as the list; NICE=N runs both at
    # that niceness. ROUNDS (default 11) after one warm-up round.
    ROUNDS=${ROUNDS:-11}
    if [ -n "${PIN:-}" ]; then
        WIDTH=$(taskset -c "$PIN" nproc)
        set -- taskset -c "$PIN"
    else
        WIDTH=$CORES
        set --
    fi
    [ -n "${NICE:-}" ] && set -- nice -n "$NICE" "$@"
    echo "== 2. thumbnails of 100 HEIC of 12 MP into an empty cache, $WIDTH cores${PIN:+ (CPUs $PIN)}, $ROUNDS rounds"
    echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
    ours() {
        rm -rf "$WORK/cache"
        XDG_CACHE_HOME="$WORK/cache" "$@" "$CLI" miniaturas "$WORK"/cien/*.HEIC >/dev/null
    }
    reference() {
        rm -f "$WORK"/cien/*.png
        ls "$WORK"/cien/*.HEIC | "$@" xargs -P "$WIDTH" -I{} heif-thumbnailer -s 256 {} {}.png
    }
    ms() {
        t0=$(date +%s%N)
        "$@"
        t1=$(date +%s%N)
        echo $(((t1 - t0) / 1000))
    }
    : >"$WORK/ours"
    : >"$WORK/reference"
    r=0
    while [ $r -le "$ROUNDS" ]; do
        if [ $((r % 2)) -eq 0 ]; then
            a=$(ms ours "$@")
            b=$(ms reference "$@")
        else
            b=$(ms reference "$@")
            a=$(ms ours "$@")
        fi
        if [ $r -gt 0 ]; then
            echo "$a" >>"$WORK/ours"
            echo "$b" >>"$WORK/reference"
        fi
        r=$((r + 1))
    done
    median() { sort -n "$1" | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
    mo=$(median "$WORK/ours")
    mr=$(median "$WORK/reference")
    echo "lumetra-cli miniaturas:                   median $(awk -v m="$mo" 'BEGIN {printf "%.1f", m / 1000}') ms (rounds: $(awk '{printf "%.0f ", $1 / 1000}' "$WORK/ours"))"
    echo "heif-thumbnailer, xargs -P $WIDTH:           median $(awk -v m="$mr" 'BEGIN {printf "%.1f", m / 1000}') ms (rounds: $(awk '{printf "%.0f ", $1 / 1000}' "$WORK/reference"))"
    echo "ratio of the medians: $(awk -v a="$mo" -v b="$mr" 'BEGIN {printf "%.2f", a / b}')"
    echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
    set --
    for set in cien trescientas; do
        rm -rf "$WORK/cache"
        XDG_CACHE_HOME="$WORK/cache" /usr/bin/time -f "%M %e" -o "$WORK/t" "$CLI" miniaturas "$WORK/$set"/*.HEIC \
            >"$WORK/out" || true
        echo "lumetra-cli miniaturas $(ls "$WORK/$set"/*.HEIC | wc -l) files: $(awk '{printf "%.0f MB peak, %.1f s", $1 / 1024, $2}' "$WORK/t"), $(grep -c '^ok ' "$WORK/out") ok"
    done
fi

if [ -z "${ONLY:-}" ] || [ "$ONLY" = 3 ]; then
    echo "== 3. full view of one 12 MP HEIC, fitted in 1280 x 800, against a bare libheif decode (CPU $CPU)"
    export QT_QPA_PLATFORM=offscreen
    hyperfine -N --warmup 3 --runs 15 \
        -n "heif_decode" "taskset -c $CPU $DECODE $WORK/foto.heic" \
        -n "full view" "taskset -c $CPU $FULL --mostrar $WORK/foto.heic 0"
    /usr/bin/time -f "%M" -o "$WORK/t" "$DECODE" "$WORK/foto.heic"
    echo "heif_decode: peak resident $(cat "$WORK/t") KB"
    echo "full view:   $("$FULL" --mostrar "$WORK/foto.heic" 0)"
fi
