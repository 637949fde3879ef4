# The system check's Windows settings under Wine, each set to 1, then 0, then deleted: the
# long-path setting and Controlled Folder Access (Defender's own value and the policy's), with
# the verdicts and the settings `check --json` reports following them. The registry is left as
# it was found.
# shellcheck shell=bash

SETTINGS_FILE_SYSTEM='HKLM\SYSTEM\CurrentControlSet\Control\FileSystem'
SETTINGS_ACCESS='HKLM\SOFTWARE\Microsoft\Windows Defender\Windows Defender Exploit Guard\Controlled Folder Access'
SETTINGS_ACCESS_POLICY='HKLM\SOFTWARE\Policies\Microsoft\Windows Defender\Windows Defender Exploit Guard\Controlled Folder Access'

# The registry view the program reads (it asks for the 64-bit one): a 64-bit prefix's own.
registry_view() {
  REGISTRY_VIEW=()
  if [ "$WINEARCH" = win64 ]; then REGISTRY_VIEW=(/reg:64); fi
}

# registry_dword KEY VALUE: the DWORD's number (decimal), or nothing when it is not there.
registry_dword() {
  local line
  registry_view
  line=$("$WINE" reg query "$1" /v "$2" "${REGISTRY_VIEW[@]}" 2>/dev/null | tr -d '\r' | grep -F REG_DWORD) ||
    return 0
  echo $((${line##* }))
}

# set_registry_dword KEY VALUE NUMBER|"": sets the DWORD, or deletes it for "".
set_registry_dword() {
  registry_view
  if [ -n "$3" ]; then
    "$WINE" reg add "$1" /v "$2" /t REG_DWORD /d "$3" /f "${REGISTRY_VIEW[@]}" >/dev/null
  else
    "$WINE" reg delete "$1" /v "$2" /f "${REGISTRY_VIEW[@]}" >/dev/null 2>&1 || true
  fi
}

# settings_check GAME EXPECTED...: runs `check GAME --json` and compares each EXPECTED
# ("id verdict evidence_key setting") with the report.
settings_check() {
  local game=$1 report status=0
  shift
  report=$(cd "$(dirname "$game")" &&
    "$WINE" "$BUILD/tavrin-doctor-cli.exe" check "$(basename "$game")" --json) || status=$?
  printf '%s' "$report" | tr -d '\r' | python3 -c '
import json, sys
report = json.load(sys.stdin)
status, expected = int(sys.argv[1]), sys.argv[2:]
checks = {check["id"]: check for check in report["checks"]}
failures = []
for line in expected:
    check_id, verdict, key, setting = line.split()
    check = checks[check_id]
    got = (check["verdict"], check["evidence"].get(key))
    if got != (verdict, setting):
        failures.append(f"{check_id}: {got}, not {(verdict, setting)}: {check}")
if status != (1 if report["problem"] else 0): failures.append(f"exit {status}")
for failure in failures: print("settings under wine:", failure, file=sys.stderr)
sys.exit(1 if failures else 0)' "$status" "$@"
}

# The cases, each "EXPECTED;KEY|VALUE|NUMBER[;...]": the values set (NUMBER empty: deleted) after
# all three are deleted, and the check's "id verdict evidence_key setting". The game lies in
# Documents, which Controlled Folder Access guards, and holds a path longer than 259 units, which
# only the long-path setting eases (a warning instead of a problem).
settings_cases() {
  local long=long_paths access=controlled_folder_access
  local fs="$SETTINGS_FILE_SYSTEM|LongPathsEnabled"
  local own="$SETTINGS_ACCESS|EnableControlledFolderAccess"
  local policy="$SETTINGS_ACCESS_POLICY|EnableControlledFolderAccess"
  CASES=(
    "$long warn long_paths_setting on;$fs|1"
    "$long problem long_paths_setting off;$fs|0"
    "$long problem long_paths_setting absent;$fs|"
    "$access warn setting on;$own|1"
    "$access ok setting off;$own|0"
    "$access ok setting absent;$own|"
    "$access warn setting on;$policy|1"
    "$access ok setting off;$policy|0"
    "$access ok setting absent;$policy|"
    # A policy that says off overrides Defender's own setting on, and one that says on, off.
    "$access ok setting off;$own|1;$policy|0"
    "$access warn setting on;$own|0;$policy|1"
  )
  SETTINGS=("$fs" "$own" "$policy")
}

# A copy of the sample game in the prefix's Documents folder, with a path of 300 units below it.
settings_game() {
  local documents
  documents=$("$WINE" cmd /c echo '%USERPROFILE%\Documents' | tr -d '\r')
  documents=$("$WINE" winepath -u "$documents" | tr -d '\r')
  mkdir -p "$documents"
  rm -rf "$documents/settings-game"
  cp -R "$ROOT/examples/sample-install" "$documents/settings-game"
  local deep
  deep=$documents/settings-game/Tavrin_Data/$(printf 'd%.0s' {1..150})/$(printf 'e%.0s' {1..150})
  mkdir -p "$deep" && printf 'x' >"$deep/save.dat"
  echo "$documents/settings-game"
}

check_cli_system_settings() {
  local game case expected setting status=0 index saved=() settings key value number
  prepare_wine
  game=$(settings_game)
  settings_cases
  for index in "${!SETTINGS[@]}"; do
    saved[index]=$(registry_dword "${SETTINGS[index]%%|*}" "${SETTINGS[index]#*|}")
  done
  for case in "${CASES[@]}"; do
    IFS=';' read -r -a settings <<<"$case"
    expected=${settings[0]}
    for setting in "${SETTINGS[@]}"; do set_registry_dword "${setting%%|*}" "${setting#*|}" ""; done
    for setting in "${settings[@]:1}"; do
      IFS='|' read -r key value number <<<"$setting"
      set_registry_dword "$key" "$value" "$number"
    done
    if settings_check "$game" "$expected"; then
      echo "settings under wine: $expected (${case#*;})"
    else
      status=1
    fi
  done
  for index in "${!SETTINGS[@]}"; do
    set_registry_dword "${SETTINGS[index]%%|*}" "${SETTINGS[index]#*|}" "${saved[index]}"
  done
  rm -rf "$game"
  return "$status"
}
