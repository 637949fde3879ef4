# The core's compression library for MinGW: zlib from Debian's zlib source, static, cached.
# (minizip, zlib's zip reader and writer, is kept in third_party/minizip and built by CMake.)
# shellcheck shell=bash
#
# The core reads gzip and zip crash logs and reads and writes repair packs (zip archives), so
# every Windows build needs zlib, --core-only too. It is built once per target below
# $CACHE/msw-core/<arch>-<key>, keyed as the GUI library is (gui_library.sh: the source package's
# version, the compiler, the target and the build step), in a folder of its own so that neither
# cache's clean-up touches the other. A build cut short leaves no stamp and is built again.
# $OUT/<arch>/compression links to the one in use. zlib is compiled by the GUI library's own step
# (build_zlib), into this prefix.

# The digest naming this target's compression library: what it is built from and how.
compression_library_key() {
  {
    find "$SOURCES" -maxdepth 1 -name 'zlib_*.dsc' -printf '%f\n' | sort
    "$CC_HOST" --version | head -n 1
    echo "$ARCH"
    declare -f build_zlib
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
    echo "compression library from the cache: $prefix"
    return 0
  fi
  # One build per target is kept: the ones of other keys are out of date.
  mkdir -p "$CACHE/msw-core"
  find "$CACHE/msw-core" -maxdepth 1 -name "$ARCH-*" ! -path "$prefix" -exec rm -rf {} +
  rm -rf "$prefix"
  DEPS=$prefix build_zlib
  touch "$prefix/.complete"
}
