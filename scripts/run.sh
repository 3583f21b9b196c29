#!/usr/bin/env bash
# shellcheck disable=SC2119
# Builds the host tree (build/host) with both tools and runs the main job
# program, build/host/tools/dslrmgmt, with the arguments given. Installs what the host
# build needs with apt-get first. Build output goes to stderr, so the
# program's standard output is its own.
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

program=$DSL_HOST_BUILD/tools/dslrmgmt

{
  bash "$DSL_ROOT/scripts/deps.sh"
  dsl_host_configure
} >&2
# Both tools, so that every example of the README runs (dslmgr-sim serves
# what dslrmgmt --attach reads), with their man pages and completions, and
# the libraries with their archives: everything that `cmake --install
# build/host` installs after it.
dsl_host_build --target dsl_installed >&2
[ -x "$program" ] || dsl_die "$program was not built"
exec "$program" "$@"
