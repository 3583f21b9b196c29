#!/usr/bin/env bash
# shellcheck disable=SC2119
# Builds and runs every test: the host build (build/host) and the
# mips-linux-gnu cross build (build/mips) with its tests under qemu-user.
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
failures=0
tests_passed=0
tests_failed=0

record() { summary+=("$1|$2|$3"); }

# Runs one step: a function and its arguments, timed and recorded.
step() {
  local name=$1; shift
  local start=$SECONDS rc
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

# ctest in a build directory; adds its counts to the totals.
run_ctest() {
  local dir=$1 log rc passed failed line
  log=$dir/ctest.log
  ctest --test-dir "$dir" --output-on-failure --no-tests=error \
    -j"$DSL_JOBS" --timeout "$DSL_TEST_TIMEOUT" 2>&1 | tee "$log"
  rc=${PIPESTATUS[0]}
  # "100% tests passed, 0 tests failed out of 42"
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
  if [ -n "$line" ]; then
    failed=$(printf '%s\n' "$line" | sed -E 's/.*passed, ([0-9]+) tests? failed out of ([0-9]+).*/\1/')
    passed=$(( $(printf '%s\n' "$line" | sed -E 's/.*out of ([0-9]+).*/\1/') - failed ))
    tests_passed=$((tests_passed + passed))
    tests_failed=$((tests_failed + failed))
  elif [ "$rc" -ne 0 ]; then
    tests_failed=$((tests_failed + 1))
  fi
  return "$rc"
}

# ---- steps ----------------------------------------------------------------

deps() { bash "$DSL_ROOT/scripts/deps.sh" --target; }

host_configure() { dsl_host_configure; }
host_build() { dsl_host_build; }
host_test() { run_ctest "$DSL_HOST_BUILD"; }
# The suite again under ASan+UBSan (build/asan) and TSan (build/tsan).
host_sanitizers() { bash "$DSL_ROOT/scripts/sanitizers.sh"; }

mips_yajl() { bash "$DSL_ROOT/scripts/target-yajl.sh"; }
# The instruction-count plugin that the target's count gate runs under.
mips_plugin() { bash "$DSL_ROOT/scripts/target-plugin.sh"; }
mips_configure() {
  cmake -S "$DSL_ROOT" -B "$DSL_MIPS_BUILD" \
    -DCMAKE_TOOLCHAIN_FILE="$DSL_TOOLCHAIN" \
    -DDSL_TARGET_PREFIX="$DSL_TARGET_PREFIX" \
    -DCMAKE_BUILD_TYPE="$DSL_MIPS_BUILD_TYPE" \
    -DDSL_BUILD_TOOLS=OFF -DDSL_BUILD_BENCH=ON
}
mips_build() { cmake --build "$DSL_MIPS_BUILD" -j"$DSL_JOBS"; }
mips_test() { run_ctest "$DSL_MIPS_BUILD"; }

# ---- main -----------------------------------------------------------------

print_summary() {
  local row name status secs
  printf '\n==== summary ====\n'
  for row in "${summary[@]}"; do
    IFS='|' read -r name status secs <<<"$row"
    printf '  %-22s %-12s %5ss\n' "$name" "$status" "$secs"
  done
  if [ "$failures" -eq 0 ]; then
    printf 'all steps passed\n'
  else
    printf '%d step(s) failed\n' "$failures"
  fi
  # The closing line: test cases over every pipeline.
  printf 'tests: %d passed, %d failed\n' "$tests_passed" "$tests_failed"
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
      host) pipeline host configure:host_configure build:host_build test:host_test sanitizers:host_sanitizers ;;
      mips) pipeline mips yajl:mips_yajl plugin:mips_plugin configure:mips_configure build:mips_build test:mips_test ;;
    esac
  done
  print_summary
  [ "$failures" -eq 0 ]
}

main "$@"
