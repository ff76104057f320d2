#!/bin/sh
# Builds lumetra-demo and writes the demo tree: demo/make-demo.sh [DESTINO] [BUILD_DIR]
# DESTINO defaults to demo-tree beside the sources; it is emptied first.
set -eu
SRC="$(cd "$(dirname "$0")/.." && pwd)"
DEST="${1:-$SRC/demo-tree}"
BUILD="${2:-$SRC/build}"
if [ ! -f "$BUILD/CMakeCache.txt" ]; then
    GEN=""
    command -v ninja >/dev/null && GEN="-G Ninja"
    cmake -S "$SRC" -B "$BUILD" $GEN >/dev/null
fi
cmake --build "$BUILD" --target lumetra-demo -j4 >/dev/null
rm -rf "$DEST"
"$BUILD/demo/lumetra-demo" "$DEST"
echo "Para verlo: lumetra ___$DEST"
