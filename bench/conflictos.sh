#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# lumetra-cli conflictos over a tree of many photos on all cores, against jhead over the same files
# on one core, warm and cold cache, in one hyperfine run each; and lumetra-cli on one core too.
# usage: bench/conflictos.sh BUILD_DIR PHOTOS_DIR [COUNT] [CORE]
#   PHOTOS_DIR the benchmark data's camera photos; COUNT photos (default 20000) are made from them in
#   a temporary tree of 100 folders: each a copy of a photo's headers up to its image data, then
#   extended with a hole to the photo's size, so that readers see whole photos on little disk.
# Cold runs drop the page cache before every run (needs root).
set -eu
BUILD=$1 PHOTOS=$2 COUNT=${3:-20000} CORE=${4:-2}
CLI=$BUILD/src/tools/lumetra-cli
for tool in hyperfine jhead taskset python3; do
    command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export TZ="${TZ:-Europe/Madrid}"

python3 - "$PHOTOS" "$WORK/tree" "$COUNT" <<'PY'
import os, sys
src, dst, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
photos = sorted(os.path.join(src, n) for n in os.listdir(src) if n.lower().endswith(".jpg"))
heads = []
for p in photos:
    b = open(p, "rb").read()
    pos = 2  # after SOI: segments up to the start of scan
    while pos + 4 <= len(b) and b[pos] == 0xFF and b[pos + 1] != 0xDA:
        pos += 2 + int.from_bytes(b[pos + 2:pos + 4], "big")
    st = os.stat(p)
    heads.append((os.path.basename(p), b[:pos + 4096], len(b), st.st_mtime))
for i in range(count):
    name, head, size, mtime = heads[i % len(heads)]
    folder = os.path.join(dst, "%03d" % (i % 100))
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, "%05d_%s" % (i, name))
    with open(path, "wb") as f:
        f.write(head)
        f.truncate(size)
    os.utime(path, (mtime, mtime))
PY
"$CLI" escanear "$WORK/tree" "$WORK/tree/Lumetra.dat"
find "$WORK/tree" -name '*.[jJ][pP][gG]' | sort > "$WORK/list"
echo "$(wc -l < "$WORK/list") photos, $(du -sh "$WORK/tree" | cut -f1) on disk"

# All cores and one core give the same output.
"$CLI" conflictos "$WORK/tree" > "$WORK/all.txt"
taskset -c "$CORE" "$CLI" conflictos "$WORK/tree" > "$WORK/one.txt"
cmp "$WORK/all.txt" "$WORK/one.txt" || { echo "conflictos.sh: all cores differ from one" >&2; exit 1; }
echo "$(wc -l < "$WORK/all.txt") files with a wrong date"

LUMETRA="$CLI conflictos $WORK/tree"
LUMETRA1="taskset -c $CORE $CLI conflictos $WORK/tree"
JHEAD="taskset -c $CORE sh -c 'xargs -d \"\\n\" jhead < $WORK/list > /dev/null'"

report() {
    python3 - "$1" "$2" <<'PY'
import json, statistics, sys
r = {b["command"]: b["times"] for b in json.load(open(sys.argv[1]))["results"]}
print(sys.argv[2])
for k, v in r.items():
    print(f"  {k:20s} median {statistics.median(v) * 1000:8.1f} ms  min {min(v) * 1000:8.1f}  max {max(v) * 1000:8.1f}")
m = {k: statistics.median(v) for k, v in r.items()}
print(f"  jhead one core / lumetra all cores = {m['jhead'] / m['lumetra'] :.2f}   (target >= 4)")
print(f"  lumetra one core / all cores       = {m['lumetra-one-core'] / m['lumetra'] :.2f}")
PY
}

hyperfine -N -w 2 -r "${RUNS:-10}" --export-json "$WORK/warm.json" \
    -n lumetra "$LUMETRA" -n lumetra-one-core "$LUMETRA1" -n jhead "$JHEAD" > /dev/null
report "$WORK/warm.json" "warm cache"
if [ "$(id -u)" = 0 ]; then
    hyperfine -N -r "${COLD_RUNS:-5}" --prepare 'sh -c "sync; echo 3 > /proc/sys/vm/drop_caches"' \
        --export-json "$WORK/cold.json" -n lumetra "$LUMETRA" -n lumetra-one-core "$LUMETRA1" \
        -n jhead "$JHEAD" > /dev/null
    report "$WORK/cold.json" "cold cache"
else
    echo "cold cache: skipped (dropping the page cache needs root)"
fi
