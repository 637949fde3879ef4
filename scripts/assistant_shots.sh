#!/usr/bin/env bash
# Run inside an X server by assistant_screenshots.sh: drives the player's assistant through a
# repair from a support pack, by its keyboard shortcuts and its windows' titles, and saves each
# screen, cropped to the windows shown:
#   PREFIX-1-start.png      the window as it opens on the game named with --game
#   PREFIX-2-checking.png   检查 in progress (the bar, the files, bytes and time left)
#   PREFIX-3-damaged.png    the check's result: the damaged game's two problems
#   PREFIX-4-question.png   用修复包修复's plan and its question (确认修复)
#   PREFIX-5-repaired.png   the repair's result: each file, the backup folder, the final check
#   PREFIX-6-analysis.png   崩溃分析's result on the game's crash log
#   PREFIX-7-system.png     系统检查's result: each check's verdict, evidence and advice
#
#   assistant_shots.sh gtk|msw PREFIX GAME PACK LARGE_FILE COMMAND...
# The current directory holds the release's catalogue; COMMAND starts the assistant (its --game
# GAME is added); GAME and PACK are spelled as the program sees them (C:\... under Wine);
# LARGE_FILE is the game's large file on this machine, whose reading tells a check is under way.
# With TAVRIN_WINDOW_MANAGER=1 openbox manages the windows (and draws their frames); the
# program's standard error goes to TAVRIN_ASSISTANT_LOG.
# Waits on windows and on the program's files (bounded by DEADLINE_SECONDS), never on the clock
# alone; the few short pauses let a window paint once it is there.
set -euo pipefail
toolkit=$1 shots=$2 game=$3 pack=$4 large_file=$5
shift 5
DEADLINE_SECONDS=${TAVRIN_SCREENSHOT_DEADLINE:-120}
# shellcheck source=scripts/screenshot_helpers.sh
source "$(dirname "${BASH_SOURCE[0]}")/screenshot_helpers.sh"
TITLE=岚羽诊断助手
PACK_TITLE='选择修复包（.zip）'
QUESTION_TITLE=确认修复

# framed ID: the window a window manager made around ID (its frame), or ID itself without one.
framed() {
  local id=$1 parent root
  root=$(xwininfo -root | sed -n 's/^xwininfo: Window id: \(0x[0-9a-f]*\).*/\1/p')
  while parent=$(xwininfo -tree -id "$id" | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p') &&
    [ -n "$parent" ] && [ $((parent)) != $((root)) ]; do
    id=$((parent))
  done
  echo "$id"
}

# shoot_framed FILE ID...: shoot, with the windows' frames when a window manager drew them.
shoot_framed() {
  local file=$1 id ids=()
  shift
  for id in "$@"; do ids+=("$(framed "$id")"); done
  shoot "$file" "${ids[@]}"
}

# window_digest ID: a digest of the window's pixels, to tell when it changed and when it settled.
window_digest() {
  import -window "$1" rgb:- 2>/dev/null | md5sum | cut -d ' ' -f 1
}

# reader_of FILE: prints the id of a process of this user that has FILE open, if one has.
reader_of() {
  local file fd
  file=$(realpath "$1")
  for fd in /proc/[0-9]*/fd/*; do
    if [ "$(readlink "$fd" 2>/dev/null)" = "$file" ]; then
      fd=${fd#/proc/}
      echo "${fd%%/*}"
      return 0
    fi
  done 2>/dev/null
  return 1
}

# wait_reading FILE: prints the id of the process reading FILE once one is.
wait_reading() {
  local end=$((SECONDS + DEADLINE_SECONDS))
  while [ $SECONDS -lt $end ]; do
    reader_of "$1" && return 0
    sleep 0.05
  done
  echo "nobody read $1 within $DEADLINE_SECONDS s" >&2
  return 1
}

# wait_settled ID DIGEST: returns once the window differs from DIGEST (its picture before the
# command), nobody reads the large file (a check or a repair's final check is over) and its
# picture stayed the same for a second (the result is shown; a check's progress changes ten times
# a second).
wait_settled() {
  local id=$1 before=$2 end=$((SECONDS + DEADLINE_SECONDS)) last='' now same=0
  while [ $SECONDS -lt $end ]; do
    sleep 0.25
    if reader_of "$large_file" >/dev/null; then same=0 && continue; fi
    now=$(window_digest "$id")
    if [ "$now" = "$before" ] || [ "$now" != "$last" ]; then
      same=0 last=$now
      continue
    fi
    same=$((same + 1))
    [ $same -ge 4 ] && return 0
  done
  echo "the window did not settle within $DEADLINE_SECONDS s" >&2
  return 1
}

# shoot_checking MAIN: starts 检查 and photographs it while it reads the large file: once the check
# has read for longer than the second before the time left is estimated, the program is stopped
# for the picture (a stopped program paints nothing, so the picture is whole) and let go again.
# A check that ended before it was stopped is started again (the machine read faster than
# thought).
shoot_checking() {
  local main=$1 attempt reader before
  for attempt in 1 2 3; do
    before=$(window_digest "$main")
    press_on "$main" alt+c
    reader=$(wait_reading "$large_file")
    sleep 1.3  # the time left shows after a second of reading
    kill -STOP "$reader"
    if reader_of "$large_file" >/dev/null; then
      shoot_framed "$shots-2-checking.png" "$main"
      kill -CONT "$reader"
      wait_settled "$main" "$before"
      return 0
    fi
    kill -CONT "$reader"
    echo "the check ended before its picture (attempt $attempt)" >&2
    wait_settled "$main" "$before"
  done
  return 1
}

# answer_file_dialog TITLE PATH: enters PATH into the file dialog titled TITLE and opens it. GTK's
# chooser completes a path in its location field (ctrl+L) as it is typed, and a completion that
# comes late lands in the middle of the typing: the path is pasted there whole instead. Wine's
# dialog has the focus in its name field and completes nothing.
answer_file_dialog() {
  local dialog
  dialog=$(wait_window "$1")
  sleep 0.5  # the dialog lists its folder
  if [ "$toolkit" = gtk ]; then
    printf '%s' "$2" | xclip -selection clipboard
    press_on "$dialog" ctrl+l
    xdotool key ctrl+a ctrl+v
  else
    geometry "$dialog"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
    xdotool type --delay 20 "$2"
  fi
  sleep 0.3  # the field takes the path
  xdotool key Return
  wait_gone "$1"
}

# answer_yes TITLE: the question's 是(Y) (Yes) button, by its key.
answer_yes() {
  local question
  question=$(visible_window "$1")
  if [ "$toolkit" = gtk ]; then
    press_on "$question" alt+y
  else
    press_on "$question" y
  fi
  wait_gone "$1"
}

wm_pid=
if [ "${TAVRIN_WINDOW_MANAGER:-0}" = 1 ]; then
  openbox >/dev/null 2>&1 &
  wm_pid=$!
fi
"$@" --game "$game" 2>"${TAVRIN_ASSISTANT_LOG:-/dev/null}" &
program_pid=$!
# Ends only what this script started; keeps its status.
stop_program() {
  local status=$?
  set +e
  kill -CONT "$program_pid" 2>/dev/null
  kill "$program_pid" 2>/dev/null && wait "$program_pid" 2>/dev/null
  if [ -n "$wm_pid" ]; then kill "$wm_pid" 2>/dev/null; fi
  exit "$status"
}
trap stop_program EXIT
if [ "$toolkit" = gtk ]; then WINDOW_SEARCH=(--pid "$program_pid"); fi

main=$(wait_window "$TITLE")
sleep 0.5  # the first paint of the controls
shoot_framed "$shots-1-start.png" "$main"
shoot_checking "$main"
shoot_framed "$shots-3-damaged.png" "$main"

before=$(window_digest "$main")
press_on "$main" alt+p
answer_file_dialog "$PACK_TITLE" "$pack"
question=$(wait_window "$QUESTION_TITLE")
# Without a window manager the question lies over the plan it asks about: it is put below it.
geometry "$main"
xdotool windowmove "$question" "$X" $((Y + HEIGHT + 16))
sleep 0.5
shoot_framed "$shots-4-question.png" "$main" "$question"
answer_yes "$QUESTION_TITLE"
wait_settled "$main" "$before"
shoot_framed "$shots-5-repaired.png" "$main"

before=$(window_digest "$main")
press_on "$main" alt+a
wait_settled "$main" "$before"
shoot_framed "$shots-6-analysis.png" "$main"

before=$(window_digest "$main")
press_on "$main" alt+s
wait_settled "$main" "$before"
shoot_framed "$shots-7-system.png" "$main"
