#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The date analysis of videos against that of photos, and against exiftool, in one run:
#   lumetra-cli fechas over 300 MP4/MOV  vs  lumetra-cli fechas over 300 JPG  vs  exiftool -fast2
#   -CreateDate over the same videos.
# Usage: bench/video_dates.sh BUILD_DIR [WORK_DIR] [CPU]
# Makes the files in WORK_DIR (a new temporary folder by default) with ffmpeg and exiftool: 150 MP4
# and 150 MOV of two seconds (the movie box after the media data, as a camera writes it, so that
# the reader has to find it) and 300 camera photos with their EXIF dates. Every command runs pinned
# to CPU (default 2) with a warm page cache; read the ratios from the summary.
set -eu
. "$(dirname "$0")/common.sh"
bench_start 1 "BUILD_DIR [WORK_DIR] [CPU]" "hyperfine ffmpeg exiftool taskset" "$@"
WORK="${2:-$(mktemp -d)}"
CPU="${3:-2}"
mkdir -p "$WORK/videos" "$WORK/fotos"

if [ ! -f "$WORK/videos/v150.mov" ]; then
    ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=640x480:rate=30:duration=2 -pix_fmt yuv420p \
        -metadata creation_time=2009-07-15T18:30:00Z "$WORK/base.mp4"
    ffmpeg -nostdin -v error -y -i "$WORK/base.mp4" -c copy -metadata creation_time=2009-07-15T18:30:00Z \
        "$WORK/base.mov"
    ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=1600x1200:duration=1 -frames:v 1 "$WORK/base.jpg"
    exiftool -q -overwrite_original -DateTimeOriginal='2009:07:15 18:30:00' -ModifyDate='2009:07:15 18:30:00' \
        -Make=Camera -Model=Model "$WORK/base.jpg"
    i=1
    while [ $i -le 150 ]; do
        cp "$WORK/base.mp4" "$WORK/videos/v$i.mp4"
        cp "$WORK/base.mov" "$WORK/videos/v$i.mov"
        cp "$WORK/base.jpg" "$WORK/fotos/f$i.jpg"
        cp "$WORK/base.jpg" "$WORK/fotos/g$i.jpg"
        i=$((i + 1))
    done
fi

# The file lists are expanded once, by the shell hyperfine starts, the same way for every command.
hyperfine -N --warmup 3 --min-runs 15 \
    -n "lumetra-cli fechas, 300 JPG" "taskset -c $CPU sh -c '\"$CLI\" fechas \"$WORK\"/fotos/*.jpg >/dev/null'" \
    -n "lumetra-cli fechas, 300 MP4/MOV" \
    "taskset -c $CPU sh -c '\"$CLI\" fechas \"$WORK\"/videos/*.mp4 \"$WORK\"/videos/*.mov >/dev/null'" \
    -n "exiftool -fast2 -CreateDate, 300 MP4/MOV" \
    "taskset -c $CPU sh -c 'exiftool -fast2 -CreateDate \"$WORK\"/videos/*.mp4 \"$WORK\"/videos/*.mov >/dev/null'"
