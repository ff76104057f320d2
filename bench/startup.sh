#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Whole start of the program on a large catalogue, offscreen, until the first row is current,
# against the floor reader of a catalogue (whole file in memory, line scan, media and X_ filter).
# Usage: bench/startup.sh BUILD_DIR TREE READCAT_CPP [CPU]
#   TREE: a folder tree (for example the 200,000-file tree of the benchmark data); its catalogue is
#   made once with "lumetra-cli escanear" into a temporary root that holds only Lumetra.dat.
#   READCAT_CPP: the floor reader's source, compiled into the temporary folder.
# Runs pinned to CPU (default 2) with a warm page cache; read the ratio from the summary. The
# program's own line "inicio_ms N [1 de ROWS] VmHWM ..." gives the peak resident memory.
set -eu
if [ $# -lt 3 ]; then
    echo "usage: $0 BUILD_DIR TREE READCAT_CPP [CPU]" >&2
    exit 2
fi
APP="$1/src/app/lumetra"
CLI="$1/src/tools/lumetra-cli"
TREE="$2"
FLOOR_SRC="$3"
CPU="${4:-2}"
for tool in hyperfine taskset g++; do
    command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done
[ -x "$APP" ] || { echo "$APP is not built" >&2; exit 1; }
[ -x "$CLI" ] || { echo "$CLI is not built" >&2; exit 1; }

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir "$WORK/raiz"
"$CLI" escanear "$TREE" "$WORK/raiz/Lumetra.dat"
g++ -O2 -std=c++17 -o "$WORK/readcat" "$FLOOR_SRC"

# The program refuses to start unless the short-date pattern is dd/MM/yyyy.
export LC_ALL=en_GB.UTF-8 QT_QPA_PLATFORM=offscreen LUMETRA_MEDIR_INICIO=1
taskset -c "$CPU" "$APP" "___$WORK/raiz/" 2>/dev/null | grep inicio_ms
hyperfine -N --warmup 3 --min-runs 15 \
    -n readcat-mem "taskset -c $CPU $WORK/readcat mem $WORK/raiz/Lumetra.dat" \
    -n lumetra-inicio "taskset -c $CPU $APP ___$WORK/raiz/"
