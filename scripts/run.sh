#!/usr/bin/env bash
# shellcheck disable=SC2119
# Builds the host tree (build/host) and runs the main job program,
# build/host/tools/dslrmgmt, with the arguments given. Installs what the host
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
# Only what the program needs.
dsl_host_build --target dslrmgmt >&2
[ -x "$program" ] || dsl_die "$program was not built"
exec "$program" "$@"
