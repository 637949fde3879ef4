# The Windows CLI against the Linux one: the same trees must give the same JSON and catalogue
# bytes, and Windows' own path forms must be taken.
# shellcheck shell=bash

# The Linux CLI, the reference the Windows CLI must match: the project's own build when there is
# one (scripts/test.sh made it), else a CLI-only build in a folder of our own.
build_linux_cli() {
  LINUX_CLI_DIR=${TAVRIN_LINUX_BUILD:-$ROOT/build}
  if [ ! -f "$LINUX_CLI_DIR/CMakeCache.txt" ]; then
    LINUX_CLI_DIR=$OUT/linux
    [ -f "$LINUX_CLI_DIR/CMakeCache.txt" ] ||
      cmake -S "$ROOT" -B "$LINUX_CLI_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRIN_BUILD_GUI=OFF \
        -DTAVRIN_BUILD_TESTS=OFF -DTAVRIN_BUILD_BENCH=OFF >/dev/null
  fi
  cmake --build "$LINUX_CLI_DIR" --target tavrin-doctor-cli --parallel "$JOBS" >/dev/null
}

# Both CLIs on the same trees: the verification JSON and the exported catalogue bytes (of a tree
# with Chinese names) must be identical. Each run gets a fresh copy, since verify writes the
# release marker into the game directory.
compare_cli() {
  local work=$OUT/$ARCH/compare linux_cli=${LINUX_CLI_DIR:-$OUT/linux}/tavrin-doctor-cli kind
  rm -rf "$work" && mkdir -p "$work"
  for kind in linux windows; do
    cp -R "$ROOT/examples/sample-install" "$work/game-$kind"
    mkdir -p "$work/game-$kind/Tavrin_Data/存档"
    printf '玩家数据' >"$work/game-$kind/Tavrin_Data/存档/第一关.sav"
    printf 'x' >"$work/game-$kind/名.txt"
    cp -R "$ROOT/examples/sample-install" "$work/verify-$kind"
  done
  # Both read the catalogue by the same path, which the JSON names.
  cp "$ROOT/examples/catalogues/1.0.3" "$work/1.0.3"
  (cd "$work" &&
    "$linux_cli" verify verify-linux --catalogues . --json >verify-linux.json &&
    "$linux_cli" export game-linux -o export-linux.dat >/dev/null)
  # Wine starts in the Windows form of the current folder, so relative paths need no mapping.
  (cd "$work" &&
    "$WINE" "$BUILD/tavrin-doctor-cli.exe" verify verify-windows --catalogues . --json \
      >verify-windows.json &&
    "$WINE" "$BUILD/tavrin-doctor-cli.exe" export game-windows -o export-windows.dat >/dev/null)
  tr -d '\r' <"$work/verify-windows.json" >"$work/verify-windows.lf.json"
  diff "$work/verify-linux.json" "$work/verify-windows.lf.json"
  cmp "$work/export-linux.dat" "$work/export-windows.dat"
  echo "verify JSON and export catalogue ($(stat -c %s "$work/export-linux.dat") bytes) identical"
}

# On Windows a path may begin with "/" (the current drive's root), and options are "-x" and
# "--name" only. Wine's drive Z: is the Linux root, so a tree's absolute Linux path is such a
# path: verify must take it and give the Linux JSON; diagnose on a folder that is no game must
# name the log it looked for as one Windows path (after compare_cli, whose trees it uses).
check_cli_slash_paths() {
  local work=$OUT/$ARCH/compare cli=$BUILD/tavrin-doctor-cli.exe status=0 log
  local linux_cli=${LINUX_CLI_DIR:-$OUT/linux}/tavrin-doctor-cli
  cp -R "$ROOT/examples/sample-install" "$work/verify-slash"
  cp -R "$ROOT/examples/sample-install" "$work/verify-slash-linux"
  (cd "$work" &&
    "$WINE" "$cli" verify "$work/verify-slash" --catalogues "$work" -j 2 --json >verify-slash.json &&
    "$linux_cli" verify "$work/verify-slash-linux" --catalogues "$work" --json \
      >verify-slash-linux.json)
  tr -d '\r' <"$work/verify-slash.json" | diff "$work/verify-slash-linux.json" -
  mkdir -p "$work/notgame"
  (cd "$work" && "$WINE" "$cli" diagnose "$work/notgame" >/dev/null 2>diagnose-slash.err) ||
    status=$?
  log="${work//\//\\}\\notgame\\Tavrin_Data\\output_log.txt"
  if [ "$status" != 2 ] || ! grep -qF "tavrin-doctor-cli: $log: " "$work/diagnose-slash.err"; then
    echo "diagnose $work/notgame: exit $status, said:" >&2
    cat "$work/diagnose-slash.err" >&2
    return 1
  fi
  echo "verify /path gave the Linux JSON; diagnose /path named $log"
}

# The system check under Wine (after compare_cli, whose trees it uses): the same checks in the
# same order as on Linux, Windows' own facts (the system, the program's bits, the settings read,
# not "unknown" for want of a system), and a game below the folder OneDrive names a warning that
# names it. The exit status follows the verdicts; a folder that is not there is 2.
check_cli_system_check() {
  local work=$OUT/$ARCH/compare cli=$BUILD/tavrin-doctor-cli.exe status=0 onedrive missing=0
  local linux_cli=${LINUX_CLI_DIR:-$OUT/linux}/tavrin-doctor-cli
  onedrive="Z:${work//\//\\}"
  (cd "$work" && "$linux_cli" check game-linux --json >check-linux.json) || true
  (cd "$work" && OneDrive="$onedrive" "$WINE" "$cli" check game-windows --catalogues . --json \
    >check-windows.json) || status=$?
  (cd "$work" && "$WINE" "$cli" check no-such-game --json >/dev/null 2>&1) || missing=$?
  if [ "$missing" != 2 ]; then
    echo "check no-such-game under wine: exit $missing, not 2" >&2
    return 1
  fi
  tr -d '\r' <"$work/check-windows.json" >"$work/check-windows.lf.json"
  python3 - "$work/check-linux.json" "$work/check-windows.lf.json" "$status" "$onedrive" \
    "$ARCH" <<'PYTHON'
import json, sys
linux, windows = (json.load(open(path)) for path in sys.argv[1:3])
status, onedrive, arch = int(sys.argv[3]), sys.argv[4], sys.argv[5]
checks = {check["id"]: check for check in windows["checks"]}
ids = lambda report: [check["id"] for check in report["checks"]]
failures = []
if ids(linux) != ids(windows): failures.append(f"ids {ids(windows)} against Linux's {ids(linux)}")
os = checks["os"]["evidence"]
if os.get("name") != "Windows" or not os.get("version"): failures.append(f"os {os}")
if os.get("program_bits") != (32 if arch == "i686" else 64): failures.append(f"bits {os}")
special = checks["special_folder"]
if special["verdict"] != "warn" or special["evidence"].get("folder") != onedrive:
    failures.append(f"special_folder {special}")
if checks["free_space"]["evidence"].get("release") != "1.0.3":
    failures.append(f"free_space {checks['free_space']}")
if checks["writable"]["verdict"] != "ok": failures.append(f"writable {checks['writable']}")
for setting in ("controlled_folder_access", "long_paths"):
    if checks[setting]["verdict"] == "unknown": failures.append(f"{setting} {checks[setting]}")
if status != (1 if windows["problem"] else 0): failures.append(f"exit {status}")
for failure in failures: print("check under wine:", failure, file=sys.stderr)
if not failures:
    print("check under wine: " + ", ".join(f"{c['id']} {c['verdict']}" for c in windows["checks"]))
sys.exit(1 if failures else 0)
PYTHON
}

# The support bundle under Wine (after compare_cli, whose game it copies): a log holding a
# profile path, the user's name seen in it, an IP and an e-mail address comes back redacted from
# the zip, the manifest counting them; an output folder that is not there is 2.
check_cli_report() {
  local work=$OUT/$ARCH/compare cli=$BUILD/tavrin-doctor-cli.exe status=0 missing=0
  rm -rf "$work/report-game" "$work/bundle.zip"
  cp -r "$work/game-windows" "$work/report-game"
  printf '%s\r\n' 'Loading C:\Users\Zhang San\AppData\LocalLow\Tavrin\save.dat' \
    'Hello Zhang San, from 10.1.2.3, mail zhang.san@example.com' \
    >"$work/report-game/Tavrin_Data/output_log.txt"
  (cd "$work" && "$WINE" "$cli" report report-game -o bundle.zip --catalogues . --json \
    >report.json) || status=$?
  (cd "$work" && "$WINE" "$cli" report report-game -o no-such-folder/bundle.zip \
    >/dev/null 2>&1) || missing=$?
  if [ "$status" != 0 ] || [ "$missing" != 2 ]; then
    echo "report under wine: exit $status, and $missing for a missing folder (not 0 and 2)" >&2
    return 1
  fi
  python3 - "$work/bundle.zip" <<'PYTHON'
import json, sys, zipfile
bundle = zipfile.ZipFile(sys.argv[1])
failures = []
for name in bundle.namelist():
    text = bundle.read(name).decode("utf-8", "replace")
    for secret in ("Zhang San", "10.1.2.3", "zhang.san@example.com"):
        if secret in text: failures.append(f"{name} holds {secret}")
log = bundle.read("logs/output_log.txt").decode()
if "Loading <home>\\AppData" not in log or "Hello <user>, from <ip>, mail <email>" not in log:
    failures.append(f"log {log!r}")
counts = json.loads(bundle.read("manifest.json"))["redactions"]
if counts["ip"] != 1 or counts["email"] != 1 or counts["user"] < 1: failures.append(f"{counts}")
for failure in failures: print("report under wine:", failure, file=sys.stderr)
if not failures: print(f"report under wine: {len(bundle.namelist())} files, redactions {counts}")
sys.exit(1 if failures else 0)
PYTHON
}

# analyse --triage under Wine (after check_cli_report, whose bundle it mails): a folder holding
# that bundle, a forged one, a zip of logs, a real crash log and a junk file must give the
# Linux CLI's rows and groups (names aside: Windows joins a folder's files with "\"), and name
# the forged bundle damaged with exit status 2.
check_cli_triage() {
  local work=$OUT/$ARCH/compare cli=$BUILD/tavrin-doctor-cli.exe status=0 linux_status=0
  local linux_cli=${LINUX_CLI_DIR:-$OUT/linux}/tavrin-doctor-cli
  rm -rf "$work/mail" && mkdir -p "$work/mail"
  cp "$work/bundle.zip" "$work/mail/1-bundle.zip"
  cp "$ROOT/tests/data/logs/rimworld-rx570-oom-crash.log" "$work/mail/2-crash.log"
  printf 'junk' >"$work/mail/5-junk.bin"
  python3 - "$ROOT/tests/data/logs" "$work/mail" <<'PYTHON'
import sys, zipfile
logs, mail = sys.argv[1:]
with zipfile.ZipFile(f"{mail}/3-logs.zip", "w", zipfile.ZIP_DEFLATED) as z:
    z.write(f"{logs}/unturned-linux-null-device-signal-crash.log", "a/Player.log")
    z.write(f"{logs}/rimworld-rtx4090-oom-crash.log", "b/Player.log")
with zipfile.ZipFile(f"{mail}/4-forged.zip", "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("manifest.json", "[" * 100000)
    z.writestr("check.json", "{}")
    z.write(f"{logs}/oni-gtx960-startup.log", "logs/Player.log")
PYTHON
  (cd "$work" && "$linux_cli" analyse --triage --json --log mail >triage-linux.json 2>/dev/null) ||
    linux_status=$?
  (cd "$work" && "$WINE" "$cli" analyse --triage --json --log mail >triage-windows.json \
    2>triage-windows.err) || status=$?
  tr -d '\r' <"$work/triage-windows.json" >"$work/triage-windows.lf.json"
  python3 - "$work/triage-linux.json" "$work/triage-windows.lf.json" "$linux_status" "$status" \
    "$work/triage-windows.err" <<'PYTHON'
import json, sys
def read(path):
    return [json.loads(line) for line in open(path, encoding="utf-8") if line.strip()]
def rows(lines):
    out = []
    for line in lines:
        if "input" in line:
            row = dict(line["input"]); row.pop("name")
            if row["crash"]: row["crash"] = {k: v for k, v in row["crash"].items() if k != "log"}
            if row["passed_over"]: row["passed_over"] = row["passed_over"]["reason"]
            out.append(row)
        elif "crash_group" in line:
            group = dict(line["crash_group"]); group.pop("inputs")
            out.append(group)
        elif "summary" in line:
            out.append({k: v for k, v in line["summary"].items() if k != "passed_over"})
    return out
linux, windows = read(sys.argv[1]), read(sys.argv[2])
failures = []
if rows(linux) != rows(windows): failures.append(f"rows {rows(windows)} against {rows(linux)}")
if sys.argv[3] != "2" or sys.argv[4] != "2": failures.append(f"exit {sys.argv[4]}, Linux {sys.argv[3]}")
if "damaged support bundle" not in open(sys.argv[5], encoding="utf-8").read():
    failures.append("the forged bundle was not named damaged")
for failure in failures: print("analyse --triage under wine:", failure, file=sys.stderr)
if not failures:
    print(f"analyse --triage under wine: {sum('input' in l for l in windows)} rows as on Linux")
sys.exit(1 if failures else 0)
PYTHON
}
