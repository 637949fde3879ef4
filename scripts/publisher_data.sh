# The publisher's data that a package carries: its release catalogues and its contact addresses.
# Read by scripts/package.sh (Debian) and scripts/build-windows.sh (the Windows zip); without them
# a build is a sample: the sample catalogues of examples/catalogues/, the placeholder contacts of
# cmake/contacts.cmake, and "~sample" in its version.
# shellcheck shell=bash

# The six addresses of cmake/contacts.cmake, in its order.
CONTACT_KEYS=(TAVRIN_GAME_DOWNLOAD_URL TAVRIN_GRAPHICS_SWITCH_URL TAVRIN_CODEC_TOOL_URL
  TAVRIN_DECODER1_URL TAVRIN_DECODER2_URL TAVRIN_CUSTOMER_SERVICE_EMAIL)
# The releases a publisher's catalogue folder must hold, one file each, named as the release.
RELEASE_CATALOGUES=(1.0.0 1.0.1 1.0.2 1.0.3)
SAMPLE_SUFFIX="~sample"

# Set by take_publisher_option, read_contacts and prepare_publisher_data.
PUBLISHER_CATALOGUES=
PUBLISHER_CONTACTS=
PUBLISHER_CMAKE_ARGS=()
PUBLISHER_ADDRESSES=()

# is_contact_value VALUE: true when VALUE is as cmake/contacts.cmake accepts it (^[!#-~]+$):
# printable ASCII without spaces or double quotes, since it lands in a C string literal.
is_contact_value() {
  local LC_ALL=C
  [[ $1 =~ ^[!#-~]+$ ]]
}

# read_contacts FILE: reads a contacts file, one KEY=value a line (blank lines and lines starting
# with # are skipped), with each of CONTACT_KEYS exactly once and nothing else. Appends the
# matching -DKEY=value to PUBLISHER_CMAKE_ARGS and the value to PUBLISHER_ADDRESSES; names every
# fault on standard error and fails.
read_contacts() {
  local file=$1 line key value number=0 faults=0
  local -A seen=()
  if [ ! -f "$file" ] || [ ! -r "$file" ]; then
    echo "contacts file $file: not a readable file" >&2
    return 1
  fi
  while IFS= read -r line || [ -n "$line" ]; do
    number=$((number + 1))
    line=${line%$'\r'}
    [[ -z $line || $line == \#* ]] && continue
    key=${line%%=*}
    value=${line#*=}
    if [[ $line != *=* ]] || ! is_contact_key "$key"; then
      echo "$file:$number: not one of ${CONTACT_KEYS[*]} followed by =" >&2
      faults=$((faults + 1))
    elif [ -n "${seen[$key]:-}" ]; then
      echo "$file:$number: $key given again (first on line ${seen[$key]})" >&2
      faults=$((faults + 1))
    elif ! is_contact_value "$value"; then
      echo "$file:$number: $key must be printable ASCII without spaces or quotes" >&2
      faults=$((faults + 1))
      seen[$key]=$number
    else
      seen[$key]=$number
      PUBLISHER_CMAKE_ARGS+=("-D$key=$value")
      PUBLISHER_ADDRESSES+=("$value")
    fi
  done <"$file"
  for key in "${CONTACT_KEYS[@]}"; do
    if [ -z "${seen[$key]:-}" ]; then
      echo "$file: $key is missing" >&2
      faults=$((faults + 1))
    fi
  done
  [ "$faults" = 0 ]
}

is_contact_key() {
  local known
  for known in "${CONTACT_KEYS[@]}"; do [ "$1" = "$known" ] && return 0; done
  return 1
}

# check_catalogue_folder DIR: true when DIR holds a regular file for each of RELEASE_CATALOGUES.
# A release without its SHA-256 list (RELEASE.sha256, shipped beside the catalogue when there) is
# named as a warning: repair then takes folders by CRC-32 alone and refuses repair packs.
check_catalogue_folder() {
  local dir=$1 release faults=0
  for release in "${RELEASE_CATALOGUES[@]}"; do
    if [ ! -f "$dir/$release" ]; then
      echo "catalogue folder $dir: no catalogue $release" >&2
      faults=$((faults + 1))
    elif [ ! -f "$dir/$release.sha256" ]; then
      echo "catalogue folder $dir: warning: no SHA-256 list $release.sha256 (write it with" \
        "'tavrin-doctor-cli export GAME --sha256 $release.sha256'); repair of release $release" \
        "will take folders by CRC-32 alone and refuse repair packs" >&2
    fi
  done
  check_mirror_list "$dir/mirrors.txt" || faults=$((faults + 1))
  [ "$faults" = 0 ]
}

# check_mirror_list FILE: true when FILE is missing (no release has a mirror) or every line is a
# comment, blank, or "RELEASE https://HOST/PATH/" (a folder) or ".../NAME.zip", as repair reads it.
check_mirror_list() {
  local file=$1 number=0 line faults=0
  [ -f "$file" ] || return 0
  while IFS= read -r line || [ -n "$line" ]; do
    number=$((number + 1))
    line=${line%$'\r'}
    case $line in '' | '#'*) continue ;; esac
    if ! printf '%s\n' "$line" |
      grep -Eq '^[[:space:]]*[!-~]+[[:space:]]+https://[A-Za-z0-9.:-]+(/[!-~]*)?(/|\.[Zz][Ii][Pp])[[:space:]]*$'; then
      echo "$file, line $number: not \"RELEASE https://ADDRESS/\" or \".../NAME.zip\"" >&2
      faults=$((faults + 1))
    fi
  done <"$file"
  [ "$faults" = 0 ]
}

# take_publisher_option OPTION VALUE: takes --catalogues DIR or --contacts FILE; a relative path
# is taken from where the script was started, before it changes folder.
take_publisher_option() {
  local path
  [ -n "${2:-}" ] || { echo "$1 needs a value" >&2; return 2; }
  path=$(realpath -m -- "$2")
  case $1 in
    --catalogues) PUBLISHER_CATALOGUES=$path ;;
    --contacts) PUBLISHER_CONTACTS=$path ;;
    *) echo "not a publisher option: $1" >&2; return 2 ;;
  esac
}

# is_sample_build: true when no publisher's data was given.
is_sample_build() {
  [ -z "$PUBLISHER_CATALOGUES" ] && [ -z "$PUBLISHER_CONTACTS" ]
}

# prepare_publisher_data: checks what take_publisher_option took and fills PUBLISHER_CMAKE_ARGS:
# both inputs or neither; a sample build takes the placeholders (the cache entries of an earlier
# publisher's build in the same folder are removed) and warns loudly.
prepare_publisher_data() {
  PUBLISHER_CMAKE_ARGS=() PUBLISHER_ADDRESSES=()
  if is_sample_build; then
    local key
    for key in "${CONTACT_KEYS[@]}"; do PUBLISHER_CMAKE_ARGS+=("-U$key"); done
    PUBLISHER_CMAKE_ARGS+=("-DTAVRIN_PUBLISHER_CATALOGUES=")
    warn_sample_build
    return 0
  fi
  if [ -z "$PUBLISHER_CATALOGUES" ] || [ -z "$PUBLISHER_CONTACTS" ]; then
    echo "a publisher's build needs both --catalogues DIR and --contacts FILE" >&2
    return 1
  fi
  check_catalogue_folder "$PUBLISHER_CATALOGUES" || return 1
  read_contacts "$PUBLISHER_CONTACTS" || return 1
  PUBLISHER_CMAKE_ARGS+=("-DTAVRIN_PUBLISHER_CATALOGUES=$PUBLISHER_CATALOGUES")
}

warn_sample_build() {
  cat >&2 <<'WARNING'
########################################################################################
#  WARNING: SAMPLE BUILD, NOT FOR RELEASE.                                             #
#  No --catalogues DIR and --contacts FILE were given: this package carries only the   #
#  sample catalogue (examples/catalogues/) and the placeholder contacts under          #
#  example.com. Its version ends in ~sample. See docs/packaging.md.                    #
########################################################################################
WARNING
}

# catalogue_source_folder: the folder whose catalogues ship.
catalogue_source_folder() {
  if is_sample_build; then echo "$ROOT/examples/catalogues"; else echo "$PUBLISHER_CATALOGUES"; fi
}

# project_version: the version of project() in CMakeLists.txt.
project_version() {
  sed -n 's/^project(tavrin-doctor VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt"
}

# package_version VERSION: the version a package states, VERSION~sample for a sample build.
package_version() {
  if is_sample_build; then echo "$1$SAMPLE_SUFFIX"; else echo "$1"; fi
}
