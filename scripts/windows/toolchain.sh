# The Windows targets and what cross-building and running them needs: MinGW-w64 and Wine.
# shellcheck shell=bash

OUT=${TAVRIN_WINDOWS_OUT:-$ROOT/build-windows}
JOBS=${JOBS:-2}
export WINEDEBUG=-all
# No Wine Mono or Gecko: nothing here needs .NET or HTML, and their install prompt needs a display.
export WINEDLLOVERRIDES="mscoree,mshtml="

# use_arch i686|x86_64: selects the target and its folders below $OUT.
# shellcheck disable=SC2034  # the other stages read them
use_arch() {
  ARCH=$1
  HOST=$ARCH-w64-mingw32
  # The posix thread model everywhere, so that wx, GoogleTest and our code share one libstdc++.
  CC_HOST="$HOST"-gcc-posix
  CXX_HOST="$HOST"-g++-posix
  PREFIX=$OUT/$ARCH/prefix  # GoogleTest and the header-only libraries
  DEPS=$OUT/$ARCH/deps      # zlib, libpng and wxWidgets, with bin/wx-config (in the cache)
  COMPRESSION=$OUT/$ARCH/compression  # zlib for the core (in the cache)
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

# The target whose programs run here: the shipping 32-bit one, or the 64-bit stand-in.
run_arch() {
  if runs_32_bit; then echo i686; else echo x86_64; fi
}

# windows_packages [gui]: the packages every Windows run needs (with "gui", also those that run
# the window under Xvfb and take its pictures). python3 and openssl run the HTTPS tests' server and
# make its certificates. The 32-bit C library brings the loader whose
# start tells whether this machine runs 32-bit programs (runs_32_bit); zlib is for the Linux CLI
# the Windows one is compared with.
windows_packages() {
  echo g++-mingw-w64-i686 binutils-mingw-w64-i686 cmake ninja-build \
    libgtest-dev libcli11-dev libutfcpp-dev nlohmann-json3-dev zlib1g-dev libc6:i386 \
    python3 openssl
  if [ "${1:-}" = gui ]; then echo dpkg-dev xvfb xauth xdotool imagemagick fonts-arphic-uming; fi
}

# Wine for the target that runs here: 32-bit Wine (and its many i386 libraries) only where 32-bit
# programs run, else the 64-bit stand-in's toolchain and 64-bit Wine.
wine_packages() {
  if runs_32_bit; then
    echo wine wine32:i386
  else
    echo wine wine64 g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64
  fi
}

# install_windows_packages [gui]: all of them, the package lists read once (with "gui" also those
# of the source packages the GUI library is built from).
install_windows_packages() {
  enable_i386_packages
  if [ "${1:-}" = gui ]; then enable_source_packages; fi
  # shellcheck disable=SC2046  # one word a package
  install_packages $(windows_packages "$@")
  # shellcheck disable=SC2046
  install_packages $(wine_packages)
}
