#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package (dpkg-buildpackage -b, as a packager would) in a scratch copy of the
# tracked sources, since dpkg-buildpackage writes its results beside the source folder; puts
# lumetra_*.deb with its .changes and .buildinfo into build-deb/ (or the folder given), and fails on
# any lintian error or warning or if the packaged lumetra-cli does not run. The tests are not built:
# CI runs the suite before this (nocheck).
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build-deb}
version=$(dpkg-parsechangelog -S Version)
work=$(mktemp -d "${TMPDIR:-/tmp}/lumetra-deb-XXXXXX")
trap 'rm -rf "$work"' EXIT
src="$work/lumetra-$version"
mkdir "$src"
git ls-files -z --cached | tar --null -T - -cf - | tar -xf - -C "$src"
(
    cd "$src"
    DEB_BUILD_OPTIONS="nocheck parallel=${LUMETRA_JOBS:-$(nproc)} ${DEB_BUILD_OPTIONS:-}" \
        dpkg-buildpackage -us -uc -b -Pnocheck
)
rm -rf "$out"
mkdir -p "$out"
cp "$work"/*.deb "$work"/*.changes "$work"/*.buildinfo "$out"/
lintian --fail-on error,warning "$out"/*.changes

# The packaged lumetra-cli runs from the package's own tree and finds its catalogue module there
# (Lumetra.dat's lines end in CR LF).
dpkg-deb -x "$out/lumetra_${version}_$(dpkg --print-architecture).deb" "$work/root"
mkdir -p "$work/fotos/2009"
: >"$work/fotos/2009/IMG_0001.JPG"
"$work/root/usr/bin/lumetra-cli" escanear "$work/fotos" "$work/catalogo"
grep -qxF "$work/fotos/2009/IMG_0001.JPG"$'\r' "$work/catalogo" || { echo "package: escanear failed" >&2; exit 1; }
"$work/root/usr/bin/lumetra-cli" --version >/dev/null || { echo "package: lumetra-cli --version failed" >&2; exit 1; }
[ -n "$(find "$work/root/usr/lib" -name lumetra-heif.so)" ] || { echo "package: the HEIF module is missing" >&2; exit 1; }
echo "package: $(cd "$out" && ls ./*.deb)"
