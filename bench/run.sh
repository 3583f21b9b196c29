#!/usr/bin/env bash
# The benchmark run, in one command:
#
#   bash bench/run.sh [--no-callgrind] [Google Benchmark flags...]
#
# Builds the benchmarks (Release, build/bench), runs dslrm_bench with every
# benchmark repeated and interleaved, which ends with the ratios of each
# library function to its baselines and the speed targets marked met or
# missed; then counts the instructions of each call under valgrind's
# callgrind with dslrm_bench_calls. Flags other than --no-callgrind go to
# dslrm_bench (for example --benchmark_filter=Getter). Installs
# libbenchmark-dev and valgrind with apt-get when they are missing.
#
# The exit status is 1 when a speed target was missed.
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"

build=${DSL_BENCH_BUILD:-$DSL_ROOT/build/bench}
callgrind=1
bench_args=()
for arg in "$@"; do
  case $arg in
    --no-callgrind) callgrind=0 ;;
    *) bench_args+=("$arg") ;;
  esac
done

{
  dsl_apt_install cmake g++ make libyajl-dev libbenchmark-dev valgrind
  # GCC 12 at -O3 reports a -Wrestrict inside libstdc++'s string code that
  # it cannot prove (a known false positive); it stays a warning here so
  # that the Release build of the host platform goes through.
  cmake -S "$DSL_ROOT" -B "$build" -DCMAKE_BUILD_TYPE=Release -DDSL_BUILD_BENCH=ON \
    -DDSL_BUILD_TESTS=OFF -DDSL_BUILD_TOOLS=OFF -DCMAKE_CXX_FLAGS="-Wno-error=restrict"
  cmake --build "$build" -j"$DSL_JOBS" --target dslrm_bench dslrm_bench_calls
} >&2

status=0
dsl_log "benchmarks (wall clock): $build/bench/dslrm_bench"
"$build/bench/dslrm_bench" --benchmark_repetitions=7 --benchmark_enable_random_interleaving=true \
  --benchmark_min_time=0.2 --benchmark_report_aggregates_only=true \
  ${bench_args[@]+"${bench_args[@]}"} || status=$?

[ "$callgrind" -eq 1 ] || exit "$status"

# ---- instruction counts -------------------------------------------------------
#
# Each call kind runs 100 times after 3 warm-up calls; callgrind collects
# inside the measured loop only (whole calls), or only while a getter holds
# the reader lock (--holds). glibc is told not to use `rep stos`/`rep movs`
# for large memset/memcpy: callgrind counts every iteration of such an
# instruction, which would make a 13 KiB memset look like 13460
# instructions; the vector loops that glibc uses instead are counted as
# they run.
calls=100
out=$build/bench/callgrind
mkdir -p "$out"
export LD_BIND_NOW=1
export GLIBC_TUNABLES=glibc.cpu.x86_rep_stosb_threshold=0x40000000:glibc.cpu.x86_rep_movsb_threshold=0x40000000
driver=$build/bench/dslrm_bench_calls

collected() {  # callgrind output file -> instructions collected
  awk '/^totals:/ { print $2 }' "$1"
}
per_call() {  # instructions -> per call, rounded
  awk -v n="$1" -v c="$calls" 'BEGIN { printf "%.0f", n / c }'
}
inclusive() {  # callgrind output file, function name -> inclusive instructions
  callgrind_annotate --inclusive=yes --threshold=100 "$1" 2>/dev/null |
    awk -v fn="$2" '{ ir = $1; gsub(",", "", ir); line = $0; sub(/ \[.*$/, "", line);
                      n = split(line, part, ":"); if (!found && part[n] == fn && ir ~ /^[0-9]+$/) { print ir; found = 1 } }'
}

dsl_log "instruction counts (callgrind, $calls calls each): $out"
declare -A whole held
for name in $("$driver" list); do
  valgrind --tool=callgrind --toggle-collect=dslrm_measured_calls \
    --callgrind-out-file="$out/$name.whole" "$driver" "$name" "$calls" >/dev/null 2>&1 ||
    dsl_die "callgrind run of $name failed"
  whole[$name]=$(per_call "$(collected "$out/$name.whole")")
  case $name in
    config*|test_params*|stats_*|week_stats)
      valgrind --tool=callgrind --collect-atstart=no \
        --callgrind-out-file="$out/$name.holds" "$driver" "$name" "$calls" --holds >/dev/null 2>&1 ||
        dsl_die "callgrind run of $name --holds failed"
      held[$name]=$(per_call "$(collected "$out/$name.holds")") ;;
    *) held[$name]=- ;;
  esac
done

summary=$out/summary.txt
{
  printf '%-22s %14s %14s\n' "call" "Ir per call" "Ir under lock"
  for name in $("$driver" list); do
    printf '%-22s %14s %14s\n' "$name" "${whole[$name]}" "${held[$name]}"
  done
  ratio() { awk -v a="$2" -v b="$3" -v l="$1" 'BEGIN { printf "%-44s %9.2f\n", l, a / b }'; }
  printf '\nInstruction ratios (baseline / library)\n'
  ratio "test-parameter getter vs snprintf" "${whole[test_params_snprintf]}" "${whole[test_params]}"
  ratio "test-parameter getter vs to_chars loop" "${whole[to_chars_loop]}" "${whole[test_params]}"
  ratio "test-parameter hold vs to_chars loop" "${whole[to_chars_loop]}" "${held[test_params]}"
  ratio "configuration getter vs snprintf" "${whole[config_snprintf]}" "${whole[config]}"
  ratio "  test-parameter hold vs snprintf hold" "${held[test_params_snprintf]}" "${held[test_params]}"
  ratio "  configuration hold vs snprintf hold" "${held[config_snprintf]}" "${held[config]}"

  # The KPI update by inclusive cost: yajl's generator calls (less the
  # library's print callback, which they call), the platform's calls, and
  # the rest, which is the library's own work.
  kpi=$out/kpi_update.whole
  sum() { local f t=0 v; for f in "$@"; do v=$(inclusive "$kpi" "$f"); t=$((t + ${v:-0})); done; echo "$t"; }
  total=$(inclusive "$kpi" dsl_remote_mgmt_kpi_update)
  yajl=$(sum yajl_gen_alloc yajl_gen_config yajl_gen_free yajl_gen_map_open yajl_gen_map_close \
             yajl_gen_array_open yajl_gen_array_close yajl_gen_string yajl_gen_integer)
  callback=$(sum dsl_remote_yajl_out_cb)
  yajl=$((yajl - callback))
  platform=$(sum qelipc_msg_printf dsl_utils_decode_vendor_id dsl_utils_decode_vendor_version \
                 IsATAMode get_dslglobalconfig)
  aggregation=$(sum qel_dsl_remote_mgmt_aggregate_stats)
  library=$((total - yajl - platform))
  printf '\nKPI update, Ir per update by inclusive cost\n'
  awk -v t="$total" -v y="$yajl" -v p="$platform" -v l="$library" -v a="$aggregation" -v cb="$callback" -v c="$calls" 'BEGIN {
    printf "  %-40s %10.0f\n", "whole update", t / c
    printf "  %-40s %10.0f\n", "yajl generator (without the callback)", y / c
    printf "  %-40s %10.0f\n", "platform (IPC send, decode, config)", p / c
    printf "  %-40s %10.0f\n", "library (the rest)", l / c
    printf "  %-40s %10.0f\n", "  of it aggregation", a / c
    printf "  %-40s %10.0f\n", "  of it print callback", cb / c
    share = 100 * l / (l + y)
    printf "  %-40s %9.1f%%  target <= 25%% %s\n", "library / (library + yajl)", share, share <= 25 ? "met" : "MISSED"
    printf "  %-40s %9.1f%%\n", "library / whole update", 100 * l / t
  }'
} | tee "$summary"

# The KPI target is judged on these counts.
grep -q 'target <= 25% MISSED' "$summary" && status=1
exit "$status"
