#!/usr/bin/env bash
# Cross-builds the 32-bit Windows programs with MinGW-w64 and runs them under Wine.
#
#   scripts/build-windows.sh            core library, CLI, tests, the GUI with wxWidgets (cached
#                                       outside the clone); core tests, CLI and the window's tests
#                                       under Wine (CI runs this)
#   scripts/build-windows.sh --gui      also the release zip and screenshots of the program
#   scripts/build-windows.sh --no-gui   only the core library, CLI and core tests
#   scripts/build-windows.sh --install  only install the cross toolchain and Wine
#   scripts/build-windows.sh --emulated-32  also run the 32-bit programs through qemu-i386 where the
#                                       kernel cannot (slow; a check by hand, see run_emulated_32)
#
# Runs as root on Debian 12 (or with sudo); installs only what is missing. Everything it builds
# goes below build-windows/<arch>/, but wxWidgets with zlib and libpng below the cache
# (TAVRIN_CACHE_DIR, by default /var/cache/tavrin-doctor). Each stage's time is appended to
# build-windows/timings.txt.
#
# 32-bit Wine needs a kernel that runs 32-bit Linux programs. Where it cannot (some virtual
# machines leave IA-32 emulation out), the same sources are also built for 64-bit Windows and
# those programs run under 64-bit Wine instead; the 32-bit ones are then only built (the 32-bit
# GUI with --gui).
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
OUT=${TAVRIN_WINDOWS_OUT:-$ROOT/build-windows}
JOBS=${JOBS:-2}
export WINEDEBUG=-all
# No Wine Mono or Gecko: nothing here needs .NET or HTML, and their install prompt needs a display.
export WINEDLLOVERRIDES="mscoree,mshtml="

# use_arch i686|x86_64: selects the target and its folders below $OUT.
use_arch() {
  ARCH=$1
  HOST=$ARCH-w64-mingw32
  # The posix thread model everywhere, so that wx, GoogleTest and our code share one libstdc++.
  CC_HOST="$HOST"-gcc-posix
  CXX_HOST="$HOST"-g++-posix
  PREFIX=$OUT/$ARCH/prefix  # GoogleTest and the header-only libraries
  DEPS=$OUT/$ARCH/deps      # zlib, libpng and wxWidgets, with bin/wx-config (in the cache)
  BUILD=$OUT/$ARCH/build    # the CMake build of this project
  if [ "$ARCH" = i686 ]; then
    WINE=wine
    export WINEPREFIX=$OUT/wine32 WINEARCH=win32
  else
    WINE=/usr/lib/wine/wine64
    export WINEPREFIX=$OUT/wine64 WINEARCH=win64
  fi
}

# Whether this machine runs 32-bit Linux programs (32-bit Wine is one) natively. Through qemu-i386
# registered with binfmt_misc they start too, but 32-bit Wine is then far too slow for the tests
# and loses signals it relies on, so that does not count.
runs_32_bit() {
  [ ! -e /proc/sys/fs/binfmt_misc/qemu-i386 ] && /lib/ld-linux.so.2 --version >/dev/null 2>&1
}

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# stage NAME COMMAND...: runs a step and records how long it took.
stage() {
  local name=$1 start end
  shift
  echo "== $name"
  start=$(date +%s)
  "$@"
  end=$(date +%s)
  printf '%-28s %5d s\n' "$name" $((end - start)) | tee -a "$OUT/timings.txt"
}

missing_packages() {
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      echo "$package"
  done
}

apt_install() {
  local missing
  missing=$(missing_packages "$@")
  [ -z "$missing" ] && return 0
  # shellcheck disable=SC2086  # one line, package names split on the newlines
  echo "Installing:" $missing
  as_root apt-get update -qq
  # shellcheck disable=SC2086
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
}

install_toolchain() {
  apt_install g++-mingw-w64-i686 binutils-mingw-w64-i686 cmake ninja-build \
    libgtest-dev libcli11-dev libutfcpp-dev nlohmann-json3-dev
  runs_32_bit || apt_install g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64
}

# 32-bit Wine needs the i386 architecture; wine32 brings the 32-bit loader the tests run in.
install_wine() {
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    as_root dpkg --add-architecture i386
    as_root apt-get update -qq
  fi
  apt_install wine wine32:i386
  runs_32_bit || apt_install wine64
}

install_gui_tools() {
  apt_install dpkg-dev xvfb xauth xdotool imagemagick fonts-wqy-zenhei
}


# ---- GUI library: zlib, libpng and wxWidgets from Debian's sources, static for MinGW -------------
# Built once per target and kept outside the clone, below $CACHE/msw/<arch>-<key>: the key is a
# digest of the source packages' versions, the compiler, the options and these build steps
# themselves, so any change to one of them builds afresh. A build cut short leaves no stamp and
# is built again. $OUT/<arch>/deps links to the one in use (CMakePresets.json names it).
CACHE=${TAVRIN_CACHE_DIR:-/var/cache/tavrin-doctor}
if ! mkdir -p "$CACHE" 2>/dev/null || [ ! -w "$CACHE" ]; then
  CACHE=${XDG_CACHE_HOME:-$HOME/.cache}/tavrin-doctor
fi
SOURCES=$CACHE/src  # unpacked Debian source packages, shared by both targets

# apt-get source needs a deb-src entry for the suite the machine runs.
enable_source_packages() {
  local targets
  # shellcheck disable=SC2016  # $(TARGET_OF) is apt's own placeholder
  targets=$(apt-get indextargets --format '$(TARGET_OF)' 2>/dev/null || true)
  grep -qx deb-src <<<"$targets" && return 0
  local suite
  # shellcheck source=/dev/null
  suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
  as_root tee /etc/apt/sources.list.d/tavrin-deb-src.sources >/dev/null <<SOURCES
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $suite $suite-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
  as_root apt-get update -qq
}

# fetch_source PACKAGE: unpacks Debian's source of PACKAGE once; prints its directory.
fetch_source() {
  local package=$1 dir
  mkdir -p "$SOURCES"
  dir=$(find "$SOURCES" -maxdepth 1 -mindepth 1 -type d -name "$package-*" | head -n 1)
  if [ -z "$dir" ]; then
    (cd "$SOURCES" && apt-get source -qq "$package" >/dev/null 2>&1)
    dir=$(find "$SOURCES" -maxdepth 1 -mindepth 1 -type d -name "$package-*" | head -n 1)
  fi
  echo "$dir"
}

# Debian's zlib source has no Windows makefile; the library is its C files, so compile them.
build_zlib() {
  local src objects=() file
  src=$(fetch_source zlib)
  rm -rf "$OUT/$ARCH/zlib-build" && mkdir -p "$OUT/$ARCH/zlib-build"
  for file in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast \
    inflate inftrees trees uncompr zutil; do
    $CC_HOST -O2 -c "$src/$file.c" -o "$OUT/$ARCH/zlib-build/$file.o"
    objects+=("$OUT/$ARCH/zlib-build/$file.o")
  done
  mkdir -p "$DEPS/lib" "$DEPS/include"
  "$HOST"-ar rcs "$DEPS/lib/libz.a" "${objects[@]}"
  install -m 644 -t "$DEPS/include" "$src/zlib.h" "$src/zconf.h"
}

build_libpng() {
  local src
  src=$(fetch_source libpng1.6)
  rm -rf "$OUT/$ARCH/png-build" && mkdir -p "$OUT/$ARCH/png-build"
  (cd "$OUT/$ARCH/png-build" &&
    "$src/configure" --host="$HOST" --prefix="$DEPS" --disable-shared --enable-static \
      CC="$CC_HOST" CPPFLAGS="-I$DEPS/include" LDFLAGS="-L$DEPS/lib" >/dev/null &&
    make -j "$JOBS" >make.log 2>&1 && make install >install.log 2>&1)
}

# Only the parts the tool uses: base and core (with the PNG handler, the common dialogs, buttons,
# static texts and the status bar). The optional libraries (net, xml, html, xrc, aui, ...) are
# left out. wx's --disable-all-features would cut further, but its MSW sources do not build with
# it (datetime.cpp needs wxRegKey, the file dialog needs radio buttons, the directory dialog's
# filter needs wxChoice). Precompiled headers: every wx source begins with the same headers.
WX_OPTIONS=(
  --disable-shared --enable-unicode --with-msw --enable-pch
  --with-libpng=sys --with-zlib=sys --without-libjpeg --without-libtiff --without-expat
  --without-regex --without-liblzma --without-libcurl --without-opengl
  --disable-xrc --disable-html --disable-htmlhelp --disable-richtext
  --disable-aui --disable-propgrid --disable-ribbon --disable-stc --disable-webview
  --disable-mediactrl --disable-sockets --disable-protocols --disable-url --disable-fs_inet
  --disable-webrequest --disable-svg --disable-postscript --disable-printarch
  --disable-docview --disable-mdi --disable-grid --disable-dataviewctrl --disable-treelist
  --disable-help --disable-debugreport --disable-tests
)

build_wx() {
  local src
  src=$(fetch_source wxwidgets3.2)
  rm -rf "$OUT/$ARCH/wx-build" && mkdir -p "$OUT/$ARCH/wx-build"
  (cd "$OUT/$ARCH/wx-build" &&
    "$src/configure" --host="$HOST" --build="$(gcc -dumpmachine)" --prefix="$DEPS" \
      "${WX_OPTIONS[@]}" \
      CC="$CC_HOST" CXX="$CXX_HOST" CPPFLAGS="-I$DEPS/include" LDFLAGS="-L$DEPS/lib" >configure.log &&
    make -j "$JOBS" >make.log 2>&1 && make install >/dev/null) ||
    { tail -n 30 "$OUT/$ARCH/wx-build/make.log" >&2; return 1; }
}

# The digest naming this target's GUI library: what it is built from and how.
gui_library_key() {
  {
    find "$SOURCES" -maxdepth 1 -name '*.dsc' -printf '%f\n' | sort
    "$CXX_HOST" --version | head -n 1
    echo "$ARCH"
    declare -f build_zlib build_libpng build_wx
    printf '%s\n' "${WX_OPTIONS[@]}"
  } | sha256sum | cut -c 1-16
}

build_gui_library() {
  enable_source_packages
  fetch_source zlib >/dev/null
  fetch_source libpng1.6 >/dev/null
  fetch_source wxwidgets3.2 >/dev/null
  DEPS=$CACHE/msw/$ARCH-$(gui_library_key)
  export PATH=$DEPS/bin:$PATH
  mkdir -p "$OUT/$ARCH" && ln -sfn "$DEPS" "$OUT/$ARCH/deps"
  if [ -f "$DEPS/.complete" ]; then
    echo "GUI library from the cache: $DEPS"
    return 0
  fi
  # One build per target is kept: the ones of other keys are out of date.
  mkdir -p "$CACHE/msw"
  find "$CACHE/msw" -maxdepth 1 -name "$ARCH-*" ! -path "$DEPS" -exec rm -rf {} +
  rm -rf "$DEPS"
  build_zlib
  build_libpng
  build_wx
  touch "$DEPS/.complete"
}

# ---- core library, CLI and core tests --------------------------------------------------------------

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

# A Wine prefix of our own, created once (the first start takes a while).
prepare_wine() {
  [ -f "$WINEPREFIX/system.reg" ] && return 0
  "$WINE" wineboot --init >/dev/null 2>&1
  wineserver --wait
}

# configure_project [extra CMake arguments...]
configure_project() {
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-i686.cmake" -DTAVRIN_MINGW_HOST="$HOST" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$WINE" -DTAVRIN_WINDOWS_PREFIXES="$PREFIX;$DEPS" \
    -Dutf8cpp_DIR="$PREFIX/$UTF8CPP_CONFIG_DIR" \
    -DTAVRIN_BUILD_BENCH=OFF -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST "$@" >/dev/null
}

build_core() {
  prepare_header_libraries
  build_googletest
  # The tests are listed when CTest runs (PRE_TEST), so a build that cannot run here still links.
  configure_project -DTAVRIN_BUILD_GUI=OFF
  ninja -C "$BUILD" -j "$JOBS" tavrin_core tavrin-doctor-cli.exe core_tests.exe
}

# run_core_tests [GoogleTest arguments...]
run_core_tests() {
  prepare_wine
  (cd "$BUILD/tests" && "$WINE" core_tests.exe --gtest_brief=1 "$@")
}

# The Linux CLI, the reference the Windows CLI must match: the project's own build when there is
# one (scripts/test.sh made it), else a CLI-only build in a folder of our own.
build_linux_cli() {
  LINUX_CLI_DIR=${TAVRIN_LINUX_BUILD:-$ROOT/build}
  if [ ! -f "$LINUX_CLI_DIR/CMakeCache.txt" ]; then
    LINUX_CLI_DIR=$OUT/linux
    [ -f "$LINUX_CLI_DIR/CMakeCache.txt" ] ||
      cmake -S "$ROOT" -B "$LINUX_CLI_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRIN_BUILD_GUI=OFF \
        -DTAVRIN_BUILD_TESTS=OFF -DTAVRIN_BUILD_BENCH=OFF >/dev/null
  fi
  cmake --build "$LINUX_CLI_DIR" --target tavrin-doctor-cli --parallel "$JOBS" >/dev/null
}

# Both CLIs on the same trees: the verification JSON and the exported catalogue bytes (of a tree
# with Chinese names) must be identical. Each run gets a fresh copy, since verify writes the
# release marker into the game directory.
compare_cli() {
  local work=$OUT/$ARCH/compare linux_cli=${LINUX_CLI_DIR:-$OUT/linux}/tavrin-doctor-cli kind
  rm -rf "$work" && mkdir -p "$work"
  for kind in linux windows; do
    cp -R "$ROOT/examples/sample-install" "$work/game-$kind"
    mkdir -p "$work/game-$kind/Tavrin_Data/存档"
    printf '玩家数据' >"$work/game-$kind/Tavrin_Data/存档/第一关.sav"
    printf 'x' >"$work/game-$kind/名.txt"
    cp -R "$ROOT/examples/sample-install" "$work/verify-$kind"
  done
  # Both read the catalogue by the same path, which the JSON names.
  cp "$ROOT/examples/catalogues/1.0.3" "$work/1.0.3"
  (cd "$work" &&
    "$linux_cli" verify verify-linux --catalogues . --json >verify-linux.json &&
    "$linux_cli" export game-linux -o export-linux.dat >/dev/null)
  # Wine starts in the Windows form of the current folder, so relative paths need no mapping.
  (cd "$work" &&
    "$WINE" "$BUILD/tavrin-doctor-cli.exe" verify verify-windows --catalogues . --json \
      >verify-windows.json &&
    "$WINE" "$BUILD/tavrin-doctor-cli.exe" export game-windows -o export-windows.dat >/dev/null)
  tr -d '\r' <"$work/verify-windows.json" >"$work/verify-windows.lf.json"
  diff "$work/verify-linux.json" "$work/verify-windows.lf.json"
  cmp "$work/export-linux.dat" "$work/export-windows.dat"
  echo "verify JSON and export catalogue ($(stat -c %s "$work/export-linux.dat") bytes) identical"
}

# On Windows a path may begin with "/" (the current drive's root), and options are "-x" and
# "--name" only. Wine's drive Z: is the Linux root, so a tree's absolute Linux path is such a
# path: verify must take it and give the Linux JSON; diagnose on a folder that is no game must
# name the log it looked for as one Windows path (after compare_cli, whose trees it uses).
check_cli_slash_paths() {
  local work=$OUT/$ARCH/compare cli=$BUILD/tavrin-doctor-cli.exe status=0 log
  local linux_cli=${LINUX_CLI_DIR:-$OUT/linux}/tavrin-doctor-cli
  cp -R "$ROOT/examples/sample-install" "$work/verify-slash"
  cp -R "$ROOT/examples/sample-install" "$work/verify-slash-linux"
  (cd "$work" &&
    "$WINE" "$cli" verify "$work/verify-slash" --catalogues "$work" -j 2 --json >verify-slash.json &&
    "$linux_cli" verify "$work/verify-slash-linux" --catalogues "$work" --json \
      >verify-slash-linux.json)
  tr -d '\r' <"$work/verify-slash.json" | diff "$work/verify-slash-linux.json" -
  mkdir -p "$work/notgame"
  (cd "$work" && "$WINE" "$cli" diagnose "$work/notgame" >/dev/null 2>diagnose-slash.err) ||
    status=$?
  log="${work//\//\\}\\notgame\\Tavrin_Data\\output_log.txt"
  if [ "$status" != 2 ] || ! grep -qF "tavrin-doctor-cli: $log: " "$work/diagnose-slash.err"; then
    echo "diagnose $work/notgame: exit $status, said:" >&2
    cat "$work/diagnose-slash.err" >&2
    return 1
  fi
  echo "verify /path gave the Linux JSON; diagnose /path named $log"
}

# ---- GUI program ---------------------------------------------------------------------------------
# tavrin-doctor.exe and the window's tests against the cached wx, then a look at the program's
# resources (windres decompiles its resource section): both icon groups and exactly one manifest
# must be there, and the program must be a GUI-subsystem one needing no DLL beyond those that
# come with Windows.
build_gui() {
  configure_project -DTAVRIN_BUILD_GUI=ON -DwxWidgets_CONFIG_EXECUTABLE="$DEPS/bin/wx-config"
  ninja -C "$BUILD" -j "$JOBS" tavrin-doctor.exe gui_tests.exe
  check_gui_resources "$BUILD/tavrin-doctor.exe"
}

# The window's tests (tests/gui) under Wine in Xvfb, with the fonts a Chinese Windows has, so that
# the texts are measured as players see them.
run_gui_tests() {
  prepare_wine
  link_chinese_font
  (cd "$BUILD/tests" &&
    xvfb-run -a -s "-screen 0 800x600x24" "$WINE" gui_tests.exe --gtest_brief=1 "$@")
}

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
    grep -v -x -E '(ADVAPI32|COMCTL32|COMDLG32|GDI32|KERNEL32|MSVCRT|OLE32|OLEACC|OLEAUT32|SHELL32|SHLWAPI|USER32|UXTHEME|VERSION|WINSPOOL\.DRV|WS2_32|RPCRT4|UUID|WINMM|IMM32)(\.DLL)?' || true)
  [ -z "$dlls" ] || { echo "needs DLLs beside it: $dlls" >&2; return 1; }
  grep -q '^Subsystem.*(Windows GUI)' <<<"$("$HOST"-objdump -p "$program")" ||
    { echo "not a GUI-subsystem program" >&2; return 1; }
  echo "GUI subsystem; icon groups SAMPLE and AAAAAAAA, one asInvoker manifest; system DLLs only"
}

# ---- a look at the running program ---------------------------------------------------------------
# Starts tavrin-doctor.exe under Wine in Xvfb and saves below $OUT/screenshots, cropped to the
# windows: the start-up notice, the main window, the answer of a verification and the message of
# an export that cannot write its file. The start directory C:\Tavrin (short, for the status bar)
# is a copy of the sample installation with its catalogue, so the directory dialog's answer, the
# start directory, is a sound installation; a folder named checkfile.dat stands where the export
# writes.
screenshots() {
  local program=$1 start
  prepare_wine
  link_chinese_font
  start=$WINEPREFIX/drive_c/Tavrin
  rm -rf "$start" && mkdir -p "$OUT/screenshots"
  cp -R "$ROOT/examples/sample-install" "$start"
  cp "$ROOT/examples/catalogues/1.0.3" "$start/"
  mkdir "$start/checkfile.dat"
  xvfb-run -a -s "-screen 0 1024x768x24" bash "$ROOT/scripts/windows-screenshots.sh" \
    "$WINE" "$program" "$start" "$OUT/screenshots/$ARCH"
}

# Wine's own fonts have no Chinese glyphs, and Wine links system fonts only in CJK locales. Link
# the dialog fonts to WenQuanYi Zen Hei (fonts-wqy-zenhei), as a Chinese Windows has SimSun behind.
# One regedit run (each Wine start is slow under emulation). The values are REG_MULTI_SZ, which a
# REGEDIT4 (ANSI) file spells as hex(7): the strings' bytes, each ended by a zero, then one more.
link_chinese_font() {
  local value font
  grep -q '"wqy-zenhei.ttc,WenQuanYi Zen Hei' "$WINEPREFIX/system.reg" 2>/dev/null && return 0
  value=$(printf '%s\0\0' 'wqy-zenhei.ttc,WenQuanYi Zen Hei' | od -An -v -tx1 | tr -s ' \n' ',' |
    sed 's/^,//; s/,$//')
  {
    printf 'REGEDIT4\r\n\r\n'
    printf '[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontLink\\SystemLink]\r\n'
    for font in Tahoma "MS Shell Dlg" "MS Shell Dlg 2" "Segoe UI"; do
      printf '"%s"=hex(7):%s\r\n' "$font" "$value"
    done
  } >"$WINEPREFIX/drive_c/tavrin-fontlink.reg"
  "$WINE" regedit /S 'C:\tavrin-fontlink.reg'
  wineserver --wait
}

# ---- release folder --------------------------------------------------------------------------------
# build-windows/release/tavrin-doctor-VERSION-windows-x86.zip: both programs (stripped), the Chinese
# README (UTF-8 with a byte-order mark and CRLF, for Notepad), the licence and the third-party
# notices (CRLF), and the release catalogues 1.0.0 to 1.0.3 when TAVRIN_RELEASE_CATALOGUES names
# the folder that holds them.
package_windows() {
  local version name folder file
  version=$(sed -n 's/^project(tavrin-doctor VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")
  name=tavrin-doctor-$version-windows-x86
  folder=$OUT/release/$name
  rm -rf "$folder" "$folder.zip" && mkdir -p "$folder"
  "$HOST"-strip -o "$folder/tavrin-doctor.exe" "$BUILD/tavrin-doctor.exe"
  "$HOST"-strip -o "$folder/tavrin-doctor-cli.exe" "$BUILD/tavrin-doctor-cli.exe"
  { printf '\xef\xbb\xbf'; sed -e "s/@VERSION@/$version/" -e 's/$/\r/' "$ROOT/resources/windows-readme.txt"; } \
    >"$folder/README.txt"
  sed -e 's/$/\r/' "$ROOT/LICENSE" >"$folder/LICENSE.txt"
  sed -e 's/$/\r/' "$ROOT/THIRD-PARTY-NOTICES" >"$folder/THIRD-PARTY-NOTICES.txt"
  if [ -n "${TAVRIN_RELEASE_CATALOGUES:-}" ]; then
    for file in 1.0.0 1.0.1 1.0.2 1.0.3; do
      [ -f "$TAVRIN_RELEASE_CATALOGUES/$file" ] && cp "$TAVRIN_RELEASE_CATALOGUES/$file" "$folder/"
    done
  fi
  (cd "$OUT/release" && cmake -E tar cf "$name.zip" --format=zip "$name")
  echo "release: $OUT/release/$name.zip ($(stat -c %s "$OUT/release/$name.zip") bytes)"
}

# ---- the 32-bit programs under emulation (--emulated-32) ---------------------------------------
# Where the kernel cannot run 32-bit programs, qemu-i386 can, once binfmt_misc hands it i386 ELF
# files (until the next reboot). 32-bit Wine then starts in minutes rather than seconds and qemu
# loses signals it needs: GoogleTest's skip path crashes there, so the tests that skip here (the
# directory link, the AVX-512 kernel qemu lacks, the /proc/cpuinfo check) and the slow kernel-choice
# death tests are left out. Meant for a check by hand, not for CI.
register_qemu_i386() {
  [ -e /proc/sys/fs/binfmt_misc/qemu-i386 ] && return 0
  apt_install qemu-user-static
  local magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
  local mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
  echo ":qemu-i386:M::$magic:$mask:/usr/bin/qemu-i386-static:F" |
    as_root tee /proc/sys/fs/binfmt_misc/register >/dev/null
}

run_emulated_32() {
  register_qemu_i386
  use_arch i686
  stage "core tests under emulated wine (i686)" run_core_tests \
    '--gtest_filter=-Win32Listing.DirectoryLinkIsReportedAndNotFollowed:*/vpclmul:CrcActiveKernel.*:CpuFeatures.AgreesWithProcCpuinfo'
  stage "cli compared (i686, emulated)" compare_cli
  if [ -x "$BUILD/tavrin-doctor.exe" ]; then
    TAVRIN_SCREENSHOT_DEADLINE=2400 stage "screenshots (i686, emulated)" screenshots "$BUILD/tavrin-doctor.exe"
  fi
}

main() {
  local want_gui=1 want_release=0 only_install=0 emulated_32=0 arg
  for arg in "$@"; do
    case $arg in
      --gui) want_release=1 ;;
      --no-gui) want_gui=0 ;;
      --install) only_install=1 ;;
      --emulated-32) emulated_32=1 ;;
      *) echo "usage: $0 [--gui | --no-gui] [--install] [--emulated-32]" >&2; return 2 ;;
    esac
  done
  mkdir -p "$OUT"
  echo "-- $(date -u '+%Y-%m-%d %H:%M') $*" >>"$OUT/timings.txt"
  stage "toolchain install" install_toolchain
  stage "wine install" install_wine
  [ "$want_gui" = 1 ] && stage "gui tools install" install_gui_tools
  [ "$only_install" = 1 ] && return 0

  local run_arch=i686
  runs_32_bit || run_arch=x86_64
  use_arch i686
  stage "core+cli+tests build i686" build_core
  if [ "$run_arch" = x86_64 ]; then
    echo "This machine cannot run 32-bit programs: running the 64-bit build under Wine instead."
    use_arch x86_64
    stage "core+cli+tests build x86_64" build_core
  fi
  stage "core tests under wine ($ARCH)" run_core_tests
  stage "linux reference cli" build_linux_cli
  stage "cli compared ($ARCH)" compare_cli
  stage "cli with /paths ($ARCH)" check_cli_slash_paths

  if [ "$want_gui" = 1 ]; then
    # The window's tests run on the build this machine can run: the shipping 32-bit one, or the
    # 64-bit stand-in. Beside the stand-in the shipping program is built for a release (--gui)
    # only, which keeps a fresh machine's CI run to one wxWidgets build.
    if [ "$run_arch" = x86_64 ] && [ "$want_release" = 1 ]; then
      use_arch i686
      stage "gui library i686" build_gui_library
      stage "gui+tests build i686" build_gui
    fi
    use_arch "$run_arch"
    stage "gui library $ARCH" build_gui_library
    stage "gui+tests build $ARCH" build_gui
    stage "gui tests under wine ($ARCH)" run_gui_tests
    # A second run in the same clone finds the GUI library (its zlib too) beside the core's
    # prefix: the core and its tests must still build then.
    use_arch "$run_arch"
    stage "core rebuilt beside the gui library ($ARCH)" build_core
  fi
  if [ "$want_release" = 1 ] && [ "$want_gui" = 1 ]; then
    stage "screenshots ($ARCH)" screenshots "$BUILD/tavrin-doctor.exe"
    use_arch i686
    stage "release zip" package_windows
  fi
  if [ "$emulated_32" = 1 ] && [ "$run_arch" = x86_64 ]; then run_emulated_32; fi
}

# Sourcing the script (bash -c '. scripts/build-windows.sh; build_wx') runs one step alone.
if [ "${BASH_SOURCE[0]}" = "$0" ]; then main "$@"; fi
