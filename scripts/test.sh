#!/usr/bin/env bash
# shellcheck disable=SC2119
# Builds and runs every test: the host build (build/host) and the
# mips-linux-gnu cross build (build/mips) with its tests under qemu-user;
# the host pipeline also builds, without running, the compilers and build
# types that no run covers (build/types). Every build makes warnings errors.
# Installs what it needs with apt-get first.
#
#   bash scripts/test.sh            every pipeline
#   bash scripts/test.sh host       only the named pipelines (host, mips)
#
# Each pipeline is a list of step functions; a failed step skips the rest of
# its pipeline, the other pipelines still run, and the exit status is
# non-zero when any step failed. To add a pipeline, write its step functions
# and add a line to the table in main().
set -uo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# A test case that hangs is cut off; gtest_discover_tests gives each case
# its own TIMEOUT, this is the fallback for anything without one.
DSL_TEST_TIMEOUT=${DSL_TEST_TIMEOUT:-300}

# ---- results --------------------------------------------------------------

summary=()        # "name|status|seconds" per step
skips=()          # "step|test: reason" per skipped test
failures=0
tests_passed=0
tests_failed=0
tests_skipped=0
current_step=""

record() { summary+=("$1|$2|$3"); }

# Runs one step: a function and its arguments, timed and recorded.
step() {
  local name=$1; shift
  local start=$SECONDS rc
  current_step=$name
  printf '\n==== %s ====\n' "$name"
  "$@"
  rc=$?
  if [ "$rc" -eq 0 ]; then
    record "$name" ok $((SECONDS - start))
  else
    record "$name" "FAILED ($rc)" $((SECONDS - start))
    failures=$((failures + 1))
  fi
  return "$rc"
}

# Runs a pipeline: NAME then "label:function" steps, in order, until one fails.
pipeline() {
  local name=$1; shift
  local s failed=0
  for s in "$@"; do
    if [ "$failed" -eq 1 ]; then
      record "$name/${s%%:*}" skipped 0
      continue
    fi
    step "$name/${s%%:*}" "${s#*:}" || failed=1
  done
}

# Adds the counts of ctest JUnit files to the totals and their skips, with
# reasons, to the current step's part of the summary. A run that failed
# without writing its file counts as one failed test.
count_junit() {
  local rc=$1 file passed failed skipped line
  shift
  for file in "$@"; do
    if [ ! -s "$file" ]; then
      [ "$rc" -eq 0 ] || tests_failed=$((tests_failed + 1))
      continue
    fi
    { read -r passed failed skipped
      while IFS= read -r line; do skips+=("$current_step|$line"); done
    } < <(dsl_junit_tally "$file")
    tests_passed=$((tests_passed + passed))
    tests_failed=$((tests_failed + failed))
    tests_skipped=$((tests_skipped + skipped))
  done
}

# ctest in a build directory; adds its counts to the totals.
run_ctest() {
  local dir=$1 rc junit=$1/ctest-junit.xml
  rm -f "$junit"
  ctest --test-dir "$dir" --output-on-failure --no-tests=error \
    -j"$DSL_JOBS" --timeout "$DSL_TEST_TIMEOUT" --output-junit "$junit" 2>&1 | tee "$dir/ctest.log"
  rc=${PIPESTATUS[0]}
  count_junit "$rc" "$junit"
  return "$rc"
}

# ---- steps ----------------------------------------------------------------

deps() { bash "$DSL_ROOT/scripts/deps.sh" --target --clang --prometheus; }

# Our own checks make every warning an error (a user's build only reports
# them).
host_configure() { dsl_host_configure -DDSL_WARNINGS_AS_ERRORS=ON; }
host_build() { dsl_host_build; }
host_test() { run_ctest "$DSL_HOST_BUILD"; }
# The suite again under ASan+UBSan (build/asan) and TSan (build/tsan); their
# tests count like the others.
host_sanitizers() {
  local list rc
  list=$(mktemp)
  DSL_JUNIT_LIST=$list bash "$DSL_ROOT/scripts/sanitizers.sh"
  rc=$?
  mapfile -t files <"$list"
  rm -f "$list"
  count_junit "$rc" "${files[@]}"
  return "$rc"
}

# The compilers and build types that no other step builds, built and not
# run (build/types).
host_build_types() { bash "$DSL_ROOT/scripts/build-types.sh"; }

mips_yajl() { bash "$DSL_ROOT/scripts/target-yajl.sh"; }
# The instruction-count plugin that the target's count gate runs under.
mips_plugin() { bash "$DSL_ROOT/scripts/target-plugin.sh"; }
mips_configure() {
  cmake -S "$DSL_ROOT" -B "$DSL_MIPS_BUILD" \
    -DCMAKE_TOOLCHAIN_FILE="$DSL_TOOLCHAIN" \
    -DDSL_TARGET_PREFIX="$DSL_TARGET_PREFIX" \
    -DCMAKE_BUILD_TYPE="$DSL_MIPS_BUILD_TYPE" -DDSL_WARNINGS_AS_ERRORS=ON \
    -DDSL_BUILD_TOOLS=OFF -DDSL_BUILD_BENCH=ON
}
mips_build() { cmake --build "$DSL_MIPS_BUILD" -j"$DSL_JOBS"; }
mips_test() { run_ctest "$DSL_MIPS_BUILD"; }

# ---- main -----------------------------------------------------------------

print_summary() {
  local row name status secs skip
  printf '\n==== summary ====\n'
  for row in "${summary[@]}"; do
    IFS='|' read -r name status secs <<<"$row"
    printf '  %-22s %-12s %5ss\n' "$name" "$status" "$secs"
    for skip in "${skips[@]}"; do
      [ "${skip%%|*}" = "$name" ] && printf '      skipped %s\n' "${skip#*|}"
    done
  done
  if [ "$failures" -eq 0 ]; then
    printf 'all steps passed\n'
  else
    printf '%d step(s) failed\n' "$failures"
  fi
  # The closing line: test cases over every pipeline, sanitizer runs
  # included; a skipped test is never counted as passed.
  printf 'tests: %d passed, %d failed, %d skipped\n' "$tests_passed" "$tests_failed" "$tests_skipped"
}

main() {
  local wanted=("$@") p
  [ "${#wanted[@]}" -gt 0 ] || wanted=(host mips)
  for p in "${wanted[@]}"; do
    case $p in
      host | mips) ;;
      *) dsl_die "unknown pipeline '$p' (host, mips)" ;;
    esac
  done

  if ! step deps deps; then
    print_summary
    exit 1
  fi
  for p in "${wanted[@]}"; do
    case $p in
      host)
        pipeline host configure:host_configure build:host_build test:host_test sanitizers:host_sanitizers \
          build-types:host_build_types
        ;;
      mips) pipeline mips yajl:mips_yajl plugin:mips_plugin configure:mips_configure build:mips_build test:mips_test ;;
    esac
  done
  print_summary
  [ "$failures" -eq 0 ]
}

main "$@"
