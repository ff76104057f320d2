#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a fresh prefix and checks what a desktop and its users find there: the three
# programs, the thumbnail module lumetra-cli loads, a valid desktop entry that opens no folders by
# default, valid AppStream metadata, the icon sizes, the man page, and a launcher that starts the
# program on the folder it is given with the date pattern the program accepts.
set -euo pipefail
build=$1
prefix=$(mktemp -d "${TMPDIR:-/tmp}/lumetra-install-XXXXXX")
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

for f in bin/lumetra bin/lumetra-cli bin/lumetra-abrir; do
    [ -x "$prefix/$f" ] || fail "$f missing or not executable"
done
for s in 16 22 24 32 48 64 128 256; do
    [ -f "$prefix/share/icons/hicolor/${s}x${s}/apps/lumetra.png" ] || fail "icon ${s}x${s} missing"
done
[ -f "$prefix/share/icons/hicolor/scalable/apps/lumetra.svg" ] || fail "scalable icon missing"

desktop="$prefix/share/applications/lumetra.desktop"
[ -f "$desktop" ] || fail "desktop entry missing"
desktop-file-validate "$desktop" || fail "desktop-file-validate"
grep -qx 'Exec=lumetra-abrir %f' "$desktop" || fail "Exec line"
grep -qx 'Categories=Graphics;Photography;Viewer;' "$desktop" || fail "Categories line"
grep -qx 'MimeType=image/jpeg;video/mpeg;video/x-msvideo;video/x-ms-wmv;video/3gpp;video/x-flv;video/quicktime;video/mp4;image/heic;image/heif;image/png;image/webp;' "$desktop" \
    || fail "MimeType line"
grep -q 'inode/directory' "$desktop" && fail "the entry must not open folders"

metainfo=$(ls "$prefix"/share/metainfo/*.metainfo.xml)
appstreamcli validate --no-net "$metainfo" >/dev/null || fail "appstreamcli validate"
grep -q '<launchable type="desktop-id">lumetra.desktop</launchable>' "$metainfo" || fail "launchable"
grep -q '<project_license>GPL-3.0-or-later</project_license>' "$metainfo" || fail "project_license"
# The screenshot's stated size is the size of docs/screenshot.png (PNG: width and height at byte 16).
read -r w1 w2 w3 w4 h1 h2 h3 h4 < <(od -An -tu1 -j16 -N8 "$(dirname "$0")/../../docs/screenshot.png")
size="width=\"$(((w1 << 24) | (w2 << 16) | (w3 << 8) | w4))\" height=\"$(((h1 << 24) | (h2 << 16) | (h3 << 8) | h4))\""
grep -q "<image type=\"source\" $size>https://" "$metainfo" || fail "screenshot: not $size"

for page in lumetra lumetra-abrir lumetra-cli; do
    man="$prefix/share/man/man1/$page.1"
    [ -f "$man" ] || fail "man page $page.1 missing"
    warnings=$(LC_ALL=C.UTF-8 groff -man -z -ww "$man" 2>&1)
    [ -z "$warnings" ] || fail "man page $page.1: $warnings"
done

# The installed lumetra-cli finds its thumbnail module (it reports the missing file, not the module).
out=$("$prefix/bin/lumetra-cli" miniaturas /no/such/file 2>&1 || true)
case "$out" in *"lumetra-cli-miniaturas.so"*) fail "thumbnail module not found: $out" ;; esac
# The video decoder module the program and the thumbnail module load on their first video frame.
[ -n "$(find "$prefix" -path '*/lumetra/lumetra-video.so')" ] || fail "video decoder module missing"

# The launcher, with a stand-in for the program that records how it was started.
record="$prefix/started"
cat >"$prefix/bin/lumetra" <<EOS
#!/bin/sh
{ printf 'arg=%s\n' "\$*"; env | grep -E '^(LC_[A-Z]+|LANG)=' | sort; } >"$record.tmp"
mv "$record.tmp" "$record"
EOS
chmod +x "$prefix/bin/lumetra"
mkdir -p "$prefix/fotos con espacio"
waitRecord() {
    for _ in $(seq 1 100); do [ -f "$record" ] && return 0; sleep 0.05; done
    fail "the launcher did not start the program"
}

env -u LC_TIME -u LANG LC_ALL=es_ES.UTF-8 "$prefix/bin/lumetra-abrir" "$prefix/fotos con espacio"
waitRecord
grep -qx "arg=___$prefix/fotos con espacio" "$record" || fail "root argument: $(cat "$record")"
grep -q '^LC_ALL=' "$record" && fail "LC_ALL must be handed to the categories"
grep -qx 'LC_TIME=en_GB.UTF-8' "$record" || fail "LC_TIME not set: $(cat "$record")"
grep -qx 'LC_NUMERIC=es_ES.UTF-8' "$record" || fail "LC_NUMERIC lost: $(cat "$record")"
grep -qx 'LC_MESSAGES=es_ES.UTF-8' "$record" || fail "LC_MESSAGES lost: $(cat "$record")"
rm -f "$record"

# A user whose pattern passes gets nothing changed; a file opens the tree it lies in (the nearest
# folder above with a catalogue) with that file current.
mkdir -p "$prefix/fotos con espacio/2009"
touch "$prefix/fotos con espacio/2009/IMG_0001.JPG"
"$prefix/bin/lumetra-cli" escanear "$prefix/fotos con espacio" "$prefix/fotos con espacio/Lumetra.dat"
env -u LC_ALL -u LC_TIME LANG=en_GB.UTF-8 "$prefix/bin/lumetra-abrir" "$prefix/fotos con espacio/2009/IMG_0001.JPG"
waitRecord
grep -qx "arg=___$prefix/fotos con espacio/" "$record" || fail "root of a file: $(cat "$record")"
[ "$(grep -c '^LC_' "$record" || true)" = 0 ] || fail "environment changed: $(cat "$record")"
tr -d '\r' <"$prefix/fotos con espacio/Lumetra.ini" | grep -qxF "SELEC=$prefix/fotos con espacio/2009/IMG_0001.JPG" \
    || fail "the file is not current: $(cat "$prefix/fotos con espacio/Lumetra.ini")"
echo "installed tree checked"
