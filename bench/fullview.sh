#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Showing one large JPEG fitted in the full view (offscreen, a 1280 x 800 window, painted once),
# against djpeg decoding the same file to nowhere; then the peak resident memory at 400 %.
# Usage: bench/fullview.sh BUILD_DIR PHOTO [CPU]
# Runs pinned to CPU (default 2) with a warm page cache; read the ratio from hyperfine's summary.
set -eu
if [ $# -lt 2 ]; then
    echo "usage: $0 BUILD_DIR PHOTO [CPU]" >&2
    exit 2
fi
BENCH="$1/bench/bench_fullview"
PHOTO="$2"
CPU="${3:-2}"
for tool in hyperfine taskset djpeg; do
    command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done
[ -x "$BENCH" ] || { echo "$BENCH is not built" >&2; exit 1; }

export QT_QPA_PLATFORM=offscreen
hyperfine -N --warmup 3 --runs 20 \
    "taskset -c $CPU djpeg -outfile /dev/null $PHOTO" \
    "taskset -c $CPU $BENCH --mostrar $PHOTO 0"
echo "fitted: $("$BENCH" --mostrar "$PHOTO" 0)"
echo "400 %:  $("$BENCH" --mostrar "$PHOTO" 400)"
