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

# build-windows/release/tavrin-doctor-VERSION-windows-x86.zip: the three programs (stripped), the Chinese
# README (UTF-8 with a byte-order mark and CRLF, for Notepad), the licence and the third-party
# notices (CRLF), and the release catalogues with their SHA-256 lists: the publisher's 1.0.0 to
# 1.0.3 and each RELEASE.sha256 there, and its mirrors.txt (--catalogues DIR of
# scripts/build-windows.sh), or in a
# sample build the sample's, with VERSION ending in ~sample and
# the README's first line saying so (scripts/publisher_data.sh).
package_windows() {
  local version name folder release
  version=$(package_version "$(project_version)")
  name=tavrin-doctor-$version-windows-x86
  folder=$OUT/release/$name
  rm -rf "$folder" "$folder.zip" && mkdir -p "$folder"
  "$HOST"-strip -o "$folder/tavrin-doctor.exe" "$BUILD/tavrin-doctor.exe"
  "$HOST"-strip -o "$folder/tavrin-doctor-cli.exe" "$BUILD/tavrin-doctor-cli.exe"
  "$HOST"-strip -o "$folder/tavrin-doctor-assistant.exe" "$BUILD/tavrin-doctor-assistant.exe"
  {
    printf '\xef\xbb\xbf'
    if is_sample_build; then
      printf 'SAMPLE BUILD, NOT FOR RELEASE: sample catalogue and placeholder addresses only.\r\n\r\n'
    fi
    sed -e "s/@VERSION@/$version/" -e 's/$/\r/' "$ROOT/resources/windows-readme.txt"
  } >"$folder/README.txt"
  sed -e 's/$/\r/' "$ROOT/LICENSE" >"$folder/LICENSE.txt"
  sed -e 's/$/\r/' "$ROOT/THIRD-PARTY-NOTICES" >"$folder/THIRD-PARTY-NOTICES.txt"
  for release in "${RELEASE_CATALOGUES[@]}"; do
    if [ -f "$(catalogue_source_folder)/$release" ]; then
      cp "$(catalogue_source_folder)/$release" "$folder/"
    fi
    # Its SHA-256 list beside it, where the publisher has one: repair installs only its bytes.
    if [ -f "$(catalogue_source_folder)/$release.sha256" ]; then
      cp "$(catalogue_source_folder)/$release.sha256" "$folder/"
    fi
  done
  # The publisher's mirror of each release, where its folder names them (mirrors.txt): repair
  # without --from downloads the broken files from there.
  if [ -f "$(catalogue_source_folder)/mirrors.txt" ]; then
    cp "$(catalogue_source_folder)/mirrors.txt" "$folder/"
  fi
  (cd "$OUT/release" && cmake -E tar cf "$name.zip" --format=zip "$name")
  echo "release: $OUT/release/$name.zip ($(stat -c %s "$OUT/release/$name.zip") bytes)"
  if is_sample_build; then warn_sample_build; fi
}
