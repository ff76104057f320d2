#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds lumetra-demo and writes the demo tree: demo/make-demo.sh [DESTINO] [BUILD_DIR]
# DESTINO (default: demo-tree beside the sources) must not exist yet or be empty; BUILD_DIR
# defaults to build/, configured here when it is not yet.
set -eu
SRC="$(cd "$(dirname "$0")/.." && pwd)"
DEST="${1:-$SRC/demo-tree}"
BUILD="${2:-$SRC/build}"
if [ -e "$DEST" ] && [ -n "$(ls -A "$DEST" 2>/dev/null)" ]; then
    echo "$DEST ya existe y no está vacía; bórrala o elige otra carpeta" >&2
    exit 1
fi
if [ ! -f "$BUILD/CMakeCache.txt" ]; then
    if command -v ninja >/dev/null; then
        cmake -S "$SRC" -B "$BUILD" -G Ninja >/dev/null
    else
        cmake -S "$SRC" -B "$BUILD" >/dev/null
    fi
fi
cmake --build "$BUILD" --target lumetra-demo -j4 >/dev/null
"$BUILD/demo/lumetra-demo" "$DEST"
echo "Para verlo: lumetra ___$DEST"
