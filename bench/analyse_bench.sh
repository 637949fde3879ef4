#!/usr/bin/env bash
# A 300 MB crash log: `analyse` against the classic `diagnose`, run alternately on the same cached
# file; prints the median time of each, their ratio and each one's peak memory.
#
#   bench/analyse_bench.sh [DIR [CLI]]
#
# DIR: where the scratch log goes (default: a new temporary directory; removed afterwards). CLI:
# the tavrin-doctor-cli to time (default: $TAVRIN_CLI, else build/tavrin-doctor-cli). The log is
# the real logs of tests/data/logs (UTF-8 ones) repeated to 300 MB. Set RUNS (default 9) for more
# or fewer runs. Needs python3 and GNU time. The target: analyse within 2x the time of diagnose,
# memory flat.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
CLI=${2:-${TAVRIN_CLI:-$ROOT/build/tavrin-doctor-cli}}
RUNS=${RUNS:-9}
[ -x "$CLI" ] || { echo "analyse_bench: no CLI at $CLI (build it, or pass its path)" >&2; exit 1; }
for tool in python3 /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "analyse_bench: $tool is not installed" >&2; exit 1; }
done

if [ $# -ge 1 ] && [ -n "$1" ]; then
  mkdir -p "$1"
  SCRATCH=$(mktemp -d "$1/analyse-bench.XXXXXX")
else
  SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/analyse-bench.XXXXXX")
fi
trap 'rm -rf "$SCRATCH"' EXIT
LOG=$SCRATCH/Player.log

python3 - "$ROOT/tests/data/logs" "$LOG" <<'PY'
import pathlib, sys
corpus = b"".join(p.read_bytes() for p in sorted(pathlib.Path(sys.argv[1]).glob("*.log"))
                  if ".utf16" not in p.name)
with open(sys.argv[2], "wb") as out:
    written = 0
    while written < 300 * 1000 * 1000:
        out.write(corpus)
        written += len(corpus)
PY
cat "$LOG" >/dev/null
echo "log: $(wc -c <"$LOG") bytes, $(wc -l <"$LOG") lines"

python3 - "$CLI" "$LOG" "$RUNS" <<'PY'
import statistics, subprocess, sys, time
cli, log, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
commands = {"diagnose": [cli, "diagnose", "--log", log], "analyse": [cli, "analyse", "--log", log]}
times = {name: [] for name in commands}
for _ in range(runs):
    for name, command in commands.items():
        start = time.perf_counter()
        subprocess.run(command, stdout=subprocess.DEVNULL, check=True)
        times[name].append(time.perf_counter() - start)
# Peak memory from GNU time: a child's own figure would include the Python it was forked from.
peaks = {}
for name, command in commands.items():
    report = subprocess.run(["/usr/bin/time", "-f", "%M", *command], stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True, check=True).stderr
    peaks[name] = report.strip().splitlines()[-1]
for name in commands:
    print(f"{name:9} median {statistics.median(times[name]):.3f} s "
          f"(min {min(times[name]):.3f}, max {max(times[name]):.3f}), peak {peaks[name]} KiB")
ratio = statistics.median(times["analyse"]) / statistics.median(times["diagnose"])
print(f"analyse / diagnose: {ratio:.2f}x")
PY
