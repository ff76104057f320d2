# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the comparison scripts: the checks each makes before it times anything.

# bench_start MIN USAGE TOOLS "$@": stops with the usage line when fewer than MIN arguments were
# given, or when one of TOOLS (a list separated by blanks) is not installed; sets CLI to the
# lumetra-cli of the build folder that the first argument names, and stops when it is not built.
bench_start() {
    _bench_min=$1
    _bench_usage=$2
    _bench_tools=$3
    shift 3
    if [ $# -lt "$_bench_min" ]; then
        echo "usage: $0 $_bench_usage" >&2
        exit 2
    fi
    for tool in $_bench_tools; do
        command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
    done
    CLI="$1/src/tools/lumetra-cli"
    [ -x "$CLI" ] || { echo "$CLI is not built" >&2; exit 1; }
}
