#!/usr/bin/env bash
# What a support bundle costs: `report` on the synthetic installation (bench/make_install.py, about
# 2 GiB) against what it cannot do without, `verify` of the same installation plus `analyse` of
# the same log, once with a log of real size and once with a 200 MiB log, which the bundle keeps
# only the first and last 2 MiB of (bundle::kMostLogBytes). Each run of the three commands is
# interleaved with the others' (the machine may be loaded by other work): the medians, the median
# of each round's extra time (report - verify - analyse), and every command's peak memory (GNU
# time's maximum resident set size).
#
#   bench/bundle_bench.sh [WORKDIR [BUILD_DIR]]
#
# WORKDIR (default /tmp/tavrin-tree-bench, shared with jobs_bench.sh): the installation is made
# there once and kept. RUNS (default 7) rounds per log. Needs python3 and GNU time. The target:
# report at most 1 s beyond verify + analyse, in under 64 MiB.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-/tmp/tavrin-tree-bench}
build=${2:-$root/build}
cli=$build/tavrin-doctor-cli
runs=${RUNS:-7}
[ -x "$cli" ] || { echo "bundle_bench: no CLI at $cli (build it, or pass the build folder)" >&2; exit 1; }
for tool in python3 /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "bundle_bench: $tool is not installed" >&2; exit 1; }
done

game=$work/game
log=$game/Tavrin_Data/output_log.txt
mkdir -p "$work"
[ -d "$game" ] || python3 "$root/bench/make_install.py" "$game"
rm -f "$log"  # the catalogue is of the game's files; the log is written after it
"$cli" export "$game" -o "$work/bench" >/dev/null
printf bench >"$game/Launcher.tav"

# A player's log of SIZE bytes: a real log of the corpus (its start-up report, its findings and its
# crash) with lines of the corpus that hold no marker put after its first 25 lines.
make_log() {
  python3 - "$root/tests/data/logs/rimworld-uhd630-oom-crash.log" "$root/tests/data/logs" "$1" "$log" <<'PY'
import pathlib, random, sys
base, corpus, size, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
MARKED = ("Crash", "memory", "Exception", "Renderer", "Vendor", "Direct3D", "OS", "engine version")
filler = [l for p in sorted(corpus.glob("*.log")) if not p.name.count(".utf16")
          for l in p.read_text("utf-8", "replace").split("\n")
          if l.strip() and not any(m in l for m in MARKED)]
lines = base.read_text("utf-8").split("\n")
rng = random.Random(2026)
with open(out, "w", encoding="utf-8") as f:
    f.write("\n".join(lines[:25]) + "\n")
    written = 0
    tail = "\n".join(lines[25:])
    while written < size - len(tail):
        chunk = "\n".join(rng.choice(filler) for _ in range(1000)) + "\n"
        f.write(chunk)
        written += len(chunk.encode("utf-8"))
    f.write(tail)
PY
}

measure() {  # LABEL: the rounds, then each command's peak memory
  python3 - "$cli" "$game" "$work" "$runs" "$1" <<'PY'
import statistics, subprocess, sys, time
cli, game, work, runs, label = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5]
log = game + "/Tavrin_Data/output_log.txt"
commands = {
    "report": [cli, "report", game, "-o", work + "/bundle.zip", "--catalogues", work],
    "verify": [cli, "verify", game, "--catalogues", work],
    "analyse": [cli, "analyse", "--log", log],
}
expected = {"report": 0, "verify": 0, "analyse": 0}
for name, command in commands.items():  # warm the page cache, and check each does its job
    status = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
    assert status == expected[name], (name, status)
times = {name: [] for name in commands}
for _ in range(runs):
    for name, command in commands.items():
        start = time.perf_counter()
        subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times[name].append(time.perf_counter() - start)
extra = [r - v - a for r, v, a in zip(times["report"], times["verify"], times["analyse"])]
print(f"\n{label}\n")
print("| command | median (s) | min-max (s) | peak memory (MiB) |")
print("|---|---:|---:|---:|")
for name, command in commands.items():
    report = subprocess.run(["/usr/bin/time", "-v", *command], stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True).stderr
    rss = next(int(l.split()[-1]) for l in report.splitlines() if "Maximum resident" in l)
    t = times[name]
    print(f"| {name} | {statistics.median(t):.3f} | {min(t):.3f}-{max(t):.3f} | {rss / 1024:.1f} |")
print(f"\nreport beyond verify + analyse: median of the rounds {statistics.median(extra):+.3f} s "
      f"(min {min(extra):+.3f}, max {max(extra):+.3f}); target at most +1 s")
PY
}

echo "$(find "$game" -type f | wc -l) files, $(du -sh "$game" | cut -f1); $(nproc) processors; load $(cut -d' ' -f1-3 /proc/loadavg)"
make_log $((1024 * 1024))
measure "a 1 MiB log"
make_log $((200 * 1024 * 1024))
measure "a 200 MiB log (cut to its first and last 2 MiB in the bundle)"
unzip -l "$work/bundle.zip" 2>/dev/null | tail -n +2 || true
rm -f "$log"
