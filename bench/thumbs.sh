#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Thumbnail figures against the reference tools, in one run:
#   photos with EXIF thumbnails, cold cache      vs vipsthumbnail --size 133
#   photos without EXIF, cold cache, one thread  vs VIPS_CONCURRENCY=1 vipsthumbnail --size 133 (same core)
#   the same, all cores                          vs our own one-thread figure
#   photos, warm cache                           vs vipsthumbnail --size 133
#   videos, cold cache, one thread               vs ffmpegthumbnailer -s 133 (same core)
# Usage: thumbs.sh DATA BUILD   (DATA holds photos/ and videos/ made by the benchmark data generator;
# BUILD is the build folder with bench/bench_thumbs and src/tools/lumetra-cli)
set -euo pipefail
DATA=${1:?usage: thumbs.sh DATA BUILD}; BUILD=${2:?usage: thumbs.sh DATA BUILD}
CORE=${CORE:-3}
W=$(mktemp -d); trap 'rm -rf "$W"' EXIT
mkdir -p "$W/fotos" "$W/desnudas" "$W/videos" "$W/out" "$W/cache"

# 24 photos of 12 MP (4000 x 3000) that carry an IFD1 thumbnail; bare copies without any EXIF.
n=0
for f in "$DATA"/photos/*.JPG; do
  [ "$(exiftool -q -p '$ImageWidth$ImageHeight' "$f")" = 40003000 ] || continue
  exiftool -q -p '$ThumbnailLength' "$f" >/dev/null 2>&1 || continue
  ln -s "$f" "$W/fotos/"; n=$((n + 1)); [ $n = 24 ] && break
done
for f in "$W"/fotos/*; do exiftool -q -all= -o "$W/desnudas/$(basename "$f")" "$f"; done
# 24 videos: the 20 clips and copies of the first four under new names (no cache hits).
i=0
for f in "$DATA"/videos/*; do cp "$f" "$W/videos/"; done
for f in $(ls "$DATA"/videos | head -4); do i=$((i + 1)); cp "$DATA/videos/$f" "$W/videos/copia${i}_$f"; done

FOTOS=$(ls -d "$W"/fotos/*); DESNUDAS=$(ls -d "$W"/desnudas/*)
hyperfine -N --warmup 1 --runs 5 --export-json "$W/ref.json" \
  -n vips "vipsthumbnail --size 133 -o $W/out/%s.jpg $(echo $FOTOS)" \
  -n vips1 "taskset -c $CORE env VIPS_CONCURRENCY=1 vipsthumbnail --size 133 -o $W/out/%s.jpg $(echo $DESNUDAS)" \
  -n ffmpegthumbnailer "taskset -c $CORE bash -c 'for f in $W/videos/*; do ffmpegthumbnailer -s 133 -i \"\$f\" -o $W/out/v.png; done'" \
  -n cli "bash -c 'rm -rf $W/cache/*; XDG_CACHE_HOME=$W/cache $BUILD/src/tools/lumetra-cli miniaturas $(echo $DESNUDAS) >/dev/null'"

run() {  # $1 = filter, $2 = taskset prefix or empty
  LUMETRA_BENCH_FOTOS=$W/fotos LUMETRA_BENCH_DESNUDAS=$W/desnudas LUMETRA_BENCH_VIDEOS=$W/videos \
    $2 "$BUILD/bench/bench_thumbs" --benchmark_filter="$1" --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true --benchmark_format=json 2>/dev/null
}
run 'Paralelo|BM_FotosCaliente|BM_FotosExifCaliente|BM_FotosExifFria' "" > "$W/ours.json"
run 'BM_FotosSinExifFriaUnHilo|BM_VideosFriaUnHilo' "taskset -c $CORE" > "$W/ours1.json"

python3 - "$W" <<'PY'
import json, os, sys
w = sys.argv[1]
ref = {r["command"]: r["median"] / 24 for r in json.load(open(f"{w}/ref.json"))["results"]}
ours = {}
for f in ("ours.json", "ours1.json"):
    for b in json.load(open(f"{w}/{f}"))["benchmarks"]:
        if b.get("aggregate_name") == "median":
            ours[b["run_name"].split("/")[0]] = b["real_time"] / 1000 / 24   # ms -> s a file
cores = os.cpu_count()
def line(what, a, b, need):
    print(f"{what:58s} {a*1e3:8.2f} ms  vs {b*1e3:8.2f} ms  ratio {b/a:6.1f}x  (need {need})")
line("EXIF photos, cold cache, with pixmaps vs vipsthumbnail", ours["BM_FotosExifFria"], ref["vips"], ">= 30x")
line("  the same, page made in parallel as the grid does", ours["BM_FotosExifFriaParalelo"], ref["vips"], ">= 30x")
line("bare photos, cold, 1 thread vs VIPS_CONCURRENCY=1", ours["BM_FotosSinExifFriaUnHilo"], ref["vips1"], ">= 1x")
line(f"bare photos, cold, all cores vs our 1 thread ({cores} cores)", ours["BM_FotosSinExifFriaParalelo"],
     ours["BM_FotosSinExifFriaUnHilo"], f">= {0.5 * min(cores, 8)}x")
line("bare photos, warm cache, with pixmaps vs vipsthumbnail", ours["BM_FotosCaliente"], ref["vips"], ">= 50x")
line("  the same, page made in parallel as the grid does", ours["BM_FotosCalienteParalelo"], ref["vips"], ">= 50x")
line("EXIF photos, warm, with pixmaps vs vipsthumbnail", ours["BM_FotosExifCaliente"], ref["vips"], "-")
line("videos, cold, 1 thread vs ffmpegthumbnailer", ours["BM_VideosFriaUnHilo"], ref["ffmpegthumbnailer"], ">= 3x")
line("  videos made in parallel, for information", ours["BM_VideosFriaParalelo"], ref["ffmpegthumbnailer"], "-")
line("lumetra-cli miniaturas (whole command) vs vipsthumbnail", ref["cli"], ref["vips"], "-")
PY
