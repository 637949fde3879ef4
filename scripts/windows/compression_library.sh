# The core's compression libraries for MinGW: zlib and minizip (zlib's contrib/minizip) from
# Debian's zlib source, static, cached.
# shellcheck shell=bash
#
# The core reads gzip and zip crash logs and reads and writes repair packs (zip archives), so
# every Windows build needs them, --core-only too. They
# are built once per target below $CACHE/msw-core/<arch>-<key>, keyed as the GUI library is
# (gui_library.sh: the source package's version, the compiler, the target and these build steps),
# in a folder of their own so that neither cache's clean-up touches the other. A build cut short
# leaves no stamp and is built again. $OUT/<arch>/compression links to the one in use. zlib is
# compiled by the GUI library's own step (build_zlib), into this prefix.

# minizip: the zip reader and writer and their file-access layer (the core routes that through
# its own file handle, so iowin32 is not needed). Packs are never encrypted: NOCRYPT.
build_minizip() {
  local src objects=() file
  src=$(fetch_source zlib)/contrib/minizip
  rm -rf "$OUT/$ARCH/minizip-build" && mkdir -p "$OUT/$ARCH/minizip-build"
  for file in ioapi unzip zip; do
    $CC_HOST -O2 -DNOCRYPT -I"$DEPS/include" -c "$src/$file.c" \
      -o "$OUT/$ARCH/minizip-build/$file.o"
    objects+=("$OUT/$ARCH/minizip-build/$file.o")
  done
  mkdir -p "$DEPS/lib" "$DEPS/include/minizip"
  "$HOST"-ar rcs "$DEPS/lib/libminizip.a" "${objects[@]}"
  install -m 644 -t "$DEPS/include/minizip" "$src/unzip.h" "$src/zip.h" "$src/ioapi.h"
}

# The digest naming this target's compression libraries: what they are built from and how.
compression_library_key() {
  {
    find "$SOURCES" -maxdepth 1 -name 'zlib_*.dsc' -printf '%f\n' | sort
    "$CC_HOST" --version | head -n 1
    echo "$ARCH"
    declare -f build_zlib build_minizip
  } | sha256sum | cut -c 1-16
}

build_compression_library() {
  local prefix
  enable_source_packages
  install_packages
  fetch_source zlib >/dev/null
  prefix=$CACHE/msw-core/$ARCH-$(compression_library_key)
  mkdir -p "$OUT/$ARCH" && ln -sfn "$prefix" "$COMPRESSION"
  if [ -f "$prefix/.complete" ]; then
    echo "compression libraries from the cache: $prefix"
    return 0
  fi
  # One build per target is kept: the ones of other keys are out of date.
  mkdir -p "$CACHE/msw-core"
  find "$CACHE/msw-core" -maxdepth 1 -name "$ARCH-*" ! -path "$prefix" -exec rm -rf {} +
  rm -rf "$prefix"
  DEPS=$prefix build_zlib
  DEPS=$prefix build_minizip
  touch "$prefix/.complete"
}
