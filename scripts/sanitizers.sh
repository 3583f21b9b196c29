#!/usr/bin/env bash
# Runs the test suite under the sanitizers, host only:
#   asan  the whole suite (fuzz corpus replays included) built with
#         AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer,
#         every report fatal (build/asan);
#   tsan  the whole suite built with ThreadSanitizer (build/tsan).
#
#   bash scripts/sanitizers.sh            both
#   bash scripts/sanitizers.sh asan|tsan  one of them
#
# The exit status is non-zero when a test fails or any sanitizer reports,
# even in a process whose own exit status hid it. It ends with the line
# "tests: N passed, N failed, N skipped" over its runs. With DSL_JUNIT_LIST
# set, the JUnit file of each run is added to that list (scripts/test.sh
# counts them).
set -uo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

DSL_ASAN_BUILD=${DSL_ASAN_BUILD:-$DSL_ROOT/build/asan}
DSL_TSAN_BUILD=${DSL_TSAN_BUILD:-$DSL_ROOT/build/tsan}

# Every test that attaches the library runs the DSL manager side in a thread
# of its own, so ThreadSanitizer takes the suite whole. The tests that fork
# (death tests, the cross-process lock and driver tests, the exit-status
# test) are in it too: their children start no threads.

# The exit-status test ends a child whose descriptor limit is 3 with exit(5);
# LeakSanitizer's check at exit then cannot read /proc and aborts. It runs
# with the leak check off (everything else of AddressSanitizer on).
ASAN_NO_LEAK_CHECK='LifecycleExitStatus\.'

# -O1 keeps the reports' stacks readable and the run fast enough; the
# library's own flags (-fno-exceptions and the rest) stay as they are. The
# Debug build type leaves NDEBUG undefined, so the library's debug
# assertions are on here (release builds compile them out). The soak runs
# eight simulated days here, half the host run's.
configure() {
  local dir=$1 flags=$2
  cmake -S "$DSL_ROOT" -B "$dir" \
    -DCMAKE_BUILD_TYPE=Debug -DDSL_SOAK_DAYS=8 -DDSL_WARNINGS_AS_ERRORS=ON \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="${flags%% *}" -DCMAKE_SHARED_LINKER_FLAGS="${flags%% *}" \
    -DDSL_BUILD_TOOLS="$(dsl_have_dir tools)" -DDSL_BUILD_BENCH=OFF
}

# ctest in a build directory with the given log name and ctest arguments,
# then a search of its output for reports.
junit_files=()
run_suite() {
  local dir=$1 log=$1/$2.log junit=$1/$2.xml rc
  shift 2
  rm -f "$junit"
  ctest --test-dir "$dir" --output-on-failure --no-tests=error -j"$DSL_JOBS" --output-junit "$junit" "$@" 2>&1 | tee "$log"
  rc=${PIPESTATUS[0]}
  junit_files+=("$junit")
  [ -z "${DSL_JUNIT_LIST:-}" ] || printf '%s\n' "$junit" >>"$DSL_JUNIT_LIST"
  if grep -qE '^(==[0-9]+==)?ERROR: (Address|Leak)Sanitizer|runtime error:|WARNING: ThreadSanitizer' "$log"; then
    dsl_log "sanitizer reports in $log"
    rc=1
  fi
  return "$rc"
}

# No vptr check: the library is built without RTTI, so the check would only
# see the test code, where it misfires on GoogleTest's test factories (their
# type information lives in the packaged libgtest as well) once a forked
# child calls exit().
asan() {
  configure "$DSL_ASAN_BUILD" "-fsanitize=address,undefined -fno-sanitize=vptr -fno-sanitize-recover=all -fno-omit-frame-pointer -O1" &&
    cmake --build "$DSL_ASAN_BUILD" -j"$DSL_JOBS" || return 1
  local options=abort_on_error=1:strict_string_checks=1:check_initialization_order=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  ASAN_OPTIONS=detect_leaks=1:$options run_suite "$DSL_ASAN_BUILD" ctest-asan -E "$ASAN_NO_LEAK_CHECK" || return 1
  ASAN_OPTIONS=detect_leaks=0:$options run_suite "$DSL_ASAN_BUILD" ctest-asan-no-leak-check -R "$ASAN_NO_LEAK_CHECK"
}

tsan() {
  configure "$DSL_TSAN_BUILD" "-fsanitize=thread -fno-omit-frame-pointer -O1" &&
    cmake --build "$DSL_TSAN_BUILD" -j"$DSL_JOBS" || return 1
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    run_suite "$DSL_TSAN_BUILD" ctest-tsan
}

main() {
  local wanted=("$@") s failed=0
  [ "${#wanted[@]}" -gt 0 ] || wanted=(asan tsan)
  for s in "${wanted[@]}"; do
    case $s in
      asan | tsan) ;;
      *) dsl_die "unknown sanitizer run '$s' (asan, tsan)" ;;
    esac
  done
  dsl_apt_install cmake g++ make libyajl-dev googletest libgtest-dev || dsl_die "cannot install the build's packages"
  for s in "${wanted[@]}"; do
    printf '\n==== %s ====\n' "$s"
    if "$s"; then
      printf '==== %s: clean ====\n' "$s"
    else
      printf '==== %s: FAILED ====\n' "$s"
      failed=1
    fi
  done
  local file passed=0 failed_tests=0 skipped=0 p f k
  for file in "${junit_files[@]}"; do
    [ -s "$file" ] || continue
    read -r p f k < <(dsl_junit_tally "$file")
    passed=$((passed + p)); failed_tests=$((failed_tests + f)); skipped=$((skipped + k))
  done
  printf 'tests: %d passed, %d failed, %d skipped\n' "$passed" "$failed_tests" "$skipped"
  return "$failed"
}

main "$@"
