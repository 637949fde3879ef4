#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (GUI tests under Xvfb); then the same
# tests again in a sanitizer build (AddressSanitizer + UndefinedBehaviorSanitizer).
source "$(dirname "$0")/common.sh"

ensure_packages
build
cd "$BUILD_DIR"
xvfb-run -a ctest --output-on-failure -j 2

# The command line once more under valgrind memcheck, with the portable CRC kernel (valgrind
# cannot run AVX-512).
TAVRIN_CRC_KERNEL=slice16 \
  TAVRIN_CLI_WRAPPER="valgrind -q --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite" \
  "$BUILD_DIR/tests/cli_tests"

# The Debian packages, checked with lintian, their contents and the command line's dependencies.
bash "$ROOT/scripts/package.sh"

# The Windows programs: core, CLI and core tests cross-built with MinGW-w64 and run under Wine, and
# the Windows CLI's results compared with this build's. The GUI (build-windows.sh --gui) builds
# wxWidgets from source, which CI's time does not allow; it stays a script of its own.
if [ "${TAVRIN_SKIP_WINDOWS:-0}" != 1 ]; then
  TAVRIN_LINUX_BUILD=$BUILD_DIR bash "$ROOT/scripts/build-windows.sh"
fi

if [ "${TAVRIN_SKIP_SANITIZE:-0}" != 1 ]; then
  sanitize_dir=$ROOT/build-sanitize
  build "$sanitize_dir" -DTAVRIN_SANITIZE=ON -DTAVRIN_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cd "$sanitize_dir"
  ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j 2 -LE "gui|scale"
  # GTK and fontconfig keep caches until exit; leak reports there say nothing about our code.
  ASAN_OPTIONS=detect_leaks=0 xvfb-run -a ctest --output-on-failure -L gui
fi

# Each fuzz target briefly, so that a regression in a parser shows at once.
if [ "${TAVRIN_SKIP_FUZZ:-0}" != 1 ]; then
  bash "$ROOT/scripts/fuzz.sh" "${TAVRIN_FUZZ_SECONDS:-30}"
fi
