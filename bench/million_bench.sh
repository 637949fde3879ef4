#!/usr/bin/env bash
# A catalogue of a million files: the peak resident memory and time of verify, show and
# show --json, and of plain reading of the same tree, side by side; with a second CLI (an earlier
# build), the same figures for it and the ratios.
#   usage: bench/million_bench.sh [WORKDIR] [CLI] [EARLIER_CLI]
# The tree: 1,000 folders of 1,000 empty files, each folder's files hard links to one file (a file
# takes at most 65,000 links), so it costs directory entries, not data.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-/tmp/tavrin-million-bench}
cli=$(realpath "${2:-$root/build/tavrin-doctor-cli}")
earlier=${3:+$(realpath "$3")}
game=$work/game

if [ ! -f "$work/1.0.3" ]; then
  echo "Writing a million-file installation to $game"
  rm -rf "$work" && mkdir -p "$work"
  python3 - "$game" <<'PY'
import os, sys
game = sys.argv[1]
for d in range(1000):
    folder = os.path.join(game, "Tavrin_Data", "StreamingAssets", "bundles", str(1000 + d))
    os.makedirs(folder)
    source = os.path.join(folder, ".source")
    open(source, "wb").close()
    for f in range(1000):
        os.link(source, os.path.join(folder, "asset_%d.bundle" % (100000 + f)))
    os.unlink(source)
PY
  "$cli" export "$game" -o "$work/1.0.3" >/dev/null
  printf 1.0.3 >"$game/Launcher.tav"
fi
echo "$(stat -c %s "$work/1.0.3") bytes of catalogue"

# measure NAME COMMAND...: peak KiB and seconds of one run, its output thrown away.
measure() {
  local name=$1
  shift
  /usr/bin/time -f "%M %e" -o "$work/time" "$@" >/dev/null 2>&1 || true
  read -r kib seconds < <(tail -n 1 "$work/time")  # after a line on a non-zero exit
  printf '%-34s %8.1f MiB %8.2f s\n' "$name" "$(echo "$kib / 1024" | bc -l)" "$seconds"
}

for program in "$cli" ${earlier:+"$earlier"}; do
  echo "== $program"
  (cd "$work" && measure "verify" "$program" verify game)
  (cd "$work" && measure "verify -j 1" "$program" verify game -j 1)
  (cd "$work" && measure "show" "$program" show 1.0.3)
  (cd "$work" && measure "show --json" "$program" show --json 1.0.3)
done
echo "== plain reading (every file once, one buffer)"
measure "read_tree" "$root/build/bench/read_tree" "$game"
