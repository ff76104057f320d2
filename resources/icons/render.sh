#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the icon sizes the desktop and the About window use from lumetra.svg (libvips, which
# draws SVG through librsvg). The PNGs are committed; run this again after changing the SVG.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 22 24 32 48 64 128 256; do
    vips thumbnail lumetra.svg "lumetra-$size.png" "$size" --height "$size"
done
