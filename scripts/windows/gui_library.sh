# The GUI library for MinGW: zlib, libpng and wxWidgets from Debian's sources, static, cached.
# shellcheck shell=bash
#
# Built once per target and grade and kept outside the clone, below
# $CACHE/msw/<arch>-<grade>-<key>: the key is a digest of the source packages' versions, the
# compiler, the options and these build steps themselves, so any change to one of them builds
# afresh. A build cut short leaves no stamp and is built again. $OUT/<arch>/deps links to the one
# in use (CMakePresets.json names it).
#
# The grade: "tests" (the default) compiles wxWidgets without optimisation. That library is built
# on every new machine and only ever runs the window's tests, so its compile time counts and its
# speed does not (it compiles in about half the time). "release" keeps wx's own optimisation, for
# the programs that ship (build-windows.sh --release).
GUI_LIBRARY_GRADE=${GUI_LIBRARY_GRADE:-tests}

CACHE=${TAVRIN_CACHE_DIR:-/var/cache/tavrin-doctor}
if ! mkdir -p "$CACHE" 2>/dev/null || [ ! -w "$CACHE" ]; then
  CACHE=${XDG_CACHE_HOME:-$HOME/.cache}/tavrin-doctor
fi
SOURCES=$CACHE/src  # unpacked Debian source packages, shared by both targets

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

# wx's options that follow from the grade.
wx_grade_options() {
  case $GUI_LIBRARY_GRADE in
    tests) echo --disable-optimise ;;
    release) ;;
    *) echo "unknown GUI library grade: $GUI_LIBRARY_GRADE" >&2; return 1 ;;
  esac
}

build_wx() {
  local src grade_options
  read -ra grade_options <<<"$(wx_grade_options)"
  src=$(fetch_source wxwidgets3.2)
  rm -rf "$OUT/$ARCH/wx-build" && mkdir -p "$OUT/$ARCH/wx-build"
  (cd "$OUT/$ARCH/wx-build" &&
    "$src/configure" --host="$HOST" --build="$(gcc -dumpmachine)" --prefix="$DEPS" \
      "${WX_OPTIONS[@]}" "${grade_options[@]}" \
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
    declare -f build_zlib build_libpng build_wx wx_grade_options
    printf '%s\n' "${WX_OPTIONS[@]}" "$GUI_LIBRARY_GRADE"
  } | sha256sum | cut -c 1-16
}

build_gui_library() {
  enable_source_packages
  install_packages
  fetch_source zlib >/dev/null
  fetch_source libpng1.6 >/dev/null
  fetch_source wxwidgets3.2 >/dev/null
  wx_grade_options >/dev/null || return 1
  DEPS=$CACHE/msw/$ARCH-$GUI_LIBRARY_GRADE-$(gui_library_key)
  export PATH=$DEPS/bin:$PATH
  mkdir -p "$OUT/$ARCH" && ln -sfn "$DEPS" "$OUT/$ARCH/deps"
  if [ -f "$DEPS/.complete" ]; then
    echo "GUI library from the cache: $DEPS"
    return 0
  fi
  # One build per target and grade is kept: the ones of other keys are out of date, and so are
  # those named before there were grades (<arch>-<key>).
  mkdir -p "$CACHE/msw"
  find "$CACHE/msw" -maxdepth 1 -name "$ARCH-*" ! -path "$DEPS" \
    \( -name "$ARCH-$GUI_LIBRARY_GRADE-*" -o ! \( -name "$ARCH-tests-*" -o -name "$ARCH-release-*" \) \) \
    -exec rm -rf {} +
  rm -rf "$DEPS"
  build_zlib
  build_libpng
  build_wx
  touch "$DEPS/.complete"
}
