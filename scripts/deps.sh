#!/usr/bin/env bash
# Installs, with apt-get, what the build needs and the machine lacks. With
# --target, also what the mips-linux-gnu cross build and its test run need;
# with --clang, the second host compiler that the test command builds with;
# with --prometheus, the Prometheus server, promtool and the node exporter
# that the metrics' checks run against.
# A second run only asks dpkg and returns.
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

packages=(cmake g++ make pkg-config libyajl-dev googletest libgtest-dev libbenchmark-dev libcli11-dev help2man man-db)
for arg in "$@"; do
  case $arg in
    # The cross compiler, qemu-user to run the target's tests, and dpkg-dev
    # for `apt-get source` (target yajl).
    --target) packages+=(g++-mips-linux-gnu qemu-user dpkg-dev) ;;
    --clang) packages+=(clang) ;;
    --prometheus) packages+=(prometheus prometheus-node-exporter) ;;
    *) dsl_die "usage: $0 [--target] [--clang] [--prometheus]" ;;
  esac
done

command -v dpkg-query >/dev/null || dsl_die "dpkg-query not found: a Debian machine is expected"
dsl_apt_install "${packages[@]}"
missing=$(dsl_missing_packages "${packages[@]}")
[ -z "$missing" ] || dsl_die "still missing after install: $missing"
