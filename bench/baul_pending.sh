#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# "Añadir" (lumetra-cli baul) while another program has 1 GB of unwritten data on the same file
# system, against cp -p followed by sync of the copied files (each copy durable, nothing else
# waited for): one photo, then the 300 photos of the benchmark data. Two builds of lumetra-cli and the
# reference take turns in every round, so that all see the same load of the machine.
# usage: bench/baul_pending.sh BUILD_BEFORE BUILD_AFTER PHOTOS [REPS] [WORK_DIR]
#   WORK_DIR  where the other program's data and the copies go (default: under $TMPDIR or /tmp)
# Prints the median of each command and the ratios to the reference.
set -eu
BEFORE=$1 AFTER=$2 PHOTOS=$(cd "$3" && pwd) REPS=${4:-5}
WORK=$(mktemp -d "${5:-${TMPDIR:-/tmp}}/lumetra-bench-pending-XXXXXX")
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/tmp"
cat "$PHOTOS"/*.JPG > /dev/null

python3 - "$WORK" "$PHOTOS" "$REPS" "$BEFORE/src/tools/lumetra-cli" "$AFTER/src/tools/lumetra-cli" <<'PY'
import glob, os, shutil, statistics, subprocess, sys, time
work, photos, reps, before, after = sys.argv[1:]
files = sorted(glob.glob(f"{photos}/*.JPG"))
env = dict(os.environ, TMPDIR=f"{work}/tmp")
dest = f"{work}/cp"

def pending():
    # Another program's writes, left unwritten: 1 GB in the page cache, dirty.
    subprocess.run(["dd", "if=/dev/zero", f"of={work}/pending", "bs=1M", "count=1024", "status=none"], check=True)

def clean(cli):
    subprocess.run([cli, "baul", "--vaciar"], env=env, stdout=subprocess.DEVNULL)
    shutil.rmtree(dest, ignore_errors=True)
    os.mkdir(dest)
    if os.path.exists(f"{work}/pending"):
        os.remove(f"{work}/pending")
    subprocess.run(["sync"])

for case, chosen in (("one photo", files[:1]), (f"{len(files)} photos", files)):
    copies = [f"{dest}/{os.path.basename(f)}" for f in chosen]
    cmds = {
        "cp -p + sync FILE": ["sh", "-c", 'cp -p "$@" ' + dest + '/ && sync ' + " ".join(copies), "sh"] + chosen,
        "before": [before, "baul"] + chosen,
        "after": [after, "baul"] + chosen,
    }
    times = {k: [] for k in cmds}
    for i in range(int(reps) + 1):
        for k, c in cmds.items():
            clean(after)
            pending()
            t = time.perf_counter()
            r = subprocess.run(c, env=env, stdout=subprocess.DEVNULL)
            dt = time.perf_counter() - t
            if r.returncode != 0:
                sys.exit(f"{k}: exit status {r.returncode}")
            if i:  # the first round warms up
                times[k].append(dt)
    clean(after)
    m = {k: statistics.median(v) * 1000 for k, v in times.items()}
    ref = m["cp -p + sync FILE"]
    print(f"{case}: cp -p + sync FILE {ref:.1f} ms, before {m['before']:.1f} ms, after {m['after']:.1f} ms; "
          f"before/cp {m['before'] / ref:.2f}, after/cp {m['after'] / ref:.2f}")
PY
