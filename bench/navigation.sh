#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The filter over a 200,000-file tree against the floor walker (one thread), warm cache, two ways:
# 1. in process (bench_navigation): the dialog's work on a loaded list of the tree's every file, rows
#    rebuilt and sorted again included, with the floor run in the same benchmark run;
# 2. whole commands in one hyperfine run: lumetra-cli filtrar also reads the list (photos and videos
#    only) and prints the kept rows; the floor walks and stats the same tree and prints the catalogue.
# usage: bench/navigation.sh BUILD_DIR TREE FLOORS_DIR [CORE]
#   BUILD_DIR  a build of this project (holds src/tools/lumetra-cli)
#   TREE       the benchmark data's "tree" (its Lumetra.dat is written here first)
#   FLOORS_DIR the folder holding the reference floors' sources (walk.c)
set -eu
BUILD=$1 TREE=$2 FLOORS=$3 CORE=${4:-2}
CLI=$BUILD/src/tools/lumetra-cli
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cc -O2 -o "$WORK/walk" "$FLOORS/walk.c" -lpthread
export TZ="${TZ:-Europe/Madrid}"

"$CLI" escanear "$TREE" "$TREE/Lumetra.dat"
filas=$("$CLI" filtrar "$TREE" --desde 010100 | wc -l)
texto=$("$CLI" filtrar "$TREE" --texto "${TEXTO:-20}" --modo or | wc -l)
echo "rows kept: dates $((filas / 3)), text $((texto / 3))"

LUMETRA_BENCH_TREE=$TREE LUMETRA_BENCH_WALK=$WORK/walk LUMETRA_BENCH_TEXT=${TEXTO:-20} \
    taskset -c "$CORE" "$BUILD/bench/bench_navigation" --benchmark_filter='Filter|Floor' \
    --benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_format=json > "$WORK/b.json"
python3 - "$WORK/b.json" <<'PY'
import json, sys
m = {b["run_name"].split("/")[0]: b["real_time"] for b in json.load(open(sys.argv[1]))["benchmarks"]
     if b.get("aggregate_name") == "median"}
print(f"in process: dates {m['BM_FilterDates']:.0f} ms, text {m['BM_FilterText']:.0f} ms, floor {m['BM_FloorWalk']:.0f} ms")
print(f"dates / floor = {m['BM_FilterDates'] / m['BM_FloorWalk']:.3f}   (target <= 1.5)")
print(f"text  / floor = {m['BM_FilterText'] / m['BM_FloorWalk']:.3f}   (target <= 2)")
PY

hyperfine -N -w 2 -r "${RUNS:-15}" --export-json "$WORK/r.json" \
    -n floor "taskset -c $CORE $WORK/walk $TREE $WORK/floor.dat" \
    -n dates "taskset -c $CORE sh -c '$CLI filtrar $TREE --desde 010100 > $WORK/dates.dat'" \
    -n text "taskset -c $CORE sh -c '$CLI filtrar $TREE --texto ${TEXTO:-20} --modo or > $WORK/text.dat'" \
    > /dev/null
python3 - "$WORK/r.json" <<'PY'
import json, statistics, sys
r = {b["command"]: statistics.median(b["times"]) for b in json.load(open(sys.argv[1]))["results"]}
for k, v in r.items():
    print(f"{k:6s} median {v * 1000:8.1f} ms")
print(f"dates / floor = {r['dates'] / r['floor']:.3f}   (target <= 1.5)")
print(f"text  / floor = {r['text'] / r['floor']:.3f}   (target <= 2)")
PY
