# The Windows CLI repairing from the tests' HTTPS server (tests/support/https_test_server.py,
# started on this side of Wine as for the core tests): a mirror laid out by the Linux CLI's
# publish heals the broken sample installation, and so does a zip of the good copy (read by
# ranges); an interrupted transfer is continued by the next run with a range (the server's
# request log says so); a copy with one byte changed is refused, and hostile servers too, with
# nothing replaced, as tests/cli/repair_server_cli_test.cpp checks for the Linux CLI.
# shellcheck shell=bash

# A fresh broken installation in $1: the sample game with UnityPlayer.dll changed and
# Tavrin_Data/level0 missing, its catalogue and list beside it, and a good copy in good/.
make_broken_game() {
  rm -rf "$1" && mkdir -p "$1"
  cp "$ROOT/examples/catalogues/1.0.3" "$ROOT/examples/catalogues/1.0.3.sha256" "$1/"
  cp -R "$ROOT/examples/sample-install" "$1/good"
  cp -R "$ROOT/examples/sample-install" "$1/game"
  printf 'changed' >"$1/game/UnityPlayer.dll"
  rm "$1/game/Tavrin_Data/level0"
}

# repair_under_wine WORK PATH: the Windows CLI's repair of WORK/game from the server's PATH, with
# the tests' short waits; prints the exit status, its output in WORK/out.txt.
repair_under_wine() {
  local status=0
  (cd "$1" &&
    TAVRIN_TEST_DOWNLOAD_TIMING=stall=2,grace=2,attempts=2,wait_ms=10 timeout 120 \
      "$WINE" "$BUILD/tavrin-doctor-cli.exe" repair game \
      --from "https://127.0.0.1:$TAVRIN_TEST_HTTPS_PORT$2" --ca-file "$SERVER_CERTS/ca.pem" \
      >out.txt 2>&1) || status=$?
  echo "$status"
}

# expect WHAT CONDITION...: says what failed and counts it.
expect() {
  local what=$1
  shift
  if ! "$@"; then
    echo "FAILED: $what" >&2
    SERVER_REPAIR_FAILURES=$((SERVER_REPAIR_FAILURES + 1))
  fi
}

healed() { cmp -s "$1/game/UnityPlayer.dll" "$1/good/UnityPlayer.dll" &&
  cmp -s "$1/game/Tavrin_Data/level0" "$1/good/Tavrin_Data/level0" &&
  [ ! -e "$1/game/.UnityPlayer.dll.tavrin-doctor-part" ]; }
untouched() { [ "$(cat "$1/game/UnityPlayer.dll")" = changed ] &&
  [ ! -e "$1/game/Tavrin_Data/level0" ]; }

check_server_heals() {
  local work=$1 status
  make_broken_game "$work"
  status=$(repair_under_wine "$work" /files/mirror/)
  expect "the mirror heals (exit $status: $(head -c 400 "$work/out.txt"))" [ "$status" = 0 ]
  expect "the files are the good ones" healed "$work"
}

check_server_resume() {
  local work=$1 status
  make_broken_game "$work"
  status=$(repair_under_wine "$work" /close/1000/mirror/)
  expect "a cut transfer fails (exit $status)" [ "$status" = 1 ]
  expect "its temporary is kept, 2000 bytes" \
    [ "$(stat -c %s "$work/game/.UnityPlayer.dll.tavrin-doctor-part" 2>/dev/null)" = 2000 ]
  expect "nothing replaced" untouched "$work"
  : >"$SERVER_CERTS/requests.log"
  status=$(repair_under_wine "$work" /files/mirror/)
  expect "the next run heals (exit $status)" [ "$status" = 0 ]
  expect "it says it continued" grep -q "continued from an earlier run" "$work/out.txt"
  expect "the rest was asked for by range" \
    grep -qx "/files/mirror/UnityPlayer.dll bytes=2000-" "$SERVER_CERTS/requests.log"
  expect "the files are the good ones" healed "$work"
}

# A zip of the good copy on the server: its entries read by range requests alone.
check_server_zip() {
  local work=$1 root=$2 status
  make_broken_game "$work"
  mkdir -p "$root/zip" && rm -f "$root/zip/release.zip"
  (cd "$work/good" && zip -q -r "$root/zip/release.zip" .)
  : >"$SERVER_CERTS/requests.log"
  status=$(repair_under_wine "$work" /files/zip/release.zip)
  expect "the zip heals (exit $status: $(head -c 400 "$work/out.txt"))" [ "$status" = 0 ]
  expect "the files from the zip are the good ones" healed "$work"
  # shellcheck disable=SC2016  # awk's fields, not the shell's
  expect "the zip was read by ranges alone" \
    awk '$1 == "/files/zip/release.zip" && $2 !~ /^bytes=/ { bad = 1 } END { exit bad }' \
    "$SERVER_CERTS/requests.log"
}

# A mirror whose UnityPlayer.dll has one byte changed: refused, the broken file left as it was,
# the temporary proved bad removed.
check_server_wrong_bytes() {
  local work=$1 root=$2 status byte
  make_broken_game "$work"
  rm -rf "$root/wrong" && cp -R "$root/mirror" "$root/wrong"
  # Byte 100 given other bits (whatever it was), as the Linux test does.
  byte=$(od -An -tu1 -j100 -N1 "$root/wrong/UnityPlayer.dll")
  # shellcheck disable=SC2059  # the format is the byte's octal escape
  printf "\\$(printf '%03o' $(((byte ^ 0x55) & 255)))" |
    dd of="$root/wrong/UnityPlayer.dll" bs=1 seek=100 conv=notrunc status=none
  status=$(repair_under_wine "$work" /files/wrong/)
  expect "a changed byte is refused with exit 1 (exit $status)" [ "$status" = 1 ]
  expect "it says the copy differs" grep -q "副本不一致 /UnityPlayer.dll" "$work/out.txt"
  expect "the changed copy replaced nothing" [ "$(cat "$work/game/UnityPlayer.dll")" = changed ]
  expect "the changed copy's temporary is removed" \
    [ ! -e "$work/game/.UnityPlayer.dll.tavrin-doctor-part" ]
}

# Each: the path before the mirror's folder, the words the output must hold.
check_server_refusals() {
  local work=$1 status prefix said
  while IFS='|' read -r prefix said; do
    make_broken_game "$work"
    status=$(repair_under_wine "$work" "${prefix}mirror/")
    expect "$prefix refused with exit 1 (exit $status)" [ "$status" = 1 ]
    expect "$prefix said '$said'" grep -q "$said" "$work/out.txt"
    expect "$prefix replaced nothing" untouched "$work"
    expect "$prefix named the file by its address" \
      grep -q "good copy https://127.0.0.1:$TAVRIN_TEST_HTTPS_PORT$prefix" "$work/out.txt"
  done <<'CASES'
/longer/|(Protocol error)
/shorter/|(Protocol error)
/stall/1000/|(Connection timed out)
/trickle/|(Connection timed out)
/moved/http/|not https://
/moved/file/|not https://
CASES
}

check_cli_server_repair() {
  local linux_cli=${LINUX_CLI_DIR:-$OUT/linux}/tavrin-doctor-cli work=$OUT/$ARCH/server-repair
  SERVER_REPAIR_FAILURES=0
  prepare_wine
  start_https_test_server || return 1
  SERVER_CERTS=$OUT/$ARCH/https-test/certs
  make_broken_game "$work/publisher"
  (cd "$work/publisher" &&
    "$linux_cli" publish good -o "$OUT/$ARCH/https-test/root/mirror" >/dev/null 2>&1)
  check_server_heals "$work/heals"
  check_server_zip "$work/zip" "$OUT/$ARCH/https-test/root"
  check_server_resume "$work/resume"
  check_server_wrong_bytes "$work/wrong" "$OUT/$ARCH/https-test/root"
  check_server_refusals "$work/refusals"
  stop_https_test_server
  echo "server repair under wine: $SERVER_REPAIR_FAILURES failures"
  [ "$SERVER_REPAIR_FAILURES" = 0 ]
}
