#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages Lumetra needs to build, test and run, when some are missing, and those
# that build its Debian package and check it (scripts/package.sh).
set -euo pipefail
PKGS=(cmake ninja-build g++ pkg-config make
      qt6-base-dev libgl-dev zlib1g-dev qt6-qpa-plugins
      libavformat-dev libavcodec-dev libswscale-dev libavutil-dev ffmpeg
      libheif-dev libheif-examples qt6-image-formats-plugins
      googletest libgtest-dev libbenchmark-dev
      clang-14 libclang-rt-14-dev clang-format-14
      libvips-tools exiv2 desktop-file-utils appstream
      xvfb xauth
      qt6-translations-l10n
      debhelper dpkg-dev lintian)
missing=()
for p in "${PKGS[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
