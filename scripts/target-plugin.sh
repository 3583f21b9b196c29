#!/usr/bin/env bash
# Builds the instruction-count plugin for qemu-user (bench/target/insn_count.c)
# into .deps/qemu-plugin/libinsn_count.so, against qemu-plugin.h from
# Debian's qemu source package of the installed qemu-user's version (with
# Debian's patches). Checks that the installed qemu-mips loads it and
# accepts its plugin API version. Skips the work when the plugin is newer
# than its sources and was built for the installed qemu-user; --force
# rebuilds it.
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

dsl_force_arg "$@"

command -v qemu-mips >/dev/null || dsl_die "qemu-mips not found; run: bash scripts/deps.sh --target"
command -v dpkg-source >/dev/null || dsl_die "dpkg-source not found; run: bash scripts/deps.sh --target"
command -v gcc >/dev/null || dsl_die "gcc not found; run: bash scripts/deps.sh"

# The plugin API is that of the qemu the plugin runs in: the header comes
# from the source package of exactly the installed qemu-user.
version=$(dpkg-query -W -f='${source:Version}' qemu-user 2>/dev/null) ||
  dsl_die "qemu-user is not installed; run: bash scripts/deps.sh --target"
# Epoch colons stay out of path names.
version_dir=${version//:/_}
prefix=$DSL_DEPS/qemu-plugin
plugin=$prefix/libinsn_count.so
stamp=$prefix/.built-for
sources=("$DSL_ROOT/bench/target/insn_count.c" "$DSL_ROOT/bench/target/insn_marks.h")

up_to_date() {
  local s
  [ -f "$plugin" ] && [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version" ] || return 1
  for s in "${sources[@]}"; do [ "$plugin" -nt "$s" ] || return 1; done
}
if [ "$force" -eq 0 ] && up_to_date; then
  dsl_log "instruction-count plugin: up to date (qemu $version) in $prefix"
  exit 0
fi

# The header, taken once per qemu version from the source package.
header=$prefix/include/$version_dir/qemu-plugin.h
if [ ! -f "$header" ]; then
  srcroot=$DSL_DEPS/src/qemu-$version_dir
  rm -rf "$srcroot"
  mkdir -p "$srcroot"
  dsl_enable_deb_src qemu || dsl_die "cannot make Debian's source packages reachable"
  dsl_log "apt-get source qemu=$version"
  # Root downloads unsandboxed: say so to apt rather than have it warn. When
  # the archive no longer has that version's sources, its successor's do:
  # the plugin API changes only with qemu's own version, and the probe
  # below tells whether the installed qemu-mips accepts the result.
  if ! (cd "$srcroot" && apt-get source -q -o APT::Sandbox::User=root "qemu=$version") >&2; then
    dsl_log "no sources of qemu $version; taking the newest qemu sources of this release"
    rm -rf "${srcroot:?}"/*
    (cd "$srcroot" && apt-get source -q -o APT::Sandbox::User=root qemu) >&2 ||
      dsl_die "apt-get source qemu failed"
  fi
  tree=$(find "$srcroot" -mindepth 1 -maxdepth 1 -type d | head -n 1)
  [ -n "$tree" ] && [ -f "$tree/include/qemu/qemu-plugin.h" ] ||
    dsl_die "no include/qemu/qemu-plugin.h in the qemu sources under $srcroot"
  mkdir -p "$(dirname "$header")"
  cp "$tree/include/qemu/qemu-plugin.h" "$header"
  # The unpacked tree is large and nothing else in it is needed.
  rm -rf "$srcroot"
fi

dsl_log "building the instruction-count plugin against qemu $version"
tmp=$plugin.tmp
gcc -std=gnu11 -O2 -Wall -Wextra -Werror -fPIC -shared \
  -I"$(dirname "$header")" -I"$DSL_ROOT/bench/target" \
  -o "$tmp" "$DSL_ROOT/bench/target/insn_count.c"

# The installed qemu-mips must load it and accept its API version (it
# refuses a plugin outside its range; the report names both).
probe=/usr/$DSL_TARGET/lib/ld.so.1
[ -e "$probe" ] || dsl_die "no $probe; run: bash scripts/deps.sh --target"
report=$(qemu-mips -L "/usr/$DSL_TARGET" -plugin "$tmp,api=report" "$probe" --version 2>&1 >/dev/null) ||
  dsl_die "qemu-mips did not load the plugin: $report"
case $report in
  *"plugin API"*) dsl_log "${report#insn_count: }" ;;
  *) dsl_die "qemu-mips loaded the plugin but it did not report: $report" ;;
esac
mv "$tmp" "$plugin"
printf '%s\n' "$version" >"$stamp"
dsl_log "instruction-count plugin: $plugin"
