#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Añadir into the Baúl against cp, in one hyperfine run: 200 photos of 5 MB (1 GB), warm cache, both
# copies durable (lumetra-cli syncs each copy; cp is followed by sync), into empty folders of the same
# file system.
# usage: bench/baul.sh BUILD_DIR [WORK_DIR]
#   BUILD_DIR  a build of this project (holds src/tools/lumetra-cli)
#   WORK_DIR   where the sources and both targets go (default: a new folder under $TMPDIR or /tmp)
# Prints the medians and the ratio lumetra/cp.
set -eu
BUILD=$1
CLI=$(cd "$BUILD" && pwd)/src/tools/lumetra-cli
WORK=$(mktemp -d "${2:-${TMPDIR:-/tmp}}/lumetra-bench-baul-XXXXXX")
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/src" "$WORK/tmp" "$WORK/cp"
i=1
while [ $i -le 200 ]; do
    head -c 5242880 /dev/urandom > "$WORK/src/IMG_$(printf %04d $i).JPG"
    i=$((i + 1))
done
sync
cat "$WORK"/src/*.JPG > /dev/null

export TMPDIR="$WORK/tmp"
hyperfine -N -w 1 -r "${RUNS:-5}" --export-json "$WORK/r.json" \
    -n lumetra --prepare "$CLI baul --vaciar" "sh -c '$CLI baul $WORK/src/*.JPG > /dev/null'" \
    -n cp --prepare "sh -c 'rm -rf $WORK/cp && mkdir $WORK/cp && sync'" \
    "sh -c 'cp --preserve=timestamps $WORK/src/*.JPG $WORK/cp/ && sync'" \
    > /dev/null
# The copies are the sources' bytes and times.
for f in "$WORK"/src/*.JPG; do
    n=$(basename "$f")
    c=$(ls "$TMPDIR"/Lumetra-*/*."$n")
    cmp -s "$f" "$c" || { echo "baul.sh: $c differs from $f" >&2; exit 1; }
    [ "$(stat -c %Y "$f")" = "$(stat -c %Y "$c")" ] || { echo "baul.sh: $c lost its time" >&2; exit 1; }
done
python3 - "$WORK/r.json" <<'PY'
import json, statistics, sys
r = {b["command"]: statistics.median(b["times"]) for b in json.load(open(sys.argv[1]))["results"]}
for k, v in r.items():
    print(f"{k:8s} median {v * 1000:8.1f} ms")
print(f"lumetra / cp = {r['lumetra'] / r['cp']:.3f}   (target <= 1.2)")
PY
