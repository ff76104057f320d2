#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The catalogue walk against the floor walker and find, in one hyperfine run, pinned to one core.
# usage: bench/walk.sh BUILD_DIR TREE FLOORS_DIR [CORE]
#   BUILD_DIR  a build of this project (holds src/tools/lumetra-cli)
#   TREE       the tree to walk (the benchmark data's "tree")
#   FLOORS_DIR the folder holding the reference floors' sources (walk.c)
# Prints the medians and the ratios lumetra/floor and lumetra/find. TZ is set for find, as the
# figures quote it; without TZ find re-reads the zone file on every date.
set -eu
BUILD=$1 TREE=$2 FLOORS=$3 CORE=${4:-2}
CLI=$BUILD/src/tools/lumetra-cli
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cc -O2 -o "$WORK/walk" "$FLOORS/walk.c" -lpthread
export TZ="${TZ:-Europe/Madrid}"
export QT_QPA_PLATFORM=offscreen

# The catalogue and the floor must list the same files with the same dates.
"$CLI" escanear "$TREE" "$WORK/lumetra.dat"
"$WORK/walk" "$TREE" "$WORK/floor.dat"
if ! cmp -s "$WORK/floor.dat" "$(sed 's/^ \([0-9]*\) \r$/\1\r/' "$WORK/lumetra.dat" > "$WORK/sin_blancos.dat"; echo "$WORK/sin_blancos.dat")"; then
    echo "walk.sh: the catalogue differs from the floor's output" >&2
    exit 1
fi

hyperfine -N -w 2 -r "${RUNS:-15}" --export-json "$WORK/r.json" \
    -n lumetra "taskset -c $CORE $CLI escanear $TREE $WORK/lumetra.dat" \
    -n floor "taskset -c $CORE $WORK/walk $TREE $WORK/floor.dat" \
    -n find "taskset -c $CORE sh -c \"find $TREE -type f -printf '%p\\r\\n%TY/%Tm/%Td %TH:%TM:%.2TS\\r\\n%s\\r\\n' > $WORK/find.dat\"" \
    > /dev/null
python3 - "$WORK/r.json" <<'PY'
import json, statistics, sys
r = {b["command"]: statistics.median(b["times"]) for b in json.load(open(sys.argv[1]))["results"]}
for k, v in r.items():
    print(f"{k:8s} median {v * 1000:8.1f} ms")
print(f"lumetra / floor = {r['lumetra'] / r['floor']:.3f}   (target <= 1.25)")
print(f"lumetra / find  = {r['lumetra'] / r['find']:.3f}   (target < 1)")
PY
