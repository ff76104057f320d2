#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Start to the first row of two builds of the program side by side, against the floor reader of a
# catalogue, warm and cold cache; and the libraries each start loads.
# usage: bench/startup_compare.sh OLD_BUILD NEW_BUILD TREE READCAT_CPP [CPU]
#   OLD_BUILD, NEW_BUILD: build folders (each holds src/app/lumetra; NEW_BUILD also lumetra-cli)
#   TREE: the folder tree whose catalogue is read (made once with "lumetra-cli escanear")
# Also timed: a bare Qt window alone, and followed by the floor reader. A program that reads the
# catalogue while Qt starts pays at least the slower of the bare window and the floor reader; the
# target is 1.25 x that. CPU may be a list ("2-5"): the read and Qt's start overlap only on two or
# more cores. Cold runs drop the page cache before every run (needs root). The program's start ends
# when it prints its figure line, its first row painted; its whole run, exit included, is given too.
set -eu
OLD=$1/src/app/lumetra NEW=$2/src/app/lumetra CLI=$2/src/tools/lumetra-cli TREE=$3 FLOOR_SRC=$4 CPU=${5:-2}
for tool in taskset g++ python3 pkg-config; do
    command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir "$WORK/raiz"
"$CLI" escanear "$TREE" "$WORK/raiz/Lumetra.dat"
g++ -O2 -std=c++17 -o "$WORK/readcat" "$FLOOR_SRC"
cat > "$WORK/bare.cpp" <<'CPP'
#include <QApplication>
#include <QLabel>
#include <QTimer>
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLabel label("Lumetra");
    label.show();
    QTimer::singleShot(0, &app, &QApplication::quit);
    return app.exec();
}
CPP
g++ -O2 -fPIC -o "$WORK/bare" "$WORK/bare.cpp" $(pkg-config --cflags --libs Qt6Widgets)
export LC_ALL=en_GB.UTF-8 QT_QPA_PLATFORM=offscreen LUMETRA_MEDIR_INICIO=1

# What each start links, and its own figure line (time to the first row, peak memory).
for app in "$OLD" "$NEW"; do
    taskset -c "$CPU" "$app" "___$WORK/raiz/" 2> /dev/null | grep inicio_ms || true
    n=$(LD_TRACE_LOADED_OBJECTS=1 "$app" | grep -c '=>' || true)
    v=$(LD_TRACE_LOADED_OBJECTS=1 "$app" | grep -c 'libav\|libsw' || true)
    echo "  $app: $n libraries linked, $v of them FFmpeg's"
done

# Both phases take the commands in turn, round after round (the order reversed every other round), so
# that a change in the machine's speed during the run falls on every command alike; hyperfine would
# run each command's runs one after another. The first three warm rounds fill the caches.
python3 - "$CPU" "$WORK" "$OLD" "$NEW" "${RUNS:-20}" "${COLD_RUNS:-12}" "$(id -u)" <<'PY'
import statistics, subprocess, sys, time
cpu, work, old, new = sys.argv[1:5]
runs, cold_runs, root = int(sys.argv[5]), int(sys.argv[6]), sys.argv[7] == "0"
pin = ["taskset", "-c", cpu]
cat = work + "/raiz/Lumetra.dat"
cmds = {
    "readcat": pin + [work + "/readcat", "mem", cat],
    "bare": pin + [work + "/bare"],
    "bare-qt": pin + ["sh", "-c", f"{work}/bare; {work}/readcat mem {cat}"],
    "old": pin + [old, f"___{work}/raiz/"],
    "new": pin + [new, f"___{work}/raiz/"],
}
firsts, exits = ("old", "new"), " to exit"
phases = [("warm", runs + 3)] + ([("cold", cold_runs)] if root else [])
for phase, n in phases:
    t = {k: [] for k in cmds}
    t.update({k + exits: [] for k in firsts})
    for i in range(n):
        for k in (list(cmds) if i % 2 == 0 else list(reversed(cmds))):
            if phase == "cold":
                subprocess.run(["sh", "-c", "sync; echo 3 > /proc/sys/vm/drop_caches"], check=True)
            s = time.perf_counter()
            p = subprocess.Popen(cmds[k], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
            # The program says "inicio_ms" once its first row is painted: that is the start. What it
            # does after (freeing the list, ending its threads) is timed apart, as "... to exit".
            if k in firsts:
                # A start that fails prints no line: its time would be its exit's, not a first row.
                if not p.stdout.readline().startswith(b"inicio_ms"):
                    sys.exit(f"{k}: no first row ({' '.join(cmds[k])})")
                t[k].append(time.perf_counter() - s)
            p.communicate()
            t[k + exits if k in firsts else k].append(time.perf_counter() - s)
    if phase == "warm":
        t = {k: v[3:] for k, v in t.items()}
    m = {k: statistics.median(v) for k, v in t.items()}
    floor = max(m["bare"], m["readcat"])
    print(f"{phase} cache (target new <= 1.25 x the slower of bare and readcat, {floor * 1000:.1f} ms)")
    for k, v in t.items():
        print(f"  {k:15s} median {m[k] * 1000:7.1f} ms  min {min(v) * 1000:7.1f}  max {max(v) * 1000:7.1f}"
              f"  / readcat {m[k] / m['readcat']:.2f}  / slower {m[k] / floor:.2f}")
PY
