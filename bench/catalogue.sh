#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Loading a catalogue of the tree into the sorted list model against the floor reader in "mem"
# mode, in one hyperfine run, pinned to one core; then the peak resident size of the load.
# usage: bench/catalogue.sh BUILD_DIR TREE FLOORS_DIR [CORE]
#   BUILD_DIR  a build of this project (holds src/tools/lumetra-cli and bench/bench_catalogue)
#   TREE       the benchmark data's "tree": its catalogue is written first, outside the tree
#   FLOORS_DIR the folder holding the reference floors' sources (readcat.cpp)
set -eu
BUILD=$1 TREE=$2 FLOORS=$3 CORE=${4:-2}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
c++ -O2 -std=c++17 -o "$WORK/readcat" "$FLOORS/readcat.cpp"
export QT_QPA_PLATFORM=offscreen
"$BUILD/src/tools/lumetra-cli" escanear "$TREE" "$WORK/Lumetra.dat"
"$BUILD/bench/bench_catalogue" cargar "$WORK/Lumetra.dat"
hyperfine -N -w 3 -r "${RUNS:-20}" --export-json "$WORK/r.json" \
    -n lumetra "taskset -c $CORE $BUILD/bench/bench_catalogue cargar $WORK/Lumetra.dat" \
    -n floor "taskset -c $CORE $WORK/readcat mem $WORK/Lumetra.dat" > /dev/null
python3 - "$WORK/r.json" <<'PY'
import json, statistics, sys
r = {b["command"]: statistics.median(b["times"]) for b in json.load(open(sys.argv[1]))["results"]}
for k, v in r.items():
    print(f"{k:8s} median {v * 1000:8.1f} ms")
print(f"lumetra / floor = {r['lumetra'] / r['floor']:.3f}   (target <= 2)")
PY
# Memory with every record a row: the same catalogue with each path made a photo outside X_.
awk 'NR % 3 == 1 { gsub(/\/X_/, "/Y_"); sub(/\.[^.\/]*\r$/, ".jpg\r") } { print }' \
    "$WORK/Lumetra.dat" > "$WORK/todas.dat"
echo "all records as rows:"
"$BUILD/bench/bench_catalogue" cargar "$WORK/todas.dat"
