#!/usr/bin/env bash
# Builds the two Debian packages (tavrin-doctor, the window; tavrin-doctor-cli, the command line)
# into the build directory and checks them as a packager would: lintian must report no error,
# the command line must depend on no graphical library, and both must hold what they promise.
source "$(dirname "$0")/common.sh"

ensure_packages
build
cd "$BUILD_DIR"
rm -f ./*.deb
cpack -G DEB >/dev/null
cli_deb=$(ls tavrin-doctor-cli_*.deb)
gui_deb=$(ls tavrin-doctor_*.deb)

failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

for deb in "$cli_deb" "$gui_deb"; do
  echo "== $deb"
  dpkg-deb --field "$deb" Package Version Section Depends Recommends
  # Errors fail the run; warnings and the rest are shown (docs/packaging.md says which remain).
  lintian --fail-on error --display-info "$deb" || fail "lintian reports errors for $deb"
done

cli_depends=$(dpkg-deb --field "$cli_deb" Depends)
if grep -Eq 'wx|gtk|libx11|glib|cairo|pango' <<<"$cli_depends"; then
  fail "the command line depends on graphical libraries: $cli_depends"
fi
# expect_files DEB PATH...: each path must be in the package.
expect_files() {
  local deb=$1 contents path
  shift
  contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
  for path in "$@"; do
    grep -qx "$path" <<<"$contents" || fail "$deb lacks $path"
  done
}
expect_files "$cli_deb" ./usr/bin/tavrin-doctor-cli ./usr/share/man/man1/tavrin-doctor-cli.1.gz \
  ./usr/share/bash-completion/completions/tavrin-doctor-cli \
  ./usr/share/doc/tavrin-doctor-cli/copyright ./usr/share/doc/tavrin-doctor-cli/THIRD-PARTY-NOTICES
expect_files "$gui_deb" ./usr/bin/tavrin-doctor ./usr/share/applications/tavrin-doctor.desktop \
  ./usr/share/metainfo/com.example.tavrin_doctor.metainfo.xml \
  ./usr/share/icons/hicolor/256x256/apps/tavrin-doctor.png ./usr/share/man/man1/tavrin-doctor.1.gz \
  ./usr/share/doc/tavrin-doctor/copyright

[ "$failures" -eq 0 ] || exit 1
echo "packages: $cli_deb $gui_deb"
