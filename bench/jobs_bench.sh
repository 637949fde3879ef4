#!/usr/bin/env bash
# crc, export and verify with all cores against plain reading and the general tools, side by side
# in one run: the synthetic installation (bench/make_install.py) and a 1 GiB file, page cache
# warm and then cold (caches dropped before every run; needs root, skipped otherwise).
#
#   bench/jobs_bench.sh [WORKDIR] [BUILD_DIR]
#
# Needs hyperfine, 7z (p7zip-full), rhash and python3. RUNS (default 5) timed runs per command,
# COLD_RUNS (default 3). Prints Markdown tables with each command's median and its ratio to one
# thread's plain read (read_tree) and to the best parallel plain read.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-/tmp/tavrin-tree-bench}
build=${2:-$root/build}
cli=$build/tavrin-doctor-cli
reader=$build/bench/read_tree
runs=${RUNS:-5}
cold_runs=${COLD_RUNS:-3}
processors=$(nproc)
default_jobs=$((processors < 8 ? processors : 8))
parallel_reads=$(printf '%s\n' "$default_jobs" 4 8 | sort -nu | tr '\n' ' ')

for tool in hyperfine 7z rhash python3; do
  command -v "$tool" >/dev/null || { echo "jobs_bench: $tool is not installed" >&2; exit 1; }
done
game=$work/game
file=$work/one-gib.bin
[ -d "$game" ] || python3 "$root/bench/make_install.py" "$game"
[ -f "$file" ] || head -c $((1024 * 1024 * 1024)) /dev/urandom >"$file"
"$cli" export "$game" -o "$work/bench" -j 1 >/dev/null
printf bench >"$game/Launcher.tav"
# The same catalogue under every release name: verify --identify scores all four from one read of
# each file, so it should take what verify takes.
for release in 1.0.0 1.0.1 1.0.2 1.0.3; do cp "$work/bench" "$work/$release"; done
echo "$(find "$game" -type f | wc -l) files, $(du -sh "$game" | cut -f1); $processors processors, default jobs $default_jobs"

cold_allowed=0
if [ "$(id -u)" = 0 ] && (sync && echo 1 >/proc/sys/vm/drop_caches) 2>/dev/null; then cold_allowed=1; fi

# table NAME TARGET COMMANDS...: each command as "label=command".
table() {
  local name=$1 target=$2 mode results args=() spec
  shift 2
  for spec in "$@"; do args+=(-n "${spec%%=*}" "${spec#*=}"); done
  for mode in warm cold; do
    results=$work/$name-$mode.json
    if [ "$mode" = warm ]; then
      find "$target" -type f -exec cat {} + >/dev/null
      hyperfine -N --warmup 1 --runs "$runs" --export-json "$results" "${args[@]}" >/dev/null
    else
      [ "$cold_allowed" = 1 ] || { echo "($name, cold: skipped, the page cache cannot be dropped)"; continue; }
      hyperfine -N --runs "$cold_runs" --prepare 'sh -c "sync; echo 1 > /proc/sys/vm/drop_caches"' \
        --export-json "$results" "${args[@]}" >/dev/null
    fi
    python3 - "$results" "$name ($mode)" <<'PY'
import json, sys
results = [(r["command"], r) for r in json.load(open(sys.argv[1]))["results"]]
by = dict(results)
floor = by["read, 1 thread"]["median"]
best = min(r["median"] for c, r in results if c.startswith("read, ") )
print(f"\n{sys.argv[2]}\n")
print("| command | median (s) | min-max (s) | / one thread's read | / best parallel read |")
print("|---|---:|---:|---:|---:|")
for command, r in results:
    print(f"| {command} | {r['median']:.3f} | {r['min']:.3f}-{r['max']:.3f} | "
          f"{r['median'] / floor:.2f} | {r['median'] / best:.2f} |")
PY
  done
}

reads=("read, 1 thread=$reader $game")
for n in $parallel_reads; do reads+=("read, $n threads=$reader -j $n $game"); done
table tree "$game" \
  "verify (default jobs)=$cli verify $game --catalogues $work" \
  "verify -j 1=$cli verify $game --catalogues $work -j 1" \
  "verify --identify, 4 catalogues (default jobs)=$cli verify $game --identify --catalogues $work" \
  "export (default jobs)=$cli export $game -o $work/out.dat" \
  "export -j 1=$cli export $game -o $work/out.dat -j 1" \
  "${reads[@]}" \
  "7z h -scrcCRC32 -r=7z h -scrcCRC32 -r $game" \
  "rhash --crc32 -r=rhash --crc32 -r $game"

reads=("read, 1 thread=$reader $file")
for n in $parallel_reads; do reads+=("read, $n threads=$reader -j $n $file"); done
table file "$file" \
  "crc (default jobs)=$cli crc $file" \
  "crc -j 1=$cli crc $file -j 1" \
  "${reads[@]}" \
  "7z h -scrcCRC32=7z h -scrcCRC32 $file" \
  "rhash --crc32=rhash --crc32 $file"

for job in "export $game -o $work/out.dat" "verify $game --catalogues $work"; do
  rss=$(eval /usr/bin/time -f %M "'$cli'" $job 2>&1 >/dev/null | tail -n 1)
  echo "peak resident memory of ${job%% *} (default jobs): $((rss / 1024)) MiB"
done
