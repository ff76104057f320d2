#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks every tracked C++ source against .clang-format without changing it; lists the files that
# differ and fails if there is one. The style is clang-format 14's reading of the file (Debian 12's);
# CLANG_FORMAT names another binary.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${CLANG_FORMAT:-}" ]; then
    CLANG_FORMAT=clang-format-14
    command -v "$CLANG_FORMAT" >/dev/null || CLANG_FORMAT=clang-format
fi
command -v "$CLANG_FORMAT" >/dev/null || { echo "format-check: $CLANG_FORMAT is missing" >&2; exit 2; }
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -d '' files < <(git ls-files -z -- '*.h' '*.cpp')
else
    mapfile -d '' files < <(find src tests bench demo -name '*.h' -print0 -o -name '*.cpp' -print0 | sort -z)
fi
differ=()
for f in "${files[@]}"; do
    [ -f "$f" ] || continue # deleted in the work tree, not yet in the index
    "$CLANG_FORMAT" --style=file --dry-run --Werror "$f" >/dev/null 2>&1 || differ+=("$f")
done
if [ ${#differ[@]} -gt 0 ]; then
    echo "format-check: ${#differ[@]} of ${#files[@]} files differ from .clang-format (clang-format -i FILE):" >&2
    printf '  %s\n' "${differ[@]}" >&2
    exit 1
fi
echo "format-check: ${#files[@]} files match .clang-format"
