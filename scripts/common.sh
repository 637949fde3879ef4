# Shared by the scripts: install what is missing, time each stage, configure and build out of tree.
# shellcheck shell=bash
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build}

PACKAGES=(
  cmake ninja-build g++ pkg-config python3
  libwxgtk3.2-dev libgtest-dev libcli11-dev libutfcpp-dev nlohmann-json3-dev
  zlib1g-dev libbenchmark-dev libisal-dev libcurl4-openssl-dev openssl
  fonts-wqy-zenhei xvfb xauth valgrind
  wx3.2-i18n locales
  lintian appstream desktop-file-utils
)
# The sanitizer build and the fuzz targets share one clang tree.
# shellcheck disable=SC2034  # read by test.sh and fuzz.sh
CLANG_PACKAGES=(clang libclang-rt-14-dev)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# The package lists are read once a run (apt-get update), and again only when a source list or
# an architecture was added since (stale).
APT_LISTS_READ=0
APT_LISTS_STALE=0

# install_packages PACKAGE...: installs those not installed yet.
install_packages() {
  local missing=() package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$package")
  done
  if [ "$APT_LISTS_STALE" = 1 ] || { [ ${#missing[@]} -gt 0 ] && [ "$APT_LISTS_READ" = 0 ]; }; then
    as_root apt-get update -qq
    APT_LISTS_READ=1 APT_LISTS_STALE=0
  fi
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"
}

# ensure_packages [PACKAGE...]: what building and testing on Linux needs, and the packages named.
ensure_packages() {
  install_packages "${PACKAGES[@]}" "$@"
  ensure_test_locale
}

# The GUI tests try the toolkit's Chinese texts under zh_CN.UTF-8 (locale -a spells it
# zh_CN.utf8); a fresh machine has only C and C.UTF-8. locale-gen builds every locale enabled in
# /etc/locale.gen, so it runs only when this one is missing.
ensure_test_locale() {
  locale -a | grep -qx 'zh_CN\.utf8' && return 0
  echo "Generating the zh_CN.UTF-8 locale"
  # Enabled: Debian's commented-out line uncommented, or the line added where there is none.
  if [ -f /etc/locale.gen ]; then as_root sed -i 's/^# *\(zh_CN\.UTF-8 UTF-8\)$/\1/' /etc/locale.gen; fi
  grep -qsx 'zh_CN\.UTF-8 UTF-8' /etc/locale.gen ||
    echo 'zh_CN.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
  as_root locale-gen
}

# 32-bit Wine's packages are of the i386 architecture.
enable_i386_packages() {
  dpkg --print-foreign-architectures | grep -qx i386 && return 0
  as_root dpkg --add-architecture i386
  APT_LISTS_STALE=1
}

# apt-get source needs a deb-src entry for the suite the machine runs; the next install_packages
# reads its list.
enable_source_packages() {
  local targets suite
  # shellcheck disable=SC2016  # $(TARGET_OF) is apt's own placeholder
  targets=$(apt-get indextargets --format '$(TARGET_OF)' 2>/dev/null || true)
  if ! grep -qx deb-src <<<"$targets"; then
    # shellcheck source=/dev/null
    suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
    as_root tee /etc/apt/sources.list.d/tavrin-deb-src.sources >/dev/null <<SOURCES
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $suite $suite-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
    APT_LISTS_STALE=1
  fi
}

# stage NAME COMMAND...: runs a step in this shell and prints how long it took, appending the
# line to $TIMINGS_FILE when that is set.
stage() {
  local name=$1 start line
  shift
  echo "== $name"
  start=$(date +%s)
  "$@"
  line=$(printf '%-44s %5d s' "$name" $(($(date +%s) - start)))
  echo "$line"
  if [ -n "${TIMINGS_FILE:-}" ]; then echo "$line" >>"$TIMINGS_FILE"; fi
}

# build [DIR [extra cmake arguments...]]
build() {
  local dir=${1:-$BUILD_DIR}
  shift || true
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
  fi
  cmake --build "$dir" --parallel
}

# A scratch copy of the sample installation and its catalogue under the build directory:
# the start directory holds the catalogue "1.0.3", game/ the installation.
prepare_demo() {
  local demo=$BUILD_DIR/demo
  rm -rf "$demo"
  mkdir -p "$demo"
  cp -R "$ROOT/examples/sample-install" "$demo/game"
  cp "$ROOT/examples/catalogues/"* "$demo/"
  echo "$demo"
}
