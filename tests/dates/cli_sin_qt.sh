#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# lumetra-cli runs exif and fechas without loading Qt, and loads the core module for the commands on
# a catalogue. Usage: cli_sin_qt.sh LUMETRA_CLI
set -u
cli=$1
dir=$(mktemp -d "${TMPDIR:-/tmp}/lumetra-sinqt-XXXXXX")
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
printf 'x' >"$dir/20090715.jpg"

for orden in "fechas" "exif" "exif --json"; do
    # shellcheck disable=SC2086
    libs=$(LD_DEBUG=libs "$cli" $orden "$dir/20090715.jpg" 2>&1 >/dev/null) || fail "$orden failed: $libs"
    echo "$libs" | grep -q 'calling init: .*libc\.so' || fail "no loader trace for $orden"
    echo "$libs" | grep -q 'libQt6' && fail "$orden loads Qt: $(echo "$libs" | grep 'libQt6' | head -3)"
done
[ -z "$(readelf -d "$cli" | grep 'NEEDED.*Qt')" ] || fail "the executable needs Qt"

# The other commands are found in the module, which brings QtCore.
libs=$(LD_DEBUG=libs "$cli" conflictos "$dir" 2>&1 >/dev/null)
echo "$libs" | grep -q 'lumetra-cli-nucleo\.so' || fail "conflictos did not load the core module"
echo "$libs" | grep -q 'libQt6Core' || fail "conflictos ran without QtCore"
echo "$libs" | grep -q 'Lumetra\.dat' || fail "conflictos did not report the missing catalogue: $libs"
echo "exif and fechas run without Qt"
