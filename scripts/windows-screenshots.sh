#!/usr/bin/env bash
# Run inside an X server (xvfb-run) by build-windows.sh:
#   windows-screenshots.sh WINE PROGRAM START_DIR SHOT_PREFIX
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
program_pid=

# visible_window TITLE: prints the id of a visible window named TITLE, if there is one. xdotool's
# own name search misses UTF-8 titles, so every visible window's name is compared.
visible_window() {
  local title=$1 id
  for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
    if [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$title" ]; then
      echo "$id"
      return 0
    fi
  done
  return 1
}

# wait_window TITLE: prints the id of the visible window named TITLE once it is there.
wait_window() {
  local title=$1 end=$((SECONDS + DEADLINE_SECONDS))
  while [ $SECONDS -lt $end ]; do
    visible_window "$title" && return 0
    sleep 0.5
  done
  echo "no window \"$title\" within $DEADLINE_SECONDS s" >&2
  return 1
}

# wait_other_window ID: prints the id of a visible, named window other than ID once there is one.
# The folder chooser's title is the toolkit's ("Select Folder" under Wine), not the message.
wait_other_window() {
  local main=$1 end=$((SECONDS + DEADLINE_SECONDS)) id
  while [ $SECONDS -lt $end ]; do
    for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
      [ "$id" != "$main" ] && echo "$id" && return 0
    done
    sleep 0.5
  done
  echo "no window beside the main one within $DEADLINE_SECONDS s" >&2
  return 1
}

# wait_gone TITLE: returns once no visible window is named TITLE.
wait_gone() {
  local title=$1 end=$((SECONDS + DEADLINE_SECONDS))
  while [ $SECONDS -lt $end ]; do
    visible_window "$title" >/dev/null || return 0
    sleep 0.5
  done
  echo "window \"$title\" still there after $DEADLINE_SECONDS s" >&2
  return 1
}

# geometry ID: sets X, Y, WIDTH and HEIGHT of the window.
geometry() {
  eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
}

# press_on ID KEY...: without a window manager keys go to the window under the pointer.
press_on() {
  geometry "$1"
  shift
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
  xdotool key "$@"
}

# shoot NAME ID...: the smallest rectangle holding the windows, with a margin, as a PNG.
shoot() {
  local file=$shots-$1.png left=100000 top=100000 right=0 bottom=0 id margin=8
  shift
  for id in "$@"; do
    geometry "$id"
    left=$((X < left ? X : left)) top=$((Y < top ? Y : top))
    right=$((X + WIDTH > right ? X + WIDTH : right))
    bottom=$((Y + HEIGHT > bottom ? Y + HEIGHT : bottom))
  done
  left=$((left > margin ? left - margin : 0)) top=$((top > margin ? top - margin : 0))
  import -window root -crop "$((right - left + margin))x$((bottom - top + margin))+$left+$top" \
    +repage -strip "$file"
  echo "saved $file"
}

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
  shoot "$name" "$main" "$box"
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
shoot 1-notice "$notice"
press_on "$notice" Return
wait_gone "Tips dialog"
main=$(wait_window "岚羽诊断工具")
shoot 2-window "$main"
# The buttons' centres: verification 200 x 30 at (0, 130), export 10 x 10 at (0, 170).
run_command "$main" 3-verify-result 100 145
run_command "$main" 4-export-failure 5 175
