# The release: pictures of the running program and the zip that ships it.
# shellcheck shell=bash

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
  xvfb-run -a -s "-screen 0 1024x768x24" bash "$ROOT/scripts/windows/screenshots.sh" \
    "$WINE" "$program" "$start" "$OUT/screenshots/$ARCH"
}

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
