#!/usr/bin/env bash
# The target's instruction counts: runs every call of the call driver
# (bench/calls_main.cpp built for mips) under qemu-mips with the
# instruction-count plugin (insn_count.c), and sizes the stripped library
# and each of its objects. Prints a table with the goals (goals.txt), and
# with --check fails when a gated figure grew more than 5 % over the
# committed baseline or a goal marked gated is missed.
#
#   counts.sh --out DIR --emulator 'qemu-mips|-L|SYSROOT' --plugin PLUGIN.so
#             --driver DRIVER --library LIB.so --strip STRIP --size SIZE
#             --objects 'A.o|B.o|...' [--check BASELINE] [--calls N]
#
# The ctest test bench.target_counts of the mips build runs it so. DIR gets
# the plugin's output per call (NAME.txt), the table (counts.txt) and every
# figure in the baseline's format (measured.txt).
set -euo pipefail

out="" emulator="" plugin="" driver="" library="" strip="" size_tool="" objects="" baseline=""
calls=20
while [ $# -gt 0 ]; do
  case $1 in
    --out) out=$2; shift 2 ;;
    --emulator) emulator=$2; shift 2 ;;
    --plugin) plugin=$2; shift 2 ;;
    --driver) driver=$2; shift 2 ;;
    --library) library=$2; shift 2 ;;
    --strip) strip=$2; shift 2 ;;
    --size) size_tool=$2; shift 2 ;;
    --objects) objects=$2; shift 2 ;;
    --check) baseline=$2; shift 2 ;;
    --calls) calls=$2; shift 2 ;;
    *) echo "counts.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
for v in out emulator plugin driver library strip size_tool objects; do
  [ -n "${!v}" ] || { echo "counts.sh: --${v/_tool/} is required" >&2; exit 2; }
done
if [ ! -f "$plugin" ]; then
  echo "counts.sh: no instruction-count plugin at $plugin; run: bash scripts/target-plugin.sh" >&2
  exit 1
fi

IFS='|' read -r -a qemu <<<"$emulator"
mkdir -p "$out"
rm -f "$out"/*.txt "$out"/*.log

# ---- counts -----------------------------------------------------------------
#
# One process per call kind, several at a time. The CPU is pinned, so that
# the counts are those of one core type (MIPS32r2, the 24K family). Binding
# at load time keeps the dynamic loader out of the measured calls.
mapfile -t names < <("${qemu[@]}" "$driver" list)
jobs=${DSL_JOBS:-$(nproc 2>/dev/null || echo 2)}
run_one() {
  local name=$1
  LD_BIND_NOW=1 "${qemu[@]}" -cpu 24Kf -plugin "$plugin,out=$out/$name.txt" \
    "$driver" "$name" "$calls" --holds >"$out/$name.log" 2>&1 ||
    { echo "counts.sh: $name failed:" >&2; cat "$out/$name.log" >&2; return 1; }
}
pids=()
failed=0
for name in "${names[@]}"; do
  run_one "$name" &
  pids+=($!)
  if [ "${#pids[@]}" -ge "$jobs" ]; then
    wait "${pids[0]}" || failed=1
    pids=("${pids[@]:1}")
  fi
done
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
[ "$failed" -eq 0 ] || exit 1

# Per call: window WIN's count of KEY (NAME=N in the plugin's line).
# "work" is everything but the driver's own code and the platform (the
# simulated device, not the device's).
measured=$out/measured.txt
for name in "${names[@]}"; do
  awk -v name="$name" '
    $1 == "window" {
      delete v
      for (i = 3; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] }
      if ($2 == "calls") calls = v["calls"]
      for (k in v) if (k != "calls" && k != "opened") c[$2 "." k] = v[k]
    }
    END {
      if (calls < 1) { print "counts.sh: no measured calls for " name > "/dev/stderr"; exit 1 }
      split("calls holds", wins, " ")
      for (w = 1; w <= 2; w++) {
        win = wins[w]
        lib = c[win ".library"] + c[win ".library_c"]
        work = lib + c[win ".yajl"] + c[win ".yajl_c"] + c[win ".baselines"] + c[win ".baselines_c"]
        key = (win == "calls" ? "call." : "hold.") name
        printf "%s.library %.0f\n", key, c[win ".library"] / calls
        printf "%s.library_c %.0f\n", key, c[win ".library_c"] / calls
        printf "%s.yajl %.0f\n", key, (c[win ".yajl"] + c[win ".yajl_c"]) / calls
        printf "%s.platform %.0f\n", key, (c[win ".platform"] + c[win ".platform_c"]) / calls
        printf "%s.baselines %.0f\n", key, (c[win ".baselines"] + c[win ".baselines_c"]) / calls
        printf "%s %.0f\n", key, work / calls
      }
    }' "$out/$name.txt"
done >"$measured"

# ---- sizes --------------------------------------------------------------------

stripped=$out/$(basename "$library").stripped
"$strip" --strip-all -o "$stripped" "$library"
echo "size.stripped $(stat -c %s "$stripped")" >>"$measured"
IFS='|' read -r -a object_files <<<"$objects"
for o in "${object_files[@]}"; do
  # Berkeley format: text (code and read-only data), data, bss.
  "$size_tool" -B "$o" | awk -v n="$(basename "$o")" 'NR == 2 { print "object." n, $1 + $2 }'
done >>"$measured"

# ---- the table ------------------------------------------------------------------

# The goals come from goals.txt beside the baseline.
table=$out/counts.txt
awk -v calls="$calls" '
  function trim(x) { sub(/^[ \t]+/, "", x); sub(/[ \t]+$/, "", x); return x }
  FNR == NR {
    if ($0 ~ /^[ \t]*(#|$)/) next
    split($0, f, "|")
    ++goals; label[goals] = trim(f[1]); num[goals] = trim(f[2]); den[goals] = trim(f[3]); goal[goals] = trim(f[4])
    gated[goals] = sub(/, gated$/, "", goal[goals])
    next
  }
  { v[$1] = $2; if ($1 ~ /^call\./ && split($1, part, ".") == 2) order[++n] = part[2] }
  function g(k) { return (k in v) ? v[k] : 0 }
  function sum(keys,    k, i, t) { t = 0; for (i = split(keys, k, "+"); i > 0; i--) t += g(k[i]); return t }
  function ratio(label, a, b, goal, at_most, gate,    r, verdict, met) {
    if (b <= 0) return
    r = a / b
    verdict = ""
    met = at_most ? r <= goal : r >= goal
    if (goal > 0) verdict = sprintf("%s %g%s: %s", at_most ? "at most" : "at least", goal, gate ? " (gated)" : "",
                                    met ? "met" : "MISSED")
    if (goal > 0 && gate && !met)
      printf "GATE goal %s: %.3f, not %s %g\n", label, r, at_most ? "at most" : "at least", goal > missed
    printf "  %-58s %10.0f %10.0f %8.3f  %s\n", label, a, b, r, verdict
  }
  function judge(i,    a, limit) {
    a = sum(num[i])
    if (goal[i] ~ /^value at most /) {
      limit = substr(goal[i], 15) + 0
      printf "  %-58s %10d %10d %8s  at most %d: %s\n", label[i], a, limit, "", limit, a <= limit ? "met" : "MISSED"
    } else if (goal[i] ~ /^at most /) {
      ratio(label[i], a, sum(den[i]), substr(goal[i], 9) + 0, 1, gated[i])
    } else if (goal[i] ~ /^at least /) {
      ratio(label[i], a, sum(den[i]), substr(goal[i], 10) + 0, 0, gated[i])
    } else {
      ratio(label[i], a, sum(den[i]), 0, 0, 0)
    }
  }
  END {
    printf "Instructions per call on the target (qemu-mips -cpu 24Kf; %d calls after 3 warm-up calls)\n", calls
    printf "work: the library, the C library code it runs, yajl and the baselines; not the\n"
    printf "driver, not the simulated platform (shown apart)\n\n"
    printf "%-22s | %9s %8s %8s %9s %9s | %9s %8s %9s\n", "", "whole", "", "", "", "", "hold", "", ""
    printf "%-22s | %9s %8s %8s %9s %9s | %9s %8s %9s\n", "call", "library", "+C lib", "yajl",
           "baselines", "work", "library", "+C lib", "work"
    for (i = 1; i <= n; i++) {
      c = "call." order[i]; h = "hold." order[i]
      printf "%-22s | %9d %8d %8d %9d %9d | %9d %8d %9d    platform %d\n", order[i],
             g(c ".library"), g(c ".library_c"), g(c ".yajl"), g(c ".baselines"), g(c),
             g(h ".library"), g(h ".library_c"), g(h), g(c ".platform")
    }
    printf "\nGoals and ratios (work figures)                                    library   baseline    ratio\n"
    for (i = 1; i <= goals; i++) judge(i)
    printf "\nStripped library: %d bytes; objects (code, read-only and initialized data):\n", g("size.stripped")
    for (k in v) if (k ~ /^object\./) total += v[k]
    for (k in v) if (k ~ /^object\./)
      printf "  %-28s %7d  %5.1f %%\n", substr(k, 8), v[k], 100 * v[k] / total
  }' missed="$out/missed_goals.txt" "$(dirname "$0")/goals.txt" "$measured" >"$table"
cat "$table"

# ---- the gate -------------------------------------------------------------------
#
# Every figure that the baseline names may grow by at most 5 % (an object's
# size by at least 64 bytes, so that a small object may take a few more
# instructions); a figure more than 5 % below its baseline is reported, so
# that the baseline is brought down with the change that earned it.
[ -n "$baseline" ] || exit 0
echo
awk '
  FNR == NR { if ($0 !~ /^[ \t]*(#|$)/) base[$1] = $2; next }
  { now[$1] = $2 }
  END {
    bad = 0
    for (k in base) {
      if (!(k in now)) { printf "GATE %s: not measured\n", k; bad = 1; continue }
      limit = base[k] * 1.05
      if (k ~ /^object\./ && limit < base[k] + 64) limit = base[k] + 64
      if (now[k] > limit) {
        printf "GATE %s: %d, more than 5 %% over the baseline %d\n", k, now[k], base[k]; bad = 1
      } else if (now[k] < base[k] * 0.95) {
        printf "note %s: %d, more than 5 %% below the baseline %d: lower the baseline\n", k, now[k], base[k]
      }
    }
    if (bad) { print "the target counts grew over their baseline (bench/target/baseline.txt)"; exit 1 }
    print "the target counts are within 5 % of their baseline"
  }' "$baseline" "$measured"
# A goal marked gated in goals.txt fails the check when it is missed.
if [ -s "$out/missed_goals.txt" ]; then
  cat "$out/missed_goals.txt"
  echo "a gated goal is missed (bench/target/goals.txt)"
  exit 1
fi
