#!/usr/bin/env bash
# Builds yajl for mips-linux-gnu from Debian's yajl source package (with
# Debian's patches) into .deps/mips-linux-gnu: include/yajl/*.h,
# lib/libyajl.so*, lib/libyajl_s.a. Skips the work when that prefix is
# already built; --force rebuilds it.
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

dsl_force_arg "$@"

stamp=$DSL_TARGET_PREFIX/.yajl-built
if [ "$force" -eq 0 ] && [ -f "$stamp" ] &&
   [ -f "$DSL_TARGET_PREFIX/include/yajl/yajl_gen.h" ] &&
   [ -e "$DSL_TARGET_PREFIX/lib/libyajl.so" ]; then
  dsl_log "yajl for $DSL_TARGET: already built ($(cat "$stamp")) in $DSL_TARGET_PREFIX"
  exit 0
fi

command -v "$DSL_TARGET-gcc" >/dev/null ||
  dsl_die "$DSL_TARGET-gcc not found; run: bash scripts/deps.sh --target"
command -v dpkg-source >/dev/null ||
  dsl_die "dpkg-source not found; run: bash scripts/deps.sh --target"

# The source package, fetched once into .deps/src.
srcroot=$DSL_DEPS/src
mkdir -p "$srcroot"
srcdir=$(find "$srcroot" -mindepth 1 -maxdepth 1 -type d -name 'yajl-*' | sort | tail -n 1)
if [ -z "$srcdir" ] || [ ! -f "$srcdir/CMakeLists.txt" ]; then
  dsl_enable_deb_src yajl || dsl_die "cannot make Debian's source packages reachable"
  dsl_log "apt-get source yajl"
  # Root downloads unsandboxed: say so to apt rather than have it warn.
  (cd "$srcroot" && apt-get source -q -o APT::Sandbox::User=root yajl) ||
    dsl_die "apt-get source yajl failed"
  srcdir=$(find "$srcroot" -mindepth 1 -maxdepth 1 -type d -name 'yajl-*' | sort | tail -n 1)
  if [ -z "$srcdir" ] || [ ! -f "$srcdir/CMakeLists.txt" ]; then
    dsl_die "no yajl sources in $srcroot"
  fi
fi
version=$(basename "$(find "$srcroot" -maxdepth 1 -name 'yajl_*.dsc' | sort | tail -n 1)" .dsc)
version=${version:-$(basename "$srcdir")}

builddir=$DSL_DEPS/build/yajl-$DSL_TARGET
rm -rf "$builddir" "$DSL_TARGET_PREFIX/include/yajl" "$DSL_TARGET_PREFIX"/lib/libyajl*
dsl_log "building $version for $DSL_TARGET"
# yajl's tools, tests and examples are built too: they are small C programs
# and the install rules expect them. MULTIARCH_TUPLE empty: plain lib/.
cmake -S "$srcdir" -B "$builddir" \
  -DCMAKE_TOOLCHAIN_FILE="$DSL_TOOLCHAIN" \
  -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$DSL_TARGET_PREFIX" \
  -DCMAKE_POLICY_VERSION_MINIMUM=3.5 \
  -DMULTIARCH_TUPLE= \
  -Wno-dev --no-warn-unused-cli
cmake --build "$builddir" -j"$DSL_JOBS"
cmake --install "$builddir"

[ -e "$DSL_TARGET_PREFIX/lib/libyajl.so" ] || dsl_die "yajl install left no lib/libyajl.so"
printf '%s\n' "$version" >"$stamp"
dsl_log "yajl for $DSL_TARGET: $version in $DSL_TARGET_PREFIX"
