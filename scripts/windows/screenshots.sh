#!/usr/bin/env bash
# Run inside an X server (xvfb-run) by build-windows.sh --release:
#   windows/screenshots.sh WINE PROGRAM START_DIR SHOT_PREFIX
# Starts the Windows GUI under Wine in START_DIR, which holds a sound game installation, the
# catalogue "1.0.3" and a folder named checkfile.dat, and saves, each cropped to the windows shown:
#   SHOT_PREFIX-1-notice.png          the start-up notice
#   SHOT_PREFIX-2-window.png          the main window once the notice was answered
#   SHOT_PREFIX-3-verify-result.png   the window and the answer of "版本校验" on START_DIR
#   SHOT_PREFIX-4-export-failure.png  the window and the box of "版本导出", which cannot write
#                                     checkfile.dat where a folder has that name
# Both commands' directory dialogs are answered with START_DIR (its Windows form,
# TAVRIN_START_WINDOWS, C:\Tavrin by default). Waits on the windows themselves (bounded), never on
# the clock.
set -euo pipefail
wine=$1 program=$2 start_dir=$3 shots=$4
start_windows=${TAVRIN_START_WINDOWS:-C:\\Tavrin}  # start_dir as the program sees it
export WINEDEBUG=-all
# Slow machines (or 32-bit Wine under emulation) need minutes for the first window.
DEADLINE_SECONDS=${TAVRIN_SCREENSHOT_DEADLINE:-600}
# shellcheck source=scripts/screenshot_helpers.sh
source "$(dirname "${BASH_SOURCE[0]}")/../screenshot_helpers.sh"
program_pid=

# run_command MAIN NAME X Y: clicks the main window's button at X, Y (its client area begins at
# the window's origin here: no window manager draws a frame); its directory dialog is answered on
# the start directory, then the box that reports the result is saved as NAME.
run_command() {
  local main=$1 name=$2 picker box
  geometry "$main"
  xdotool mousemove $((X + $3)) $((Y + $4)) click 1
  picker=$(wait_other_window "$main")
  # Wine's folder chooser takes no folder with an empty name field: the start directory is typed
  # into the field (at the dialog's foot), then its "Open" button (lower right) is pressed.
  geometry "$picker"
  xdotool mousemove $((X + WIDTH - 207)) $((Y + HEIGHT - 45)) click 1
  xdotool type --delay 20 "$start_windows"
  xdotool mousemove $((X + WIDTH - 99)) $((Y + HEIGHT - 17)) click 1
  box=$(wait_window "Tips dialog") || { import -window root "$shots-stuck.png"; return 1; }
  shoot "$shots-$name.png" "$main" "$box"
  press_on "$box" Return
  wait_gone "Tips dialog"
}

cd "$start_dir"
"$wine" "$program" 2>"$shots-wine.log" &
program_pid=$!
# Ends only this program: other Wine programs of the prefix may be running.
# Keeps the script's own status: waiting on the killed program would otherwise set it.
stop_program() {
  local status=$?
  set +e  # the killed program's status must not end the handler early
  kill "$program_pid" 2>/dev/null && wait "$program_pid" 2>/dev/null
  exit "$status"
}
trap stop_program EXIT

notice=$(wait_window "Tips dialog")
shoot "$shots-1-notice.png" "$notice"
press_on "$notice" Return
wait_gone "Tips dialog"
main=$(wait_window "岚羽诊断工具")
shoot "$shots-2-window.png" "$main"
# The buttons' centres: verification 200 x 30 at (0, 130), export 10 x 10 at (0, 170).
run_command "$main" 3-verify-result 100 145
run_command "$main" 4-export-failure 5 175
