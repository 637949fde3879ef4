#!/usr/bin/env bash
# Cross-builds the 32-bit Windows programs with MinGW-w64 and runs them under Wine.
#
#   scripts/build-windows.sh               core library, CLI, tests, the GUI with wxWidgets (cached
#                                          outside the clone); core tests, CLI and the window's
#                                          tests under Wine (CI runs this)
#   scripts/build-windows.sh --release     also the 32-bit GUI, the release zip and screenshots;
#       --catalogues DIR --contacts FILE   with the publisher's catalogues and contacts, as
#                                          scripts/package.sh takes them; without, a sample zip
#   scripts/build-windows.sh --core-only   only the core library, CLI and core tests (no GUI)
#   scripts/build-windows.sh --install-only  only install the cross toolchain and Wine
#   scripts/build-windows.sh --emulated-32 also run the 32-bit programs through qemu-i386 where the
#                                          kernel cannot (slow; a check by hand)
# The older spellings --gui (= --release), --no-gui (= --core-only) and --install
# (= --install-only) still work.
#
# Runs as root on Debian 12 (or with sudo); installs only what is missing. Everything it builds
# goes below build-windows/<arch>/, but wxWidgets with zlib and libpng below the cache
# (TAVRIN_CACHE_DIR, by default /var/cache/tavrin-doctor): unoptimised for the tests, optimised
# with --release (scripts/windows/gui_library.sh). Each stage's time is appended to
# build-windows/timings.txt. The stages are in scripts/windows/.
#
# 32-bit Wine needs a kernel that runs 32-bit Linux programs. Where it cannot (some virtual
# machines leave IA-32 emulation out), the same sources are also built for 64-bit Windows and
# those programs run under 64-bit Wine instead; of the 32-bit ones the core and the CLI are then
# only built (the 32-bit GUI with --release).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
source "$ROOT/scripts/publisher_data.sh"
for part in toolchain gui_library compression_library project wine cli_comparison system_settings \
  cli_server_repair release emulated_32; do
  # shellcheck source=/dev/null
  source "$ROOT/scripts/windows/$part.sh"
done

usage() {
  echo "usage: $0 [--release [--catalogues DIR --contacts FILE] | --core-only] [--install-only]" \
    "[--emulated-32]" >&2
}

main() {
  local want_gui=1 want_release=0 only_install=0 emulated_32=0 publisher=0
  while [ $# -gt 0 ]; do
    case $1 in
      --release | --gui) want_release=1 ;;
      --core-only | --no-gui) want_gui=0 ;;
      --install-only | --install) only_install=1 ;;
      --emulated-32) emulated_32=1 ;;
      --catalogues | --contacts)
        take_publisher_option "$1" "${2:-}" || { usage; return 2; }
        publisher=1
        shift ;;
      *) usage; return 2 ;;
    esac
    shift
  done
  if [ "$want_release" = 1 ] && [ "$want_gui" = 0 ]; then usage; return 2; fi
  if [ "$publisher" = 1 ] && [ "$want_release" = 0 ]; then usage; return 2; fi
  # The release folder of older instructions stands for --catalogues.
  if [ "$want_release" = 1 ] && [ -z "$PUBLISHER_CATALOGUES" ] && [ -n "${TAVRIN_RELEASE_CATALOGUES:-}" ]; then
    take_publisher_option --catalogues "$TAVRIN_RELEASE_CATALOGUES"
  fi
  # A release is configured with the publisher's data, or as a sample; the tests' builds keep
  # what they have.
  if [ "$want_release" = 1 ]; then prepare_publisher_data || return 2; fi
  # What ships is built against the optimised GUI library, and so are its tests then.
  # shellcheck disable=SC2034  # read by scripts/windows/gui_library.sh
  if [ "$want_release" = 1 ]; then GUI_LIBRARY_GRADE=release; fi
  mkdir -p "$OUT"
  TIMINGS_FILE=$OUT/timings.txt
  echo "-- $(date -u '+%Y-%m-%d %H:%M') $*" >>"$TIMINGS_FILE"
  if [ "$want_gui" = 1 ]; then
    stage "packages" install_windows_packages gui
  else
    stage "packages" install_windows_packages
  fi
  [ "$only_install" = 1 ] && return 0

  local here
  here=$(run_arch)
  if [ "$here" = x86_64 ]; then
    echo "This machine cannot run 32-bit programs: running the 64-bit build under Wine instead."
    # The shipping target must build all the same; its tests are built where they run.
    use_arch i686
    stage "compression libraries i686" build_compression_library
    if [ "$emulated_32" = 1 ]; then
      stage "core+cli+tests build i686" build_programs core_tests.exe
    else
      stage "core+cli build i686 (not run here)" build_programs
    fi
  fi
  use_arch "$here"
  stage "compression libraries $ARCH" build_compression_library
  stage "core+cli+tests build $ARCH" build_programs core_tests.exe
  stage "core tests under wine ($ARCH)" run_core_tests
  stage "linux reference cli" build_linux_cli
  stage "cli compared ($ARCH)" compare_cli
  stage "cli with /paths ($ARCH)" check_cli_slash_paths
  stage "cli system check ($ARCH)" check_cli_system_check
  stage "cli system settings set and deleted ($ARCH)" check_cli_system_settings
  stage "cli report ($ARCH)" check_cli_report
  stage "cli triage ($ARCH)" check_cli_triage
  stage "cli repair from a server ($ARCH)" check_cli_server_repair

  if [ "$want_gui" = 1 ]; then
    # The window's tests run on the build this machine can run. The same build folder is
    # configured again beside the GUI library, with the core tests among its targets: they must
    # still build where its zlib is in the prefixes.
    stage "gui library $ARCH" build_gui_library
    stage "gui+tests build $ARCH" build_programs tavrin-doctor.exe gui_tests.exe core_tests.exe \
      tavrin-doctor-assistant.exe assistant_gui_tests.exe
    stage "gui tests under wine ($ARCH)" run_gui_tests
    stage "assistant tests under wine ($ARCH)" run_assistant_gui_tests
  fi
  if [ "$want_release" = 1 ]; then
    stage "screenshots ($ARCH)" screenshots "$BUILD/tavrin-doctor.exe"
    # The zip ships the 32-bit programs; beside the 64-bit stand-in they are built here.
    use_arch i686
    if [ "$here" = x86_64 ]; then
      stage "gui library i686" build_gui_library
      stage "gui build i686" build_programs tavrin-doctor.exe tavrin-doctor-assistant.exe
    fi
    stage "release zip" package_windows
  fi
  if [ "$emulated_32" = 1 ] && [ "$here" = x86_64 ]; then run_emulated_32; fi
}

# Sourcing the script (bash -c '. scripts/build-windows.sh; build_wx') runs one step alone.
if [ "${BASH_SOURCE[0]}" = "$0" ]; then main "$@"; fi
