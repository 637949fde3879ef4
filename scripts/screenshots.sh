#!/usr/bin/env bash
# Re-makes the README's pictures: the window, the window with the answer of a verification of
# the sample installation, and the folder chooser on a Chinese desktop. Runs the real program in a
# virtual X server (Xvfb) and saves
#   docs/images/window.png                       the main window after the start-up notice
#   docs/images/verify-result.png                the window and its "版本正确!" box
#   docs/images/linux-folder-chooser-zh.png      the chooser under LANG=zh_CN.UTF-8
# Needs xdotool and ImageMagick (installed when missing).
source "$(dirname "$0")/common.sh"

IMAGES=$ROOT/docs/images
DEADLINE_SECONDS=${TAVRIN_SCREENSHOT_DEADLINE:-60}

# shellcheck source=scripts/screenshot_helpers.sh
source "$ROOT/scripts/screenshot_helpers.sh"

inside_x_server() {
  local demo main notice picker result
  # The status bar shows the path of the last file checked: a short one reads better.
  demo=/tmp/Tavrin
  mkdir "$demo" || { echo "$demo is there already; remove it first" >&2; return 1; }
  cp -R "$ROOT/examples/sample-install" "$demo/game"
  cp "$ROOT/examples/catalogues/"* "$demo/"
  cd "$demo" || return 1
  "$BUILD_DIR/tavrin-doctor" 2>"$BUILD_DIR/screenshots.log" &
  program_pid=$!
  WINDOW_SEARCH=(--pid "$program_pid")
  trap 'kill "$program_pid" 2>/dev/null || true; rm -rf /tmp/Tavrin' EXIT

  notice=$(wait_window "Tips dialog")
  press_on "$notice" Return
  main=$(wait_window "岚羽诊断工具")
  sleep 0.5  # the first paint of the controls
  shoot "$IMAGES/window.png" "$main"

  # "版本校验" spans the window's width, 130 to 160 pixels from the top of its client area.
  geometry "$main"
  xdotool mousemove $((X + 100)) $((Y + 145)) click 1
  # The chooser opens on the start directory, whose one folder is game/: select its row, then
  # press the chooser's button (typing the path races with the chooser's completion).
  picker=$(wait_window "Testing directory picker")
  sleep 1
  geometry "$picker"
  xdotool mousemove $((X + 200)) $((Y + 106)) click 1
  sleep 0.3
  xdotool mousemove $((X + WIDTH - 50)) $((Y + HEIGHT - 24)) click 1
  result=$(wait_window "Tips dialog")
  sleep 0.5
  shoot "$IMAGES/verify-result.png" "$main" "$result"
  press_on "$result" Return

  chooser_in_chinese
}

# The same program on a Chinese desktop: the toolkit's own texts (the chooser, its buttons) follow
# the locale; the window's are the same.
chooser_in_chinese() {
  local notice main picker
  kill "$program_pid"
  wait "$program_pid" || true
  env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG=zh_CN.UTF-8 "$BUILD_DIR/tavrin-doctor" \
    2>>"$BUILD_DIR/screenshots.log" &
  program_pid=$!
  WINDOW_SEARCH=(--pid "$program_pid")
  notice=$(wait_window "Tips dialog")
  press_on "$notice" Return
  main=$(wait_window "岚羽诊断工具")
  geometry "$main"
  xdotool mousemove $((X + 100)) $((Y + 145)) click 1
  picker=$(wait_window "Testing directory picker")
  # Away from the chooser's places, whose tooltips would cover them.
  xdotool mousemove 1270 1010
  sleep 1  # the chooser lists the folder
  shoot "$IMAGES/linux-folder-chooser-zh.png" "$picker"
  press_on "$picker" Escape
}

if [ "${1:-}" = --inside ]; then
  inside_x_server
  exit 0
fi
ensure_packages xdotool imagemagick
build
mkdir -p "$IMAGES"
# The chooser is about 1100 x 820 pixels: the screen must hold it to click its button.
xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" --inside
