#!/usr/bin/env bash
# The Windows build's cache of the core's compression library (build_compression_library in
# scripts/windows/compression_library.sh, sourced through scripts/build-windows.sh): built once,
# taken from the cache after, built again when cut short, and never removed by the GUI library's
# own clean-up. The slow steps are stood in for by stubs, so this runs in a second.
set -euo pipefail
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

export TAVRIN_CACHE_DIR=$work/cache TAVRIN_WINDOWS_OUT=$work/out
# shellcheck source=/dev/null
source "$script"
builds=0
enable_source_packages() { :; }
install_packages() { :; }
fetch_source() { mkdir -p "$SOURCES/$1-1.0" && echo "$SOURCES/$1-1.0"; }
build_zlib() { mkdir -p "$DEPS/lib" && : >"$DEPS/lib/libz.a" && builds=$((builds + 1)); }
build_libpng() { :; }
build_wx() { mkdir -p "$DEPS/bin"; }

# Called bare, not in a condition: a step that fails must end this script as it ends CI's run.
use_arch x86_64
CC_HOST=true CXX_HOST=true  # their --version lines are part of the keys
build_compression_library >/dev/null
prefix=$(readlink "$COMPRESSION")
[ -f "$prefix/.complete" ] || fail "no stamp after the first build"
[ -f "$prefix/lib/libz.a" ] || fail "zlib is not in $prefix"
build_compression_library >/dev/null
[ "$builds" = 1 ] || fail "the second run built again ($builds builds)"
rm "$prefix/.complete"  # a build cut short
build_compression_library >/dev/null
[ "$builds" = 2 ] || fail "a build without its stamp was not made again"
build_gui_library >/dev/null
[ -f "$prefix/.complete" ] || fail "the GUI library's clean-up removed the compression libraries"

[ "$failures" = 0 ] && echo "compression library cache: fresh, cached and interrupted runs hold"
exit "$failures"
