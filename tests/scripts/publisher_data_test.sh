#!/usr/bin/env bash
# The publisher's data of a package build (scripts/publisher_data.sh, cmake/publisher.cmake): the
# contacts file is read as cmake/contacts.cmake checks its six addresses, a build without both
# inputs is a sample and says so (in CMake's package version too), and the menu's launcher (packaging/launcher/tavrin-doctor-launcher) starts the window
# in the user's folder with the installed catalogues linked there.
set -euo pipefail
ROOT=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=/dev/null
source "$ROOT/scripts/publisher_data.sh"

failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

good_contacts='TAVRIN_GAME_DOWNLOAD_URL=https://tavrin.example.org/download
TAVRIN_GRAPHICS_SWITCH_URL=https://tavrin.example.org/switch-graphics
TAVRIN_CODEC_TOOL_URL=https://tavrin.example.org/codec?tool=1&x=%41
TAVRIN_DECODER1_URL=https://tavrin.example.org/decoder-1
TAVRIN_DECODER2_URL=https://tavrin.example.org/decoder-2
TAVRIN_CUSTOMER_SERVICE_EMAIL=service@tavrin.example.org'
# contacts_with SED_SCRIPT: the good file changed by SED_SCRIPT.
contacts_with() { sed -e "$1" <<<"$good_contacts"; }

# name | file contents | accepted?
check_contacts() {
  local name=$1 contents=$2 expected=$3 file=$work/contacts status=0
  printf '%s\n' "$contents" >"$file"
  PUBLISHER_CMAKE_ARGS=()
  read_contacts "$file" 2>"$work/errors" || status=1
  if [ "$expected" = accepted ] && [ "$status" != 0 ]; then
    fail "contacts '$name' refused: $(cat "$work/errors")"
  elif [ "$expected" = refused ] && [ "$status" = 0 ]; then
    fail "contacts '$name' accepted"
  elif [ "$expected" = refused ] && [ ! -s "$work/errors" ]; then
    fail "contacts '$name' refused without a word why"
  fi
}
check_contacts "six addresses" "$good_contacts" accepted
check_contacts "comments, blank lines" "# the publisher's
$good_contacts

# end" accepted
check_contacts "CR LF line ends" "${good_contacts//$'\n'/$'\r\n'}"$'\r' accepted
check_contacts "no newline at the end" "$(printf '%s' "$good_contacts")" accepted
check_contacts "a key missing" "$(contacts_with '/DECODER2/d')" refused
check_contacts "a key twice" "$good_contacts
TAVRIN_DECODER1_URL=https://tavrin.example.org/other" refused
check_contacts "an unknown key" "$good_contacts
TAVRIN_HOMEPAGE=https://tavrin.example.org" refused
check_contacts "a key in lower case" "$(contacts_with 's/^TAVRIN_DECODER1_URL/tavrin_decoder1_url/')" refused
check_contacts "a line without =" "$good_contacts
TAVRIN_DECODER1_URL" refused
check_contacts "an empty value" "$(contacts_with 's/^\(TAVRIN_CODEC_TOOL_URL=\).*/\1/')" refused
check_contacts "a space" "$(contacts_with 's/service@/service @/')" refused
check_contacts "spaces around =" "$(contacts_with 's/^TAVRIN_DECODER1_URL=/TAVRIN_DECODER1_URL = /')" refused
check_contacts "a double quote" "$(contacts_with 's/decoder-2/decoder"-2/')" refused
check_contacts "a tab" "$(contacts_with $'s/decoder-2/decoder\t2/')" refused
check_contacts "not ASCII" "$(contacts_with 's/decoder-2/解码器/')" refused

PUBLISHER_CMAKE_ARGS=()
printf '%s\n' "$good_contacts" >"$work/contacts"
read_contacts "$work/contacts"
[ "${#PUBLISHER_CMAKE_ARGS[@]}" = 6 ] || fail "six addresses gave ${#PUBLISHER_CMAKE_ARGS[@]} arguments"
[[ " ${PUBLISHER_CMAKE_ARGS[*]} " == *" -DTAVRIN_CODEC_TOOL_URL=https://tavrin.example.org/codec?tool=1&x=%41 "* ]] ||
  fail "the codec address was not passed as written: ${PUBLISHER_CMAKE_ARGS[*]}"
if read_contacts "$work/no-such-file" 2>/dev/null; then fail "a missing contacts file was read"; fi

# ---- sample or publisher's build ----------------------------------------------------------------
mkdir "$work/catalogues"
for release in "${RELEASE_CATALOGUES[@]}"; do
  echo "$release" >"$work/catalogues/$release"
  echo "$release" >"$work/catalogues/$release.sha256"
done
publisher() {
  # shellcheck disable=SC2034  # read by publisher_data.sh
  PUBLISHER_CATALOGUES='' PUBLISHER_CONTACTS=''
  local option
  for option in "$@"; do take_publisher_option "${option%% *}" "${option#* }"; done
}

publisher
prepare_publisher_data 2>"$work/warning" || fail "a sample build was refused"
is_sample_build || fail "a build without inputs is not a sample"
[ "$(package_version 1.0.3)" = "1.0.3~sample" ] || fail "the sample's version is $(package_version 1.0.3)"
grep -q "SAMPLE BUILD" "$work/warning" || fail "a sample build does not warn"
[ "$(catalogue_source_folder)" = "$ROOT/examples/catalogues" ] || fail "a sample ships $(catalogue_source_folder)"
[[ " ${PUBLISHER_CMAKE_ARGS[*]} " == *" -UTAVRIN_CUSTOMER_SERVICE_EMAIL "* ]] ||
  fail "a sample build keeps an earlier build's contacts: ${PUBLISHER_CMAKE_ARGS[*]}"
[[ " ${PUBLISHER_CMAKE_ARGS[*]} " == *" -DTAVRIN_PUBLISHER_CATALOGUES= "* ]] ||
  fail "a sample build keeps an earlier build's catalogues: ${PUBLISHER_CMAKE_ARGS[*]}"

publisher "--catalogues $work/catalogues" "--contacts $work/contacts"
prepare_publisher_data 2>"$work/warning" || fail "a publisher's build was refused: $(cat "$work/warning")"
is_sample_build && fail "a publisher's build is taken for a sample"
[ "$(package_version 1.0.3)" = 1.0.3 ] || fail "the publisher's version is $(package_version 1.0.3)"
[ -s "$work/warning" ] && fail "a publisher's build warns: $(cat "$work/warning")"
[ "$(catalogue_source_folder)" = "$work/catalogues" ] || fail "a publisher's build ships $(catalogue_source_folder)"
[[ " ${PUBLISHER_CMAKE_ARGS[*]} " == *" -DTAVRIN_PUBLISHER_CATALOGUES=$work/catalogues "* ]] ||
  fail "the catalogue folder was not passed: ${PUBLISHER_CMAKE_ARGS[*]}"

# A release without its SHA-256 list is built all the same, and the list named as missing.
rm "$work/catalogues/1.0.2.sha256"
prepare_publisher_data 2>"$work/warning" || fail "a folder without a SHA-256 list was refused"
grep -q "no SHA-256 list 1.0.2.sha256" "$work/warning" ||
  fail "the missing SHA-256 list is not named: $(cat "$work/warning")"
grep -q "1.0.3.sha256" "$work/warning" && fail "a list that is there is named as missing"
echo 1.0.2 >"$work/catalogues/1.0.2.sha256"

(cd "$work" && publisher "--catalogues catalogues" "--contacts contacts" &&
  [ "$PUBLISHER_CATALOGUES" = "$work/catalogues" ]) || fail "a relative catalogue folder was not made absolute"

# One input alone, a catalogue missing, a bad contacts file: refused, not built as a sample.
rm "$work/catalogues/1.0.1"
for inputs in "--catalogues $work/catalogues" "--contacts $work/contacts"; do
  publisher "$inputs"
  if prepare_publisher_data 2>/dev/null; then fail "a build with only $inputs was accepted"; fi
done
publisher "--catalogues $work/catalogues" "--contacts $work/contacts"
if prepare_publisher_data 2>"$work/errors"; then fail "a catalogue folder without 1.0.1 was accepted"; fi
grep -q 1.0.1 "$work/errors" || fail "the missing catalogue is not named: $(cat "$work/errors")"
echo 1.0.1 >"$work/catalogues/1.0.1"
contacts_with 's/service@/service @/' >"$work/contacts"
if prepare_publisher_data 2>/dev/null; then fail "a bad contacts file was accepted"; fi

# ---- CMake's side: the package version, and what it refuses ------------------------------------
# configure ARGS...: configures the project without the window, tests and benchmarks (seconds).
configure() {
  cmake -S "$ROOT" -B "$work/build" -DTAVRIN_BUILD_GUI=OFF -DTAVRIN_BUILD_TESTS=OFF \
    -DTAVRIN_BUILD_BENCH=OFF "$@" >"$work/cmake.log" 2>&1
}
cpack_version() { sed -n 's/^set(CPACK_DEBIAN_PACKAGE_VERSION "\(.*\)")$/\1/p' "$work/build/CPackConfig.cmake"; }
printf '%s\n' "$good_contacts" >"$work/contacts"
publisher "--catalogues $work/catalogues" "--contacts $work/contacts"
prepare_publisher_data
publisher_args=("${PUBLISHER_CMAKE_ARGS[@]}")
configure "${publisher_args[@]}" || fail "a publisher's configuration failed: $(tail -5 "$work/cmake.log")"
[ "$(cpack_version)" = 1.0.3 ] || fail "a publisher's packages are of version '$(cpack_version)'"
publisher
prepare_publisher_data 2>/dev/null
configure "${PUBLISHER_CMAKE_ARGS[@]}" || fail "the sample after a publisher's build failed: $(tail -5 "$work/cmake.log")"
[ "$(cpack_version)" = "1.0.3~sample" ] || fail "the sample's packages are of version '$(cpack_version)'"
grep -q 'service@example.com' "$work/build/generated/contacts.h" ||
  fail "the sample after a publisher's build kept the publisher's addresses"
if configure -DTAVRIN_PUBLISHER_CATALOGUES="$work/catalogues"; then
  fail "a publisher's catalogues with the placeholder addresses were configured"
fi
rm "$work/catalogues/1.0.2"
if configure "${publisher_args[@]}"; then fail "a publisher's catalogue folder without 1.0.2 was configured"; fi
grep -q "no catalogue 1.0.2" <<<"$(tr -s ' \n' ' ' <"$work/cmake.log")" ||
  fail "CMake does not name the missing 1.0.2: $(tail -5 "$work/cmake.log")"

# ---- the menu's launcher, in a prefix of its own ------------------------------------------------
prefix=$work/usr
mkdir -p "$prefix/libexec/tavrin-doctor" "$prefix/bin" "$prefix/share/tavrin-doctor/catalogues"
cp "$ROOT/packaging/launcher/tavrin-doctor-launcher" "$prefix/libexec/tavrin-doctor/"
# The window stands in: it says where it started and what it found there.
cat >"$prefix/bin/tavrin-doctor" <<'WINDOW'
#!/bin/sh
pwd >started-in
ls >found
WINDOW
chmod +x "$prefix/bin/tavrin-doctor"
installed=$prefix/share/tavrin-doctor/catalogues
echo new >"$installed/1.0.3"
echo old >"$installed/1.0.2"
launch() { (cd "$work" && env "$@" "$prefix/libexec/tavrin-doctor/tavrin-doctor-launcher"); }

home=$work/home
mkdir -p "$home"
launch HOME="$home" XDG_DATA_HOME=
folder=$home/.local/share/tavrin-doctor
[ "$(cat "$folder/started-in" 2>/dev/null)" = "$folder" ] || fail "the window did not start in $folder"
[ "$(cat "$folder/1.0.3" 2>/dev/null)" = new ] || fail "the installed 1.0.3 is not seen in $folder"

# An upgrade drops 1.0.2 and brings 1.0.1; a file of the user's own under 1.0.0 stays.
rm "$installed/1.0.2"
echo added >"$installed/1.0.1"
echo installed >"$installed/1.0.0"
echo mine >"$folder/1.0.0"
launch HOME="$home"
[ "$(cat "$folder/1.0.1" 2>/dev/null)" = added ] || fail "an upgrade's new catalogue is not seen"
[ -L "$folder/1.0.2" ] && fail "a link to a removed catalogue stays"
[ "$(cat "$folder/1.0.0")" = mine ] || fail "the user's own 1.0.0 was replaced"
[ "$(sort "$folder/found" | tr '\n' ' ')" = "1.0.0 1.0.1 1.0.3 found started-in " ] ||
  fail "the window found $(tr '\n' ' ' <"$folder/found")"

launch HOME="$home" XDG_DATA_HOME="$work/data"
[ "$(cat "$work/data/tavrin-doctor/started-in" 2>/dev/null)" = "$work/data/tavrin-doctor" ] ||
  fail "XDG_DATA_HOME is not followed"
launch HOME="$home" XDG_DATA_HOME=relative/data
[ -e "$work/relative" ] && fail "a relative XDG_DATA_HOME was followed"

[ "$failures" = 0 ] && echo "publisher data: contacts files, sample marking and the launcher hold"
exit "$failures"
