#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds, writes the demo tree and starts Lumetra on it.
# Lumetra requires a day/month/four-digit-year short date; this run sets LC_TIME=en_GB.UTF-8 for itself.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
DEMO="${1:-$PWD/demo-tree}"
[ -d "$DEMO" ] || build/demo/lumetra-demo "$DEMO"
# Through env, so this shell does not try to switch its own locale to one that may not be generated;
# LC_ALL would override LC_TIME, so it is left out for this run.
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec env -u LC_ALL LC_TIME=en_GB.UTF-8 xvfb-run -a build/src/app/lumetra "___$DEMO"
fi
exec env -u LC_ALL LC_TIME=en_GB.UTF-8 build/src/app/lumetra "___$DEMO"
