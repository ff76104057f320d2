#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Key to screen in the real window under Xvfb (bench_stepping), two builds side by side: the runs of
# the two alternate, scenario by scenario, so that both see the same load of the machine.
#   1. the full view fitted ("Ajustar"), F12 then F11 over 24 MP photos at a reading pace (a key every
#      300 ms), and F12 at 100 % (the zoom the program starts with);
#   2. F12 fitted at the key-repeat pace (a key every 30 ms): every photo passed shown, the last sharp;
#   3. thumbnail pages, F12 by page (300 ms);
#   4. End/Home against Shift+F12/Shift+F11 on the thumbnail page of a long list.
#   5. with NOTHUMB24, the same 24 MP photos without their EXIF thumbnails, fitted at both paces and at
#      100 % at the key-repeat pace: what stands in for a photo not decoded yet is then a 1/8 decode.
# usage: bench/stepping.sh BUILD_BEFORE BUILD_AFTER PHOTOS24 PHOTOS TREE [REPS [NOTHUMB24]]
#   PHOTOS24  a root holding only the 24 MP photos of the benchmark data (50 of them)
#   PHOTOS    the benchmark data's photos (300); TREE its tree (200,000 files)
#   NOTHUMB24 a root of copies of PHOTOS24 with the thumbnails taken out (exiv2 -dt)
# SCENARIOS (environment) names the scenarios to run, separated by spaces (default: all).
# Each root gets its Lumetra.dat from the AFTER build's lumetra-cli. Prints one line per run (the
# summary of bench_stepping) and the medians over the runs of each build and scenario.
set -eu
BEFORE=$1 AFTER=$2 P24=$3 PHOTOS=$4 TREE=$5 REPS=${6:-3} NOTHUMB=${7:-}
CLI=$AFTER/src/tools/lumetra-cli
export LC_TIME=en_GB.UTF-8
for root in "$P24" "$PHOTOS" "$TREE" $NOTHUMB; do
    [ -f "$root/Lumetra.dat" ] || "$CLI" escanear "$root" "$root/Lumetra.dat"
done
"$CLI" miniaturas --tamano 133 "$PHOTOS" > /dev/null 2>&1 || true
OUT=$(mktemp)
trap 'rm -f "$OUT"' EXIT
n24=$(($(wc -l < "$P24/Lumetra.dat") / 3 - 1))

run() { # build label args...
    b=$1 label=$2
    shift 2
    case " ${SCENARIOS:-$label} " in *" $label "*) ;; *) return 0 ;; esac
    line=$(xvfb-run -a -s "-screen 0 1600x1000x24" "$b/bench/bench_stepping" "$@" 2> /dev/null | grep '^summary')
    echo "$label $b $line" | tee -a "$OUT"
}

r=1
while [ "$r" -le "$REPS" ]; do
    for b in "$BEFORE" "$AFTER"; do
        run "$b" fit-f12-300 "$P24" vista f12 300 "$n24" 0 0
        run "$b" fit-f11-300 "$P24" vista f11 300 "$n24" "$n24" 0
        run "$b" fit-f12-30 "$P24" vista f12 30 "$n24" 0 0
        run "$b" 100%-f12-300 "$P24" vista f12 300 "$n24" 0 100
        run "$b" pages-f12-300 "$PHOTOS" miniaturas f12 300 6 0
        run "$b" end-home "$TREE" miniaturas end-home 300 30 0
        run "$b" shiftf12-f11 "$TREE" miniaturas shiftf12-shiftf11 300 30 0
        if [ -n "$NOTHUMB" ]; then
            run "$b" nothumb-f12-300 "$NOTHUMB" vista f12 300 "$n24" 0 0
            run "$b" nothumb-f12-30 "$NOTHUMB" vista f12 30 "$n24" 0 0
            run "$b" nothumb-100%-30 "$NOTHUMB" vista f12 30 "$n24" 0 100
        fi
    done
    r=$((r + 1))
done

python3 - "$OUT" <<'PY'
import collections, statistics, sys
runs = collections.defaultdict(list)
for line in open(sys.argv[1]):
    w = line.split()
    label, build = w[0], w[1]
    f = dict(zip(w[3::2], w[4::2]))
    runs[(label, build)].append(f)
print(f"{'scenario':14s} {'build':24s} {'shown med':>9s} {'p95':>6s} {'sharp med':>9s} {'p95':>6s} "
      f"{'unseen':>6s} {'blank':>5s} {'lost':>4s} {'last sharp':>10s} {'stand-in':>8s} {'VmHWM kB':>9s}")
for (label, build), fs in runs.items():
    m = lambda k: statistics.median(float(f[k]) for f in fs)
    print(f"{label:14s} {build:24s} {m('shown_median'):9.1f} {m('shown_p95'):6.1f} {m('sharp_median'):9.1f} "
          f"{m('sharp_p95'):6.1f} {m('never_shown'):6.0f} {m('blank_paints'):5.0f} "
          f"{sum(f['lost'] == 'yes' for f in fs):4d} {m('last_sharp'):10.1f} "
          f"{m('standin_first') if 'standin_first' in fs[0] else -1:8.0f} {m('VmHWM:'):9.0f}")
PY
