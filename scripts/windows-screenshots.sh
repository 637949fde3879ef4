#!/usr/bin/env bash
# Run inside an X server (xvfb-run) by build-windows.sh:
#   windows-screenshots.sh WINE PROGRAM START_DIR SHOT_PREFIX
# Starts the Windows GUI under Wine in START_DIR, saves SHOT_PREFIX-1-notice.png while the start-up
# notice is up, answers it with Return, then saves SHOT_PREFIX-2-window.png with the main window.
set -euo pipefail
wine=$1 program=$2 start_dir=$3 shots=$4
export WINEDEBUG=-all
# Slow machines (or 32-bit Wine under emulation) need minutes for the first window.
DEADLINE_SECONDS=${TAVRIN_SCREENSHOT_DEADLINE:-600}

# wait_window TITLE: prints the id of the visible window named TITLE once it is there. xdotool's own
# name search misses UTF-8 titles, so every visible window's name is compared.
wait_window() {
  local title=$1 end=$((SECONDS + DEADLINE_SECONDS)) id
  while [ $SECONDS -lt $end ]; do
    for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
      if [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$title" ]; then
        echo "$id"
        return 0
      fi
    done
    sleep 0.5
  done
  echo "no window \"$title\" within $DEADLINE_SECONDS s" >&2
  return 1
}

# Without a window manager keys go to the window under the pointer.
press_return_on() {
  local id=$1 X Y WIDTH HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$id" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
  xdotool key Return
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
import -window root "$shots-1-notice.png"
press_return_on "$notice"
wait_window "岚羽诊断工具" >/dev/null
import -window root "$shots-2-window.png"
echo "screenshots: $shots-1-notice.png $shots-2-window.png"
