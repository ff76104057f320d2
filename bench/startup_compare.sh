#!/bin/sh
# Start to the first row of two builds of the program side by side, against the floor reader of a
# catalogue, warm and cold cache, in one hyperfine run each; and the libraries each start loads.
# usage: bench/startup_compare.sh OLD_BUILD NEW_BUILD TREE READCAT_CPP [CPU]
#   OLD_BUILD, NEW_BUILD: build folders (each holds src/app/lumetra; NEW_BUILD also lumetra-cli)
#   TREE: the folder tree whose catalogue is read (made once with "lumetra-cli escanear")
# Also timed: a bare Qt window followed by the floor reader, what any Qt program that reads the
# catalogue pays at least. Cold runs drop the page cache before every run (needs root) and take the
# commands in turn, round after round (the order reversed every other round), so that a change in
# the disk's speed during the run falls on every command alike; hyperfine would run each command's
# cold runs one after another.
set -eu
OLD=$1/src/app/lumetra NEW=$2/src/app/lumetra CLI=$2/src/tools/lumetra-cli TREE=$3 FLOOR_SRC=$4 CPU=${5:-2}
for tool in hyperfine taskset g++ python3; do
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

report() {
    python3 - "$1" "$2" <<'PY'
import json, statistics, sys
r = {b["command"]: b["times"] for b in json.load(open(sys.argv[1]))["results"]}
print(sys.argv[2])
m = {k: statistics.median(v) for k, v in r.items()}
for k, v in r.items():
    print(f"  {k:8s} median {m[k] * 1000:7.1f} ms  min {min(v) * 1000:7.1f}  max {max(v) * 1000:7.1f}"
          f"  / readcat {m[k] / m['readcat']:.2f}")
PY
}
hyperfine -N -w 3 -r "${RUNS:-15}" --export-json "$WORK/warm.json" \
    -n readcat "taskset -c $CPU $WORK/readcat mem $WORK/raiz/Lumetra.dat" \
    -n bare-qt "taskset -c $CPU sh -c '$WORK/bare; $WORK/readcat mem $WORK/raiz/Lumetra.dat'" \
    -n old "taskset -c $CPU $OLD ___$WORK/raiz/" -n new "taskset -c $CPU $NEW ___$WORK/raiz/" > /dev/null
report "$WORK/warm.json" "warm cache (target new <= 2 x readcat)"
if [ "$(id -u)" = 0 ]; then
    python3 - "$CPU" "$WORK" "$OLD" "$NEW" "${COLD_RUNS:-12}" <<'PY'
import statistics, subprocess, sys, time
cpu, work, old, new, runs = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5])
pin = ["taskset", "-c", cpu]
cat = work + "/raiz/Lumetra.dat"
cmds = {
    "readcat": pin + [work + "/readcat", "mem", cat],
    "bare-qt": pin + ["sh", "-c", f"{work}/bare; {work}/readcat mem {cat}"],
    "old": pin + [old, f"___{work}/raiz/"],
    "new": pin + [new, f"___{work}/raiz/"],
}
t = {k: [] for k in cmds}
for i in range(runs):
    for k in (list(cmds) if i % 2 == 0 else list(reversed(cmds))):
        subprocess.run(["sh", "-c", "sync; echo 3 > /proc/sys/vm/drop_caches"], check=True)
        s = time.perf_counter()
        subprocess.run(cmds[k], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        t[k].append(time.perf_counter() - s)
m = {k: statistics.median(v) for k, v in t.items()}
print("cold cache, interleaved (target new <= 3 x readcat)")
for k, v in t.items():
    print(f"  {k:8s} median {m[k] * 1000:7.1f} ms  min {min(v) * 1000:7.1f}  max {max(v) * 1000:7.1f}"
          f"  / readcat {m[k] / m['readcat']:.2f}")
PY
fi
