#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# lumetra-cli filtrar --texto against its C reference (filtrar_ref.c: the same read, test, lookup,
# sort and print), at 200,000 and 1,000,000 rows, warm cache, two builds of lumetra-cli; the runs
# of the three commands alternate, so that all see the same load of the machine.
# usage: bench/filtrar_texto.sh BUILD_BEFORE BUILD_AFTER TREE [CORE] [REPS]
#   TREE  the benchmark data's tree; the 1,000,000-row catalogue lists it five times, through five
#         links to it in a temporary root
# Prints the median of each command and the ratios to the reference.
set -eu
BEFORE=$1 AFTER=$2 TREE=$(cd "$3" && pwd) CORE=${4:-2} REPS=${5:-11}
HERE=$(cd "$(dirname "$0")" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cc -O2 -o "$WORK/ref" "$HERE/filtrar_ref.c"
export TZ="${TZ:-Europe/Madrid}"
TEXTO=${TEXTO:-20}

mkdir "$WORK/r200k" "$WORK/r1m"
"$AFTER/src/tools/lumetra-cli" escanear "$TREE" "$WORK/r200k/Lumetra.dat"
for i in 0 1 2 3 4; do
    ln -s "$TREE" "$WORK/r1m/t$i"
    sed "s|^$TREE/|$WORK/r1m/t$i/|" "$WORK/r200k/Lumetra.dat" >> "$WORK/r1m/Lumetra.dat"
done
for r in r200k r1m; do
    echo "$r: $(($(wc -l < "$WORK/$r/Lumetra.dat") / 3)) records"
    "$WORK/ref" "$WORK/$r/Lumetra.dat" "$TEXTO" or > "$WORK/$r.ref" || true
    "$AFTER/src/tools/lumetra-cli" filtrar "$WORK/$r" --texto "$TEXTO" --modo or > "$WORK/$r.after" || true
    cmp -s "$WORK/$r.ref" "$WORK/$r.after" || echo "$r: the reference and lumetra-cli keep different rows" >&2
    echo "$r: $(($(wc -l < "$WORK/$r.after") / 3)) rows kept"
done

python3 - "$WORK" "$CORE" "$REPS" "$TEXTO" "$BEFORE/src/tools/lumetra-cli" "$AFTER/src/tools/lumetra-cli" <<'PY'
import statistics, subprocess, sys, time
work, core, reps, texto, before, after = sys.argv[1:]
for r in ("r200k", "r1m"):
    cmds = {
        "reference": [f"{work}/ref", f"{work}/{r}/Lumetra.dat", texto, "or"],
        "before": [before, "filtrar", f"{work}/{r}", "--texto", texto, "--modo", "or"],
        "after": [after, "filtrar", f"{work}/{r}", "--texto", texto, "--modo", "or"],
    }
    times = {k: [] for k in cmds}
    for i in range(int(reps) + 1):
        for k, c in cmds.items():
            with open(f"{work}/{r}.out", "wb") as out:
                t = time.perf_counter()
                subprocess.run(["taskset", "-c", core] + c, stdout=out)
                if i:  # the first round warms up
                    times[k].append(time.perf_counter() - t)
    m = {k: statistics.median(v) * 1000 for k, v in times.items()}
    print(f"{r}: reference {m['reference']:.1f} ms, before {m['before']:.1f} ms, after {m['after']:.1f} ms; "
          f"before/ref {m['before'] / m['reference']:.2f}, after/ref {m['after'] / m['reference']:.2f} (target <= 1.3)")
PY
