# shellcheck shell=bash disable=SC2034,SC2120
# Shared helpers for the build scripts; sourced, not run.
#
# Paths:
#   DSL_ROOT          the source tree
#   DSL_HOST_BUILD    build/host   (host build: library, host platform, tools, tests)
#   DSL_MIPS_BUILD    build/mips   (cross build for mips-linux-gnu, tests under qemu)
#   DSL_DEPS          .deps        (target libraries built from Debian sources)

DSL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
DSL_HOST_BUILD=${DSL_HOST_BUILD:-$DSL_ROOT/build/host}
DSL_MIPS_BUILD=${DSL_MIPS_BUILD:-$DSL_ROOT/build/mips}
DSL_DEPS=$DSL_ROOT/.deps
DSL_TARGET=mips-linux-gnu
DSL_TARGET_PREFIX=$DSL_DEPS/$DSL_TARGET
DSL_TOOLCHAIN=$DSL_ROOT/cmake/$DSL_TARGET.cmake
DSL_JOBS=${DSL_JOBS:-$(nproc 2>/dev/null || echo 2)}
DSL_HOST_BUILD_TYPE=${DSL_HOST_BUILD_TYPE:-RelWithDebInfo}
DSL_MIPS_BUILD_TYPE=${DSL_MIPS_BUILD_TYPE:-RelWithDebInfo}

export DEBIAN_FRONTEND=noninteractive

dsl_log() { printf '==> %s\n' "$*" >&2; }
dsl_die() { printf 'error: %s\n' "$*" >&2; exit 1; }

# Runs a command as root: directly when we are root, else through sudo.
dsl_as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  elif command -v sudo >/dev/null 2>&1; then
    sudo -E "$@"
  else
    dsl_die "need root (or sudo) to run: $*"
  fi
}

# Prints the packages among the arguments that are not installed.
dsl_missing_packages() {
  local installed pkg
  installed=$(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "$@" 2>/dev/null |
              awk '$2 == "installed" { print $1 }' || true)
  for pkg in "$@"; do
    printf '%s\n' "$installed" | grep -qxF -- "$pkg" || printf '%s\n' "$pkg"
  done
}

DSL_APT_UPDATED=0
dsl_apt_update() {
  if [ "$DSL_APT_UPDATED" -eq 0 ]; then
    dsl_log "apt-get update"
    # A source that cannot be reached makes update fail without spoiling the
    # others; the install that follows tells whether what we need is there.
    dsl_as_root apt-get update -q || dsl_log "apt-get update reported errors; trying the install anyway"
    DSL_APT_UPDATED=1
  fi
}

# Installs the packages among the arguments that are missing.
dsl_apt_install() {
  local missing
  missing=$(dsl_missing_packages "$@")
  [ -n "$missing" ] || return 0
  # shellcheck disable=SC2086
  dsl_log "installing:" $missing
  dsl_apt_update || return 1
  # shellcheck disable=SC2086
  dsl_as_root apt-get install -y -q --no-install-recommends $missing
}

# The arguments of a script that builds something once: --force (rebuild
# even when it is there) sets force=1; anything else is a usage error.
dsl_force_arg() {
  local arg
  force=0
  for arg in "$@"; do
    case $arg in
      --force) force=1 ;;
      *) dsl_die "usage: $0 [--force]" ;;
    esac
  done
}

# ON when the source directory has a CMakeLists.txt, OFF otherwise (a part
# of the tree that is not written yet).
dsl_have_dir() {
  if [ -f "$DSL_ROOT/$1/CMakeLists.txt" ]; then echo ON; else echo OFF; fi
}

# Host configure and build, shared by test.sh and run.sh. Extra arguments go
# to the configure step.
dsl_host_configure() {
  cmake -S "$DSL_ROOT" -B "$DSL_HOST_BUILD" \
    -DCMAKE_BUILD_TYPE="$DSL_HOST_BUILD_TYPE" \
    -DDSL_BUILD_TOOLS="$(dsl_have_dir tools)" "$@"
}
dsl_host_build() {
  cmake --build "$DSL_HOST_BUILD" -j"$DSL_JOBS" "$@"
}

# Makes Debian source packages reachable for `apt-get source`: when apt knows
# no source for the package named, writes deb-src entries of our own derived
# from the machine's binary entries for this release (deb822 stanzas and
# one-line "deb" lines alike), then updates apt's lists for those entries only.
# The probes let grep read all of apt-cache's output: with pipefail, a grep -q
# that stops at its match fails the pipeline when apt-cache, writing a long
# record, is cut off by SIGPIPE.
DSL_APT_SRC_NAME=dslremotemgmt-src
dsl_enable_deb_src() {
  local probe=$1 dir=/etc/apt/sources.list.d codename="" tmp f
  if apt-cache showsrc --only-source "$probe" 2>/dev/null | grep '^Package:' >/dev/null; then
    return 0
  fi
  if [ -r /etc/os-release ]; then
    codename=$(. /etc/os-release && printf '%s' "${VERSION_CODENAME:-}")
  fi
  tmp=$(mktemp -d) || return 1

  # deb822: copy each enabled "Types: deb" stanza of this release as deb-src.
  for f in "$dir"/*.sources; do
    [ -f "$f" ] || continue
    case $f in */$DSL_APT_SRC_NAME.sources) continue ;; esac
    awk -v codename="$codename" -f "$DSL_ROOT/scripts/awk/deb822-src.awk" "$f" >>"$tmp/src.sources" ||
      { rm -rf "$tmp"; return 1; }
  done

  # One-line form: "deb [options] uri suite components..." as deb-src.
  for f in /etc/apt/sources.list "$dir"/*.list; do
    [ -f "$f" ] || continue
    case $f in */$DSL_APT_SRC_NAME.list) continue ;; esac
    awk -v codename="$codename" -f "$DSL_ROOT/scripts/awk/list-src.awk" "$f" >>"$tmp/src.list" ||
      { rm -rf "$tmp"; return 1; }
  done

  local wrote=0 ext
  for ext in sources list; do
    if [ -s "$tmp/src.$ext" ]; then
      dsl_log "adding deb-src entries: $dir/$DSL_APT_SRC_NAME.$ext"
      dsl_as_root install -m 0644 "$tmp/src.$ext" "$dir/$DSL_APT_SRC_NAME.$ext" || { rm -rf "$tmp"; return 1; }
      dsl_log "apt-get update (source lists)"
      dsl_as_root apt-get update -q \
        -o Dir::Etc::SourceList="$dir/$DSL_APT_SRC_NAME.$ext" \
        -o Dir::Etc::SourceParts=- -o APT::Get::List-Cleanup=0 || { rm -rf "$tmp"; return 1; }
      wrote=1
    fi
  done
  rm -rf "$tmp"
  [ "$wrote" -eq 1 ] || { dsl_log "no apt source entries to derive deb-src entries from"; return 1; }
  apt-cache showsrc --only-source "$probe" 2>/dev/null | grep '^Package:' >/dev/null ||
    { dsl_log "apt knows no source package $probe"; return 1; }
}

# Tallies a JUnit file of ctest (--output-junit). Prints "PASSED FAILED
# SKIPPED" on the first line, then one line "NAME: REASON" per skipped test.
# A skip is a test that ran and said so (GoogleTest's GTEST_SKIP, a script's
# skip code) or a disabled one; a test that could not run at all failed. The
# reason is the first line after GoogleTest's "file:line: Skipped", else what
# ctest recorded.
dsl_junit_tally() {
  awk -f "$DSL_ROOT/scripts/awk/junit-tally.awk" "$1"
}
