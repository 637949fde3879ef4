#!/usr/bin/env bash
# Export and verification of a synthetic 2 GiB installation against plain reading and 7-Zip,
# page cache warm; then peak resident memory. usage: bench/tree_bench.sh [WORKDIR] [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-/tmp/tavrin-tree-bench}
build=${2:-$root/build}
cli=$build/tavrin-doctor-cli
game=$work/game

if [ ! -d "$game" ]; then
  echo "Writing the synthetic installation to $game"
  python3 "$root/bench/make_install.py" "$game"
fi
echo "$(find "$game" -type f | wc -l) files, $(du -sh "$game" | cut -f1)"
# The catalogue "bench" of the tree, and a marker naming it.
"$cli" export "$game" -o "$work/bench" >/dev/null
printf bench > "$game/Launcher.tav"
find "$game" -type f -exec cat {} + >/dev/null  # warm the page cache

hyperfine --warmup 1 --runs 5 --export-markdown "$work/tree_bench.md" \
  -n "read (cat)" "find '$game' -type f -exec cat {} + > /dev/null" \
  -n "read (one buffer)" "'$build/bench/read_tree' '$game'" \
  -n "export" "'$cli' export '$game' -o '$work/out.dat'" \
  -n "verify" "'$cli' verify '$game' --catalogues '$work'" \
  -n "7z h -scrcCRC32 -r" "7z h -scrcCRC32 -r '$game' > /dev/null"
cat "$work/tree_bench.md"

for job in "export '$game' -o '$work/out.dat'" "verify '$game' --catalogues '$work'"; do
  rss=$(eval /usr/bin/time -f %M "'$cli'" $job 2>&1 >/dev/null | tail -n 1)
  echo "peak resident memory of ${job%% *}: $((rss / 1024)) MiB"
done

# The window's verification against the core's on the same tree (status bar painting included).
if [ -x "$build/bench/gui_verify_bench" ]; then
  xvfb-run -a "$build/bench/gui_verify_bench" "$game"
fi
