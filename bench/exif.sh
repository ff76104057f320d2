#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Whole-command timing of the EXIF reader against the reference tools, in one hyperfine run.
#   bench/exif.sh PHOTO_FOLDER [CLI]
# PHOTO_FOLDER: the JPEGs to read (every *.JPG / *.jpg in it). CLI: the lumetra-cli to time
# (default build/src/tools/lumetra-cli). LUMETRA_BENCH_FLOORS: folder holding read64k.c, the I/O
# floor (compiled into a temporary folder); LUMETRA_BENCH_CPU: the core to pin to (default 2);
# LUMETRA_BENCH_EXIFTOOL=1 adds exiftool (slow: seconds a run).
set -eu
DIR=${1:?usage: bench/exif.sh PHOTO_FOLDER [CLI]}
CLI=${2:-$(dirname "$0")/../build/src/tools/lumetra-cli}
CPU=${LUMETRA_BENCH_CPU:-2}
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

FILES=$(find "$DIR" -maxdepth 1 -type f \( -name '*.JPG' -o -name '*.jpg' \) | sort | tr '\n' ' ')
N=$(echo $FILES | wc -w)
echo "$N files in $DIR"

set --
if [ -n "${LUMETRA_BENCH_FLOORS:-}" ] && [ -f "$LUMETRA_BENCH_FLOORS/read64k.c" ]; then
    cc -O2 -o "$TMP/read64k" "$LUMETRA_BENCH_FLOORS/read64k.c"
    set -- "$@" -n floor-read64k "$TMP/read64k $FILES"
fi
# The cli's start-up alone (one missing file), to tell it apart from the per-file work.
set -- "$@" -n "lumetra-cli start-up" "$CLI exif --json $DIR/nonexistent.jpg"
set -- "$@" -n "lumetra-cli exif --json" "$CLI exif --json $FILES"
if "$CLI" fechas "$DIR/nonexistent.jpg" 2>&1 | grep -q "no disponible"; then
    echo "lumetra-cli fechas not built in: skipped"
else
    set -- "$@" -n "lumetra-cli fechas" "$CLI fechas $FILES"
fi
command -v jhead >/dev/null && set -- "$@" -n jhead "jhead $FILES"
command -v exiv2 >/dev/null &&
    set -- "$@" -n exiv2 "exiv2 -g Exif.Image.DateTime -g Exif.Photo.DateTimeOriginal $FILES"
[ "${LUMETRA_BENCH_EXIFTOOL:-0}" = 1 ] && command -v exiftool >/dev/null &&
    set -- "$@" -n exiftool "exiftool -DateTimeOriginal -ModifyDate $FILES"

# Warm cache: every command reads the same files first.
cat $FILES >/dev/null
QT_QPA_PLATFORM=offscreen taskset -c "$CPU" hyperfine -N --warmup 3 --min-runs 15 --ignore-failure \
    --export-json "$TMP/r.json" --output=null "$@"

python3 - "$TMP/r.json" "$N" <<'PY'
import json, sys
res = json.load(open(sys.argv[1]))["results"]
n = int(sys.argv[2])
med = {r["command"]: r["median"] for r in res}
print(f"\n{'command':28} {'median ms':>10} {'us/file':>9}")
for c, m in med.items():
    print(f"{c:28} {m*1e3:10.2f} {m*1e6/n:9.1f}")
def ratio(ours, ref):
    if ours in med and ref in med:
        r = med[ref] / med[ours]
        print(f"{ours} vs {ref}: {r:.2f} ({'faster' if r > 1 else 'slower'}: {ref} time / {ours} time)")
print()
start = med.get("lumetra-cli start-up")
for ours in ("lumetra-cli fechas", "lumetra-cli exif --json"):
    for ref in ("floor-read64k", "jhead", "exiv2", "exiftool"):
        ratio(ours, ref)
    if start is not None and ours in med:
        print(f"{ours} without start-up: {(med[ours] - start) * 1e6 / n:.1f} us/file")
PY
