#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# lumetra-cli exif end to end: report text, "== " headers, JSON lines, exit statuses.
#   cli_exif_test.sh LUMETRA_CLI EXIF_FIXTURES
set -u
CLI=$1
FIXTURES=$2
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT
export QT_QPA_PLATFORM=offscreen
"$FIXTURES" "$DIR" >/dev/null || exit 1
FAILS=0
fail() { echo "FAIL: $*"; FAILS=$((FAILS + 1)); }

"$CLI" exif "$DIR/camera_II" >"$DIR/out" 2>/dev/null; rc=$?
[ $rc -eq 0 ] || fail "one file: exit $rc"
printf 'Camera Make: Optiva\r\nCamera Model: OP D7100\r\nOrientation: Normal\r\n' >"$DIR/head"
head -c "$(wc -c <"$DIR/head")" "$DIR/out" | cmp -s - "$DIR/head" || fail "one file: report text"
grep -q '^== ' "$DIR/out" && fail "one file: no header line expected"

"$CLI" exif "$DIR/camera_II" "$DIR/FF_D8_alone" >"$DIR/out" 2>/dev/null; rc=$?
[ $rc -eq 0 ] || fail "a file without EXIF is not an error: exit $rc"
[ "$(grep -c '^== ' "$DIR/out")" -eq 2 ] || fail "two files: two header lines"
grep -q "^== $DIR/FF_D8_alone\$" "$DIR/out" || fail "header line names the path"
grep -q '^(No se ha encontrado información)$' "$DIR/out" || fail "no EXIF: the empty report"

"$CLI" exif --json "$DIR/camera_MM" "$DIR/missing.jpg" "$DIR/odd_ASCII_and_impossible_dates_II" >"$DIR/json" 2>/dev/null; rc=$?
[ $rc -eq 1 ] || fail "missing file: exit $rc, expected 1"
[ "$(wc -l <"$DIR/json")" -eq 3 ] || fail "json: one line per file"
python3 - "$DIR/json" <<'PY' || fail "json content"
import json, sys
rows = [json.loads(l) for l in open(sys.argv[1], encoding="utf-8")]
cam, missing, odd = rows
assert cam["status"] == "" and cam["intel"] is False and cam["walk_complete"] is True, cam
assert cam["entries"][0]["code"] == "010F" and cam["entries"][0]["value"] == "Optiva\u0000", cam["entries"][0]
assert cam["entries"][0]["value_hex"] == "4F707469766100"
assert any(e["code"] == "0112" and e["value"] == 1 and e["interpreted"] == "Normal" for e in cam["entries"])
assert missing["status"] == "File does not exist" and missing["tiff_offset"] is None and missing["entries"] == []
assert any(e["code"] == "0132" and e["interpreted"] is None for e in odd["entries"])
PY

"$CLI" exif >/dev/null 2>"$DIR/err"; rc=$?
[ $rc -eq 2 ] || fail "no file: exit $rc, expected 2"
grep -q 'lumetra-cli exif' "$DIR/err" || fail "usage text on standard error"
"$CLI" exif --xml "$DIR/camera_II" >/dev/null 2>&1; rc=$?
[ $rc -eq 2 ] || fail "unknown option: exit $rc, expected 2"

[ $FAILS -eq 0 ] && echo "all passed"
exit $FAILS
