#!/usr/bin/env bash
# The Windows build's cache of the GUI library (build_gui_library in scripts/windows/gui_library.sh,
# sourced through scripts/build-windows.sh) on a machine that never ran it: a cache folder that
# does not exist yet, then a second run in the same clone, and the release grade beside the tests'. The slow steps (Debian sources, zlib,
# libpng, wxWidgets) are stood in for by stubs that leave what the real ones leave, so this runs
# in a second.
set -euo pipefail
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

export TAVRIN_CACHE_DIR=$work/cache/never-made TAVRIN_WINDOWS_OUT=$work/out
# shellcheck source=/dev/null
source "$script"
builds=0
enable_source_packages() { :; }
fetch_source() { mkdir -p "$SOURCES/$1-1.0" && echo "$SOURCES/$1-1.0"; }
build_zlib() { mkdir -p "$DEPS/lib" && : >"$DEPS/lib/libz.a"; }
build_libpng() { :; }
build_wx() { mkdir -p "$DEPS/bin" && builds=$((builds + 1)); }
CXX_HOST=true  # its --version line is part of the key

# Called bare, not in a condition: a step that fails must end this script as it ends CI's run.
use_arch x86_64
CXX_HOST=true
mkdir -p "$CACHE/msw/x86_64-0123456789abcdef"  # named before there were grades
build_gui_library >/dev/null
[ ! -e "$CACHE/msw/x86_64-0123456789abcdef" ] || fail "a library named before the grades was kept"
[ -f "$DEPS/.complete" ] || fail "no stamp after the first build"
[ "$(readlink "$OUT/x86_64/deps")" = "$DEPS" ] || fail "deps does not link to the cache"
build_gui_library >/dev/null
[ "$builds" = 1 ] || fail "the second run built again ($builds builds)"
rm "$DEPS/.complete"  # a build cut short
build_gui_library >/dev/null
[ "$builds" = 2 ] || fail "a build without its stamp was not made again"
tests_library=$DEPS

# The release grade is a library of its own, and building it keeps the tests' one.
GUI_LIBRARY_GRADE=release build_gui_library >/dev/null
[ "$builds" = 3 ] || fail "the release grade came from the tests' build"
[ "$DEPS" != "$tests_library" ] || fail "both grades share $DEPS"
[ -f "$tests_library/.complete" ] || fail "the release build removed the tests' library"
[ "$(readlink "$OUT/x86_64/deps")" = "$DEPS" ] || fail "deps does not link to the release build"
build_gui_library >/dev/null
[ "$builds" = 3 ] || fail "the tests' library was built again after a release build"
if (GUI_LIBRARY_GRADE=fast build_gui_library >/dev/null 2>&1); then fail "an unknown grade was built"; fi

[ "$failures" = 0 ] && echo "gui library cache: fresh, cached and interrupted runs and both grades hold"
exit "$failures"
