#!/usr/bin/env bash
# Builds, without running them, the compilers and build types that the other
# runs of scripts/test.sh do not: GCC's Release and MinSizeRel, and Debug,
# Release, RelWithDebInfo and MinSizeRel with Clang. Each is the whole host
# tree (libraries, tools, tests) with warnings as errors and without the man
# pages, in build/types/COMPILER-TYPE; all of them at once, sharing DSL_JOBS.
#
#   bash scripts/build-types.sh                        every one
#   bash scripts/build-types.sh clang:Debug gcc:...    the named ones
#
# The exit status is non-zero when any build failed; the end of each failed
# build's log is shown.
set -uo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

DSL_TYPES_BUILD=${DSL_TYPES_BUILD:-$DSL_ROOT/build/types}

# COMPILER:TYPE. GCC's RelWithDebInfo is the host pipeline's build, its
# Debug the sanitizer runs'; the target's cross build is GCC's too.
builds=(gcc:Release gcc:MinSizeRel clang:Debug clang:Release clang:RelWithDebInfo clang:MinSizeRel)

# Configures and builds one COMPILER:TYPE with the given make job count;
# everything goes to the build's log.
build_one() {
  local compiler=${1%%:*} type=${1#*:} jobs=$2 cc cxx dir log
  case $compiler in
    gcc) cc=gcc cxx=g++ ;;
    clang) cc=clang cxx=clang++ ;;
    *) printf 'unknown compiler %s\n' "$compiler"; return 1 ;;
  esac
  dir=$DSL_TYPES_BUILD/$compiler-$type
  log=$dir.log
  mkdir -p "$DSL_TYPES_BUILD"
  {
    cmake -S "$DSL_ROOT" -B "$dir" \
      -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
      -DCMAKE_BUILD_TYPE="$type" -DDSL_WARNINGS_AS_ERRORS=ON \
      -DDSL_BUILD_MANPAGES=OFF -DDSL_BUILD_TOOLS="$(dsl_have_dir tools)" &&
      cmake --build "$dir" -j"$jobs"
  } >"$log" 2>&1
}

main() {
  local wanted=("$@") b jobs i failed=0
  [ "${#wanted[@]}" -gt 0 ] || wanted=("${builds[@]}")
  for b in "${wanted[@]}"; do
    case $b in
      gcc:* | clang:*) ;;
      *) dsl_die "unknown build '$b' (${builds[*]})" ;;
    esac
  done
  dsl_apt_install cmake g++ clang make || dsl_die "cannot install the compilers"

  # The builds share the job count; each gets at least one.
  jobs=$(((DSL_JOBS + ${#wanted[@]} - 1) / ${#wanted[@]}))
  local pids=()
  for b in "${wanted[@]}"; do
    build_one "$b" "$jobs" &
    pids+=($!)
  done
  for i in "${!wanted[@]}"; do
    b=${wanted[$i]}
    if wait "${pids[$i]}"; then
      printf '  %-22s ok\n' "$b"
    else
      printf '  %-22s FAILED (log: %s)\n' "$b" "$DSL_TYPES_BUILD/${b%%:*}-${b#*:}.log"
      tail -n 30 "$DSL_TYPES_BUILD/${b%%:*}-${b#*:}.log" | sed 's/^/      /'
      failed=1
    fi
  done
  return "$failed"
}

main "$@"
