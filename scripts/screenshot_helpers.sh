# Finding, waiting for and photographing a program's windows in an X server without a window
# manager (xdotool and ImageMagick's import). Shared by screenshots.sh (the Linux window) and
# windows/screenshots.sh (the Windows one under Wine). The caller sets DEADLINE_SECONDS, the
# longest wait for a window, and may set WINDOW_SEARCH, xdotool's terms for the windows to look
# at: GTK's windows are found by their program's process id (a name search misses their UTF-8
# titles), Wine's by any name (they belong to Wine's own processes). Waits on the windows
# themselves (bounded), never on the clock alone.
# shellcheck shell=bash

WINDOW_SEARCH=(--name '.')

# visible_window TITLE: prints the id of a visible window named TITLE, if there is one. xdotool's
# own name search misses UTF-8 titles, so every visible window's name is compared.
visible_window() {
  local title=$1 id
  for id in $(xdotool search --onlyvisible "${WINDOW_SEARCH[@]}" 2>/dev/null); do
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
    sleep 0.2
  done
  echo "no window \"$title\" within $DEADLINE_SECONDS s" >&2
  return 1
}

# wait_other_window ID: prints the id of a visible, named window other than ID once there is one.
wait_other_window() {
  local main=$1 end=$((SECONDS + DEADLINE_SECONDS)) id
  while [ $SECONDS -lt $end ]; do
    for id in $(xdotool search --onlyvisible "${WINDOW_SEARCH[@]}" 2>/dev/null); do
      [ "$id" != "$main" ] && echo "$id" && return 0
    done
    sleep 0.2
  done
  echo "no window beside the main one within $DEADLINE_SECONDS s" >&2
  return 1
}

# wait_gone TITLE: returns once no visible window is named TITLE.
wait_gone() {
  local title=$1 end=$((SECONDS + DEADLINE_SECONDS))
  while [ $SECONDS -lt $end ]; do
    visible_window "$title" >/dev/null || return 0
    sleep 0.2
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

# shoot FILE ID...: the smallest rectangle holding the windows, with a margin, as a PNG.
shoot() {
  local file=$1 left=100000 top=100000 right=0 bottom=0 id margin=8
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
