#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every source names the headers of other folders by their folder ("catalogue/CatalogueModel.h"), so
# which layer may see which is plain from the include lines. The compilers see the whole src folder;
# this check is what keeps a lower layer from reaching a higher one, and it fails on the first line
# that does.
set -euo pipefail
src="$1/src"
declare -A may=(
    [base]="base"
    [exif]="base exif"
    [dates]="base exif dates"
    [platform]="platform"
    [catalogue]="base exif dates catalogue"
    [imaging]="base exif dates catalogue platform imaging"
    [viewer]="base exif dates catalogue platform imaging viewer"
    [commands]="base exif dates catalogue platform imaging viewer commands"
    [app]="base exif dates catalogue platform imaging viewer commands app"
    [tools]="base exif dates catalogue imaging tools"
    [launcher]="base catalogue platform launcher"
)
# Headers of a folder a layer may otherwise include: the commands are given the viewer's parts by
# the program's wiring (app), and never see the main window whole.
declare -A never=(
    [commands]="viewer/frmMain.h"
)
bad=0
for dir in "$src"/*/; do
    layer=$(basename "$dir")
    allowed=${may[$layer]:-}
    if [ -z "$allowed" ]; then
        echo "layers: src/$layer is in no layer of this check" >&2
        bad=1
        continue
    fi
    while IFS= read -r hit; do
        file=${hit%%:*}
        rest=${hit#*:}
        line=${rest%%:*}
        target=$(sed -E 's/.*#[[:space:]]*include[[:space:]]*"([^"]*)".*/\1/' <<<"$rest")
        case "$target" in
        */*) ;;
        *)
            echo "layers: ${file#"$1"/}:$line: \"$target\" does not name its folder" >&2
            bad=1
            continue
            ;;
        esac
        folder=${target%%/*}
        if [[ " $allowed " != *" $folder "* || " ${never[$layer]:-} " == *" $target "* ]]; then
            echo "layers: ${file#"$1"/}:$line: $layer may not include $target" >&2
            bad=1
        fi
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' -r "$dir" --include='*.h' --include='*.cpp' --include='*.c' || true)
done
exit $bad
