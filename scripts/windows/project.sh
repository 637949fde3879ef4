# This project cross-built with MinGW-w64: its prefix of libraries, the CMake build, and a look
# at the window's program.
# shellcheck shell=bash

# The header-only libraries are the machine's own, but /usr/include itself (glibc's headers) must
# never reach the MinGW compiler: only their folders are linked into a prefix of our own, and
# their CMake package files are copied so that they point there. utfcpp's finds its headers four
# folders above itself (Debian keeps it in lib/<multiarch>/cmake/utf8cpp), so its copy goes four
# folders below the prefix, and configure_project names it.
UTF8CPP_CONFIG_DIR=lib/host/cmake/utf8cpp
prepare_header_libraries() {
  mkdir -p "$PREFIX/include" "$PREFIX/share/cmake" "$PREFIX/$(dirname "$UTF8CPP_CONFIG_DIR")"
  ln -sfn /usr/include/CLI "$PREFIX/include/CLI"
  ln -sfn /usr/include/nlohmann "$PREFIX/include/nlohmann"
  ln -sfn /usr/include/utf8cpp "$PREFIX/include/utf8cpp"
  rm -rf "$PREFIX/share/cmake/CLI11" "$PREFIX/share/cmake/nlohmann_json" \
    "${PREFIX:?}/$UTF8CPP_CONFIG_DIR"
  cp -R /usr/share/cmake/CLI11 /usr/share/cmake/nlohmann_json "$PREFIX/share/cmake/"
  cp -R "$(dirname "$(dpkg -L libutfcpp-dev | grep '/utf8cppConfig\.cmake$')")" \
    "$PREFIX/$UTF8CPP_CONFIG_DIR"
  # Its version file turns away a 32-bit build (it records the pointer size of the machine that
  # packaged it), though the library is headers only; without it any build takes the package.
  rm -f "$PREFIX/$UTF8CPP_CONFIG_DIR/utf8cppConfigVersion.cmake"
}

# GoogleTest from the sources that Debian's googletest package installs.
build_googletest() {
  [ -f "$PREFIX/lib/libgtest.a" ] && return 0
  cmake -S /usr/src/googletest -B "$OUT/$ARCH/googletest-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-i686.cmake" -DTAVRIN_MINGW_HOST="$HOST" \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" \
    -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=OFF >/dev/null
  cmake --build "$OUT/$ARCH/googletest-build" --parallel "$JOBS" >/dev/null
  cmake --install "$OUT/$ARCH/googletest-build" >/dev/null
}

# configure_project [extra CMake arguments...]
configure_project() {
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-i686.cmake" -DTAVRIN_MINGW_HOST="$HOST" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$WINE" -DTAVRIN_WINDOWS_PREFIXES="$PREFIX;$COMPRESSION;$DEPS" \
    -Dutf8cpp_DIR="$PREFIX/$UTF8CPP_CONFIG_DIR" \
    -DTAVRIN_BUILD_BENCH=OFF -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST \
    "${PUBLISHER_CMAKE_ARGS[@]}" "$@" >/dev/null
}

# build_programs TARGET...: the core, the CLI and the named targets of this project. The
# window's targets (tavrin-doctor.exe, gui_tests.exe) are built against the GUI library that
# build_gui_library chose, the others beside whatever $DEPS holds: nothing for a target without
# the GUI library, the GUI library's own zlib where it is there, and both must build. The tests
# are listed when CTest runs (PRE_TEST), so a build that cannot run here still links.
build_programs() {
  local gui=OFF target
  for target in "$@"; do
    case $target in
      tavrin-doctor.exe | gui_tests.exe | tavrin-doctor-assistant.exe | assistant_gui_tests.exe) gui=ON ;;
    esac
  done
  prepare_header_libraries
  build_googletest
  if [ "$gui" = ON ]; then
    configure_project -DTAVRIN_BUILD_GUI=ON -DwxWidgets_CONFIG_EXECUTABLE="$DEPS/bin/wx-config"
  else
    configure_project -DTAVRIN_BUILD_GUI=OFF
  fi
  ninja -C "$BUILD" -j "$JOBS" tavrin_core tavrin-doctor-cli.exe "$@"
  if [ "$gui" = ON ]; then
    for target in "$@"; do
      case $target in tavrin-doctor.exe | tavrin-doctor-assistant.exe)
        check_gui_resources "$BUILD/$target" ;;
      esac
    done
  fi
}

# The window's program: both icon groups and exactly one manifest must be there (windres
# decompiles its resource section), and it must be a GUI-subsystem program needing no DLL beyond
# those that come with Windows (WinHTTP and CRYPT32 among them, for repairs over HTTPS).
check_gui_resources() {
  local program=$1 resources name dlls
  resources=$("$HOST"-windres -i "$program" -O rc)
  for name in SAMPLE AAAAAAAA; do
    grep -q "Name: \"$name\"" <<<"$resources" || { echo "icon group $name missing" >&2; return 1; }
  done
  [ "$(grep -c 'RT_MANIFEST' <<<"$resources")" = 1 ] || { echo "not one manifest" >&2; return 1; }
  grep -q 'level=""asInvoker"" uiAccess=""false""' <<<"$resources" ||
    { echo "manifest without asInvoker" >&2; return 1; }
  local want_arch=x86
  [ "$ARCH" = x86_64 ] && want_arch=amd64
  [ "$(grep -c "processorArchitecture=\"\"$want_arch\"\"" <<<"$resources")" = 2 ] ||
    { echo "manifest not for $want_arch" >&2; return 1; }
  dlls=$("$HOST"-objdump -p "$program" | sed -n 's/^\s*DLL Name: //p' | tr '[:lower:]' '[:upper:]' |
    grep -v -x -E '(ADVAPI32|COMCTL32|COMDLG32|CRYPT32|GDI32|KERNEL32|MSVCRT|OLE32|OLEACC|OLEAUT32|SHELL32|SHLWAPI|USER32|UXTHEME|VERSION|WINHTTP|WINSPOOL\.DRV|WS2_32|RPCRT4|UUID|WINMM|IMM32)(\.DLL)?' || true)
  [ -z "$dlls" ] || { echo "needs DLLs beside it: $dlls" >&2; return 1; }
  grep -q '^Subsystem.*(Windows GUI)' <<<"$("$HOST"-objdump -p "$program")" ||
    { echo "not a GUI-subsystem program" >&2; return 1; }
  check_dpi_awareness "$program" "$resources" || return 1
  echo "GUI subsystem; icon groups SAMPLE and AAAAAAAA, one asInvoker manifest; system DLLs only"
}

# The assistant declares per-monitor DPI awareness in its manifest; the designed window declares
# none, and Windows scales it as a bitmap.
check_dpi_awareness() {
  local program=$1 resources=$2
  if [ "$(basename "$program")" = tavrin-doctor-assistant.exe ]; then
    if ! grep -q 'PerMonitorV2,PerMonitor' <<<"$resources" ||
      ! grep -q 'true/pm' <<<"$resources"; then
      echo "assistant manifest without per-monitor DPI awareness" >&2
      return 1
    fi
    echo "per-monitor DPI aware (PerMonitorV2, true/pm)"
  elif grep -q -i 'dpiAware' <<<"$resources"; then
    echo "$program declares DPI awareness" >&2
    return 1
  fi
}
