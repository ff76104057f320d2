#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The catalogue walk on all cores against fd and the floor walker on all cores, warm and cold cache,
# and on one core against the floor walker on one core, each comparison in one hyperfine run.
# usage: bench/walk_parallel.sh BUILD_DIR TREE FLOORS_DIR [CORE] [JOBS]
#   BUILD_DIR  a build of this project (holds src/tools/lumetra-cli)
#   TREE       the tree to walk (the benchmark data's "tree")
#   FLOORS_DIR the folder holding the reference floors' sources (walk.c)
#   CORE       the core of the one-thread runs (default 2); JOBS: walk.c -j (default 16)
# Cold runs drop the page cache before every run (needs root). lumetra-cli writes the catalogue to
# standard output, walk.c and fd to a file in the same folder, so that none pays an fsync.
set -eu
BUILD=$1 TREE=$2 FLOORS=$3 CORE=${4:-2} JOBS=${5:-16}
CLI=$BUILD/src/tools/lumetra-cli
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
for tool in hyperfine fdfind taskset python3 cc; do
    command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done
cc -O2 -o "$WORK/walk" "$FLOORS/walk.c" -lpthread
export TZ="${TZ:-Europe/Madrid}"
RUNS=${RUNS:-15}
COLD_RUNS=${COLD_RUNS:-8}

# All cores and one core give the same catalogue, and it lists what the floor lists.
"$CLI" escanear "$TREE" > "$WORK/all.dat"
taskset -c "$CORE" "$CLI" escanear "$TREE" > "$WORK/one.dat"
cmp "$WORK/all.dat" "$WORK/one.dat" || { echo "walk_parallel.sh: all cores differ from one" >&2; exit 1; }
"$WORK/walk" -j "$JOBS" "$TREE" "$WORK/floor.dat"
sed 's/^ \([0-9]*\) \r$/\1\r/' "$WORK/all.dat" > "$WORK/sin_blancos.dat"
cmp -s "$WORK/floor.dat" "$WORK/sin_blancos.dat" || { echo "walk_parallel.sh: the floor lists otherwise" >&2; exit 1; }

LUMETRA="sh -c '$CLI escanear $TREE > $WORK/l.dat'"
FLOOR="$WORK/walk -j $JOBS $TREE $WORK/w.dat"
FD="sh -c 'fdfind -u -t f --size +0b . $TREE > $WORK/f.txt'"

report() {
    python3 - "$1" "$2" "$3" <<'PY'
import json, statistics, sys
res = json.load(open(sys.argv[1]))["results"]
r = {b["command"]: b["times"] for b in res}
print(sys.argv[2])
for k, v in r.items():
    print(f"  {k:10s} median {statistics.median(v) * 1000:8.1f} ms  min {min(v) * 1000:8.1f}  max {max(v) * 1000:8.1f}")
ref, targets = sys.argv[3].split(":")[0], sys.argv[3].split(":")[1:]
for t in targets:
    name, limit = t.split("=")
    ratio = statistics.median(r["lumetra"]) / statistics.median(r[name])
    print(f"  lumetra / {name} = {ratio:.3f}   (target <= {limit})")
PY
}

hyperfine -N -w 2 -r "$RUNS" --export-json "$WORK/warm.json" \
    -n lumetra "$LUMETRA" -n walk-j "$FLOOR" -n fd "$FD" > /dev/null
report "$WORK/warm.json" "warm cache, all cores" "x:walk-j=1.3:fd=1.0"

if [ "$(id -u)" = 0 ]; then
    hyperfine -N -r "$COLD_RUNS" --prepare 'sh -c "sync; echo 3 > /proc/sys/vm/drop_caches"' \
        --export-json "$WORK/cold.json" -n lumetra "$LUMETRA" -n walk-j "$FLOOR" -n fd "$FD" > /dev/null
    report "$WORK/cold.json" "cold cache, all cores" "x:fd=1.0:walk-j=1.3"
else
    echo "cold cache: skipped (dropping the page cache needs root)"
fi

hyperfine -N -w 2 -r "$RUNS" --export-json "$WORK/one.json" \
    -n lumetra "taskset -c $CORE $LUMETRA" -n walk "taskset -c $CORE $WORK/walk $TREE $WORK/w.dat" > /dev/null
report "$WORK/one.json" "warm cache, one core" "x:walk=1.1"
