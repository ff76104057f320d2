#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Peak memory of one page of large progressive photos made by lumetra-cli miniaturas (the same workers
# and budget as the window's page): four 30000 x 30000 and nine 12000 x 9000, 4:2:0, made here with vips.
# Usage: thumbs_memory.sh BUILD   (BUILD holds src/tools/lumetra-cli; needs vips and GNU time)
set -euo pipefail
BUILD=${1:?usage: thumbs_memory.sh BUILD}
CLI=$(cd "$BUILD" && pwd)/src/tools/lumetra-cli
W=$(mktemp -d); trap 'rm -rf "$W"' EXIT
cd "$W"
vips black big0.jpg[Q=90,interlace,subsample-mode=on] 30000 30000 --bands 3
vips black mid0.jpg[Q=90,interlace,subsample-mode=on] 12000 9000 --bands 3
# Copies under other names: other cache entries, so every one is decoded.
for i in 1 2 3; do cp big0.jpg big$i.jpg; done
for i in 1 2 3 4 5 6 7 8; do cp mid0.jpg mid$i.jpg; done
for set in big mid; do
  rm -rf cache
  /usr/bin/time -v env XDG_CACHE_HOME="$W/cache" "$CLI" miniaturas "$W"/$set*.jpg \
    > out.txt 2> time.txt || true
  echo "$set: $(grep -c '^ok ' out.txt) ok, peak $(awk '/Maximum resident/ {print $6}' time.txt) KB," \
    "$(awk -F': ' '/Elapsed/ {print $2}' time.txt)"
done
