#!/bin/sh
# The filter over a 200,000-file tree against the floor walker (one thread), warm cache, in one
# hyperfine run: lumetra-cli filtrar reads the list, stats every listed file (dates) or the names
# that match (text), rebuilds the kept rows, re-sorts them and prints them; the floor walks and stats
# the same tree and prints the catalogue.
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
