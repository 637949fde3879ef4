#!/usr/bin/env bash
# Whole-file CRC-32 of a cached 1 GiB file: `tavrin-doctor-cli crc` against just reading the file
# (cat), 7-Zip's CRC32 and rhash, timed with hyperfine.
#
#   bench/cli_bench.sh [DIR [CLI]]
#
# DIR: where the 1 GiB scratch file goes (default: a new temporary directory); the file is
#      removed afterwards. CLI: the tavrin-doctor-cli to time (default: $TAVRIN_CLI, else
#      build/tavrin-doctor-cli in this repository). Needs hyperfine, 7z (p7zip-full), rhash and
#      python3. Set RUNS (default 10) for more or fewer timed runs. The target: the CLI within
#      1.2x the time of cat.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
CLI=${2:-${TAVRIN_CLI:-$ROOT/build/tavrin-doctor-cli}}
RUNS=${RUNS:-10}

for tool in hyperfine 7z rhash python3; do
  command -v "$tool" >/dev/null || { echo "cli_bench: $tool is not installed" >&2; exit 1; }
done
[ -x "$CLI" ] || { echo "cli_bench: no CLI at $CLI (build it, or pass its path)" >&2; exit 1; }

if [ $# -ge 1 ] && [ -n "$1" ]; then
  mkdir -p "$1"
  SCRATCH=$(mktemp -d "$1/crc-bench.XXXXXX")
else
  SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/crc-bench.XXXXXX")
fi
trap 'rm -rf "$SCRATCH"' EXIT
FILE=$SCRATCH/one-gib.bin
RESULTS=$SCRATCH/results.json

echo "Writing 1 GiB of random bytes to $FILE"
head -c $((1024 * 1024 * 1024)) /dev/urandom >"$FILE"
# Into the page cache (and check that every tool agrees on the value).
cat "$FILE" >/dev/null
ours=$("$CLI" crc "$FILE" | cut -c1-8)
rhash_crc=$(rhash --crc32 --printf='%c' "$FILE" | tr 'A-F' 'a-f')
sevenzip=$(7z h -scrcCRC32 "$FILE" | awk '/CRC32  for data:/ {print tolower($NF)}')
echo "CRC-32: tavrin-doctor-cli $ours, rhash $rhash_crc, 7z $sevenzip"
if [ "$ours" != "$rhash_crc" ] || [ "$ours" != "$sevenzip" ]; then
  echo "cli_bench: the tools disagree" >&2
  exit 1
fi

hyperfine --warmup 3 --runs "$RUNS" --export-json "$RESULTS" \
  -n "tavrin-doctor-cli crc" "'$CLI' crc '$FILE'" \
  -n "cat > /dev/null" "cat '$FILE' > /dev/null" \
  -n "7z h -scrcCRC32" "7z h -scrcCRC32 '$FILE'" \
  -n "rhash --crc32" "rhash --crc32 '$FILE'"

python3 - "$RESULTS" <<'EOF'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
ours = results["tavrin-doctor-cli crc"]
cpu = lambda r: r["user"] + r["system"]
# Wall-clock medians, and CPU time (user + system), which other load on the machine disturbs less.
print()
print("| command | median (ms) | min (ms) | mean +- sd (ms) | CPU (ms) | GiB/s (median) "
      "| ours / this (median) | ours / this (CPU) |")
print("|---|---:|---:|---:|---:|---:|---:|---:|")
for name, r in results.items():
    print(f"| `{name}` | {r['median'] * 1000:.1f} | {r['min'] * 1000:.1f} | "
          f"{r['mean'] * 1000:.1f} +- {r['stddev'] * 1000:.1f} | {cpu(r) * 1000:.1f} | "
          f"{1.0 / r['median']:.2f} | {ours['median'] / r['median']:.2f} | "
          f"{cpu(ours) / cpu(r):.2f} |")
cat = results["cat > /dev/null"]
ratio = ours["median"] / cat["median"]
print()
print(f"tavrin-doctor-cli crc / cat: {ratio:.2f} (median wall clock), "
      f"{ours['min'] / cat['min']:.2f} (best run), {cpu(ours) / cpu(cat):.2f} (CPU time); "
      "target at most 1.20 -> " + ("met" if ratio <= 1.2 else "MISSED"))
EOF
