#!/usr/bin/env bash
# Fuzzes the library with libFuzzer: builds the targets of tests/fuzz with
# clang (-fsanitize=fuzzer with AddressSanitizer and UndefinedBehaviorSanitizer)
# in build/fuzz and runs every target for the given time, in parallel.
#
#   bash scripts/fuzz.sh [--merge] [SECONDS] [TARGET...]    default 60 s, every target
#
# Each target starts from its committed corpus (tests/fuzz/corpus/<target>)
# and grows a working corpus in build/fuzz/corpus/<target>, kept between
# runs. --merge then adds to the committed corpus the working inputs that
# reach code it does not (libFuzzer's -merge=1), for the replay tests. A failing input is written to build/fuzz/artifacts/<target>-*; copy
# it into tests/fuzz/corpus/<target>/ once the fault is mended, so the
# normal test run (fuzz_replay.<target>) keeps replaying it. Ends with one
# line per target: executions, seconds, corpus size, findings. The exit
# status is non-zero when any target found something.
set -uo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

DSL_FUZZ_BUILD=${DSL_FUZZ_BUILD:-$DSL_ROOT/build/fuzz}
all_targets=(config stats test_params week_stats kpi params)

merge=0
if [ "${1:-}" = --merge ]; then
  merge=1
  shift
fi
seconds=${1:-60}
case $seconds in
  '' | *[!0-9]*) dsl_die "usage: $0 [--merge] [SECONDS] [TARGET...]" ;;
esac
shift $(($# > 0 ? 1 : 0))
targets=("$@")
[ "${#targets[@]}" -gt 0 ] || targets=("${all_targets[@]}")
for t in "${targets[@]}"; do
  case " ${all_targets[*]} " in
    *" $t "*) ;;
    *) dsl_die "unknown target '$t' (${all_targets[*]})" ;;
  esac
done

# Host only: libFuzzer needs clang and its runtimes.
dsl_apt_install cmake make libyajl-dev clang libclang-rt-dev || dsl_die "cannot install clang"

# The library and the stub platform are instrumented too (fuzzer-no-link);
# only the targets link libFuzzer's main.
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S "$DSL_ROOT" -B "$DSL_FUZZ_BUILD" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DDSL_FUZZ=ON -DDSL_BUILD_TOOLS=OFF -DDSL_BUILD_BENCH=OFF >/dev/null ||
  dsl_die "configure failed"
cmake --build "$DSL_FUZZ_BUILD" -j"$DSL_JOBS" --target "${targets[@]/#/fuzz_}" ||
  dsl_die "build failed"

mkdir -p "$DSL_FUZZ_BUILD/artifacts" "$DSL_FUZZ_BUILD/logs"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

run_target() {
  local t=$1 work=$DSL_FUZZ_BUILD/corpus/$1
  mkdir -p "$work"
  # -max_len: room for a patch list that rewrites much of both port blocks.
  "$DSL_FUZZ_BUILD/tests/fuzz/fuzz_$t" "$work" "$DSL_ROOT/tests/fuzz/corpus/$t" \
    -max_total_time="$seconds" -max_len=16384 -timeout=30 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$DSL_FUZZ_BUILD/artifacts/$t-" \
    >"$DSL_FUZZ_BUILD/logs/$t.log" 2>&1
  echo $? >"$DSL_FUZZ_BUILD/logs/$t.rc"
}

dsl_log "fuzzing ${targets[*]} for ${seconds}s each ($DSL_JOBS at a time)"
stamp=$DSL_FUZZ_BUILD/logs/.started
touch "$stamp"
running=0
for t in "${targets[@]}"; do
  rm -f "$DSL_FUZZ_BUILD/logs/$t.rc"
  run_target "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$DSL_JOBS" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

failed=0
printf '\n%-12s %12s %8s %8s %8s  %s\n' target executions seconds corpus coverage findings
for t in "${targets[@]}"; do
  log=$DSL_FUZZ_BUILD/logs/$t.log
  rc=$(cat "$DSL_FUZZ_BUILD/logs/$t.rc" 2>/dev/null || echo 1)
  execs=$(sed -nE 's/^stat::number_of_executed_units: *([0-9]+).*/\1/p' "$log" | tail -n 1)
  secs=$(sed -nE 's/^Done [0-9]+ runs in ([0-9]+) second.*/\1/p' "$log" | tail -n 1)
  # libFuzzer's last status line: "#N ... cov: C ft: F corp: U/SIZE ..."
  corpus=$(sed -nE 's/.* corp: ([0-9]+)\/.*/\1/p' "$log" | tail -n 1)
  cov=$(sed -nE 's/.* cov: ([0-9]+) .*/\1/p' "$log" | tail -n 1)
  found=$(find "$DSL_FUZZ_BUILD/artifacts" -name "$t-*" -newer "$stamp" | wc -l)
  if [ "$rc" -ne 0 ] || [ "$found" -gt 0 ]; then
    failed=1
    what="$found (exit $rc), see $log and $DSL_FUZZ_BUILD/artifacts/$t-*"
  else
    what=none
  fi
  printf '%-12s %12s %8s %8s %8s  %s\n' "$t" "${execs:-?}" "${secs:-?}" "${corpus:-?}" "${cov:-?}" "$what"
done

if [ "$merge" -eq 1 ] && [ "$failed" -eq 0 ]; then
  for t in "${targets[@]}"; do
    "$DSL_FUZZ_BUILD/tests/fuzz/fuzz_$t" -merge=1 -max_len=16384 \
      "$DSL_ROOT/tests/fuzz/corpus/$t" "$DSL_FUZZ_BUILD/corpus/$t" >"$DSL_FUZZ_BUILD/logs/$t-merge.log" 2>&1 ||
      { dsl_log "merge of $t failed, see $DSL_FUZZ_BUILD/logs/$t-merge.log"; failed=1; continue; }
    dsl_log "$t: $(sed -nE 's/.*MERGE-OUTER: ([0-9]+) new files.*/\1/p' "$DSL_FUZZ_BUILD/logs/$t-merge.log") inputs added to tests/fuzz/corpus/$t"
  done
fi
exit "$failed"
