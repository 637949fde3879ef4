#!/usr/bin/env bash
# The bash completion of tavrin-doctor-cli: what it offers in each position, and that its options
# are the program's own (every long option of each command's --help, and no other).
#   completion_test.sh COMPLETION_FILE CLI
set -euo pipefail
completion=$1 cli=$2
# shellcheck source=/dev/null
source "$completion"

failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# complete WORD...: what the completion offers for the last word, sorted, one line.
complete_words() {
  COMP_WORDS=(tavrin-doctor-cli "$@")
  COMP_CWORD=$#
  _tavrin_doctor_cli
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}

expect() {
  local want=$1 got
  shift
  got=$(complete_words "$@")
  [ "$got" = "$want" ] || fail "complete '$*': got '$got', want '$want'"
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/game dir" "$scratch/games"
touch "$scratch/game.list"
cd "$scratch"

expect '--help --version analyse check crc diagnose export pack publish repair report show verify' ''
expect '--catalogues --help --json' check --
expect 'game dir games' check ga
expect 'game dir games' check game --catalogues ga
expect 'show' sh
expect '--help --json --sfv' show --
expect '--ignore-missing' crc -c game.list --ig
expect '--catalogues --help --identify --jobs --json --sha256 --unlisted' verify --
expect 'game dir games' verify ga
expect 'game dir games' crc --root ga
expect 'game dir game.list games' crc --check ga
expect 'game dir games' verify game --catalogues ga
expect 'game.list' export game -o game.l
expect 'game.list' export game --sha256 game.l
expect 'game dir games' verify --sha256 ga
expect '--backup --ca-file --catalogues --dry-run --from --help --jobs --json --trust-pack' repair --
expect 'game dir game.list games' repair game --from ga
expect 'game dir games' pack --from ga
expect 'game dir game.list games' pack --from good --for ga
expect 'game dir games' repair game --backup ga
expect '--catalogues --help --json --output' report --
expect 'game dir games' report ga
expect 'game.list' report game -o game.l
expect 'game dir games' publish ga
expect 'game dir games' publish game -o ga
expect '--catalogues --help --json --output' publish --

# Every long option of each command's help is offered, and only those.
for command in crc show export verify repair pack publish diagnose analyse check report; do
  # The first word of each option line ("  -c,--check LIST  ..."), its long names.
  from_help=$("$cli" "$command" --help | grep -E '^ +-' | awk '{print $1}' | tr ',' '\n' |
    grep -- '^--' | sort -u | tr '\n' ' ' | sed 's/ $//')
  offered=$(complete_words "$command" --)
  [ "$from_help" = "$offered" ] || fail "$command: help has '$from_help', completion '$offered'"
done

if [ "$failures" -gt 0 ]; then
  echo "$failures completion check(s) failed" >&2
  exit 1
fi
echo "completion: all checks passed"
