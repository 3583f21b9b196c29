#!/usr/bin/env bash
# Where one call's instructions go on the target, by function: runs the call
# driver under qemu-mips with the plugin's profile and names the library's
# and the baselines' blocks with nm.
#
#   bash bench/target/profile.sh NAME [BUILD]     (BUILD: build/mips)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
name=${1:?usage: profile.sh NAME [BUILD]}
build=${2:-$root/build/mips}
plugin=$root/.deps/qemu-plugin/libinsn_count.so
calls=20
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
LD_BIND_NOW=1 qemu-mips -L /usr/mips-linux-gnu -cpu 24Kf \
  -plugin "$plugin,out=$tmp/out.txt,profile=$tmp/profile.txt" \
  "$build/bench/target/dslrm_bench_calls" "$name" "$calls" --holds >/dev/null
cat "$tmp/out.txt"
# Blocks to functions: the last symbol at or below each block's offset.
python3 - "$tmp/profile.txt" "$calls" \
  library="$build/src/libdslremotemgmt.so" \
  baselines="$build/bench/target/libdslbench_baselines.so" <<'PY'
import bisect, subprocess, sys
profile, calls = sys.argv[1], int(sys.argv[2])
symbols = {}
for arg in sys.argv[3:]:
    obj, path = arg.split("=", 1)
    nm = subprocess.run(["mips-linux-gnu-nm", "-n", "-C", "--defined-only", path],
                        capture_output=True, text=True, check=True).stdout
    rows = [(int(l[:8], 16), l[11:]) for l in nm.splitlines() if l[9:10] in "tTwW"]
    symbols[obj] = ([a for a, _ in rows], [n for _, n in rows])
totals = {}
for line in open(profile):
    obj, offset, insns = line.split()
    if obj in symbols:
        addrs, names = symbols[obj]
        i = bisect.bisect_right(addrs, int(offset, 16)) - 1
        key = obj + " " + (names[i] if i >= 0 else "?")
    else:
        key = obj + " (code of no object: the C library and the like)"
    totals[key] = totals.get(key, 0) + int(insns)
for key, n in sorted(totals.items(), key=lambda kv: -kv[1])[:40]:
    print("%10.1f  %s" % (n / calls, key))
PY
