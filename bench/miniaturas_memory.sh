#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Peak resident memory and time of lumetra-cli miniaturas over growing numbers of photos, cold
# thumbnail cache then warm, against vipsthumbnail over the same files.
# usage: bench/miniaturas_memory.sh BUILD_DIR PHOTOS_DIR [COUNT...]   (default counts 2000 10000)
#   The photos are hard links to the benchmark data's camera photos, 200 to a folder, so that every
#   one is a thumbnail of its own (the cache is keyed by path) on no extra disk. SKIP_VIPS=1 leaves
#   vipsthumbnail out (it makes one thumbnail at a time: minutes for thousands).
set -eu
BUILD=$1 PHOTOS=$2
shift 2
[ $# -gt 0 ] || set -- 2000 10000
CLI=$BUILD/src/tools/lumetra-cli
for tool in vipsthumbnail python3; do
    command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing" >&2; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export TZ="${TZ:-Europe/Madrid}"

for n in "$@"; do
    rm -rf "$WORK/tree" "$WORK/cache" "$WORK/vips"
    python3 - "$PHOTOS" "$WORK/tree" "$n" <<'PY'
import os, sys
src, dst, n = sys.argv[1], sys.argv[2], int(sys.argv[3])
photos = sorted(os.path.join(src, f) for f in os.listdir(src) if f.lower().endswith(".jpg"))
for i in range(n):
    folder = os.path.join(dst, "%03d" % (i // 200))
    os.makedirs(folder, exist_ok=True)
    os.link(photos[i % len(photos)], os.path.join(folder, "%06d.jpg" % i))
PY
    "$CLI" escanear "$WORK/tree" "$WORK/tree/Lumetra.dat"
    for run in cold warm; do
        XDG_CACHE_HOME="$WORK/cache" /usr/bin/time -f "%M %e" -o "$WORK/t" "$CLI" miniaturas "$WORK/tree" > "$WORK/out" || true
        echo "lumetra-cli miniaturas  $n files $run: $(awk '{printf "%.0f MB peak, %.1f s", $1 / 1024, $2}' "$WORK/t"), $(grep -c '^ok ' "$WORK/out") ok"
    done
    [ "${SKIP_VIPS:-0}" = 1 ] && continue
    mkdir "$WORK/vips"
    find "$WORK/tree" -name '*.jpg' > "$WORK/list"
    /usr/bin/time -f "%M %e" -o "$WORK/t" sh -c "xargs -d '\n' vipsthumbnail -s 133 -o '$WORK/vips/%s.png' < '$WORK/list'"
    echo "vipsthumbnail           $n files:      $(awk '{printf "%.0f MB peak, %.1f s", $1 / 1024, $2}' "$WORK/t")"
done
