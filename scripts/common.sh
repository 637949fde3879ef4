# Shared by run.sh and test.sh: install what is missing, then configure and build out of tree.
# shellcheck shell=bash
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build}

PACKAGES=(
  cmake ninja-build g++ pkg-config python3
  libwxgtk3.2-dev libgtest-dev libcli11-dev libutfcpp-dev nlohmann-json3-dev
  zlib1g-dev libbenchmark-dev libisal-dev
  fonts-wqy-zenhei xvfb xauth valgrind
  lintian appstream desktop-file-utils
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

ensure_packages() {
  local missing=()
  for package in "${PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"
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
