#!/usr/bin/env bash
# Installs what is missing, builds, and starts the tool on a scratch copy of the sample game.
source "$(dirname "$0")/common.sh"

ensure_packages
build
demo=$(prepare_demo)
cd "$demo"
if [ -n "${DISPLAY:-}" ]; then
  echo "Starting the GUI in $demo (choose $demo/game as the game directory)."
  exec "$BUILD_DIR/tavrin-doctor"
fi
echo "No display: running the command line on the sample installation instead."
echo "\$ tavrin-doctor-cli verify game --unlisted"
"$BUILD_DIR/tavrin-doctor-cli" verify game --unlisted || true
echo "\$ tavrin-doctor-cli diagnose game"
"$BUILD_DIR/tavrin-doctor-cli" diagnose game || true
