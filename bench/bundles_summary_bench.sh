#!/usr/bin/env bash
# Customer service's morning: `analyse --summary` over a folder of 1,000 support bundles against
# `analyse --summary` over a folder of the same logs as plain files; prints the median time of
# each (runs interleaved, the machine may be loaded by other work), their ratio and peak memory.
# It times the command as it is, whatever its summary holds.
#
#   bench/bundles_summary_bench.sh [DIR [CLI]]
#
# DIR: where the scratch files go (default: a new temporary directory; removed afterwards). CLI:
# the tavrin-doctor-cli to time (default: $TAVRIN_CLI, else build/tavrin-doctor-cli). The bundles
# are made cheaply: `report` runs once on a copy of the sample installation (examples/) for each
# real log of tests/data/logs, and each of the 1,000 bundles is one of those with its log grown to
# the size of a whole player log (4 KiB to 1 MiB on a log scale, a fixed seed) by lines of the
# corpus that hold no marker, put after the log's first 25 lines, so that it says what the real
# log says. The same grown logs are written as plain files for the comparison. Set BUNDLES
# (default 1000) and RUNS (default 9); KEEP=1 keeps the scratch folder; COUNT_INSTRUCTIONS=1 also
# counts the instructions of each command (valgrind), which other load does not change. Needs python3 and GNU time. The target: the bundles within
# 1.2x the plain logs.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
CLI=${2:-${TAVRIN_CLI:-$ROOT/build/tavrin-doctor-cli}}
BUNDLES=${BUNDLES:-1000}
RUNS=${RUNS:-9}
[ -x "$CLI" ] || { echo "bundles_summary_bench: no CLI at $CLI" >&2; exit 1; }
for tool in python3 /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "bundles_summary_bench: $tool is not installed" >&2; exit 1; }
done

if [ $# -ge 1 ] && [ -n "$1" ]; then
  mkdir -p "$1"
  SCRATCH=$(mktemp -d "$1/bundles-bench.XXXXXX")
else
  SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/bundles-bench.XXXXXX")
fi
# KEEP=1 keeps the scratch folder (to profile the commands on it), and names it.
if [ -n "${KEEP:-}" ]; then echo "scratch kept: $SCRATCH"; else trap 'rm -rf "$SCRATCH"' EXIT; fi
mkdir -p "$SCRATCH/base" "$SCRATCH/bundles" "$SCRATCH/logs"

# One bundle per real log, as a player's report writes it (a home of its own: nothing of this
# machine's user goes into them).
for corpus_log in "$ROOT"/tests/data/logs/*.log; do
  name=$(basename "$corpus_log" .log)
  fixture=$SCRATCH/fixture/$name
  mkdir -p "$fixture"
  cp -r "$ROOT/examples/sample-install" "$fixture/game"
  cp "$corpus_log" "$fixture/game/Tavrin_Data/output_log.txt"
  HOME=$fixture XDG_CONFIG_HOME=$fixture/config \
    "$CLI" report "$fixture/game" -o "$SCRATCH/base/$name.zip" \
    --catalogues "$ROOT/examples/catalogues" 2>/dev/null
done
rm -rf "$SCRATCH/fixture"

python3 - "$ROOT/tests/data/logs" "$SCRATCH" "$BUNDLES" <<'PY'
import codecs, math, pathlib, random, sys, zipfile
corpus_dir, scratch, count = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]), int(sys.argv[3])
# As bench/summary_bench.sh: words of a marker or a fact line, which filler must not hold.
MARKED = ("Crash", "memory", "8007", "887", "device reset", "DXGI", "Data folder", "_Data'",
          "DllNotFound", "Plugins", "referenced script", "Exception", "IsXP", "IsWin32", "TavMain",
          ".wmv", "Renderer", "Vendor", "Direct3D", "OpenGL", "Vulkan", "Metal", "GfxDevice",
          "GL_", "OS", "engine version", "Intel", ".exe (")

def decode(raw):
    for bom, codec in ((codecs.BOM_UTF16_LE, "utf-16-le"), (codecs.BOM_UTF16_BE, "utf-16-be")):
        if raw.startswith(bom):
            return raw[len(bom):].decode(codec), bom, codec
    return raw.decode("utf-8", "surrogateescape"), b"", None

bases, filler = [], []
for bundle in sorted((scratch / "base").glob("*.zip")):
    with zipfile.ZipFile(bundle) as z:
        entries = [(info, z.read(info)) for info in z.infolist()]
    log = next(data for info, data in entries if info.filename == "logs/output_log.txt")
    text, bom, codec = decode(log)
    lines = text.split("\n")
    bases.append((bundle.stem, entries, lines, bom, codec))
    filler += [l for l in lines if l.strip() and not any(m in l for m in MARKED)]

rng = random.Random(2026)
total = 0
for i in range(count):
    name, entries, lines, bom, codec = bases[i % len(bases)]
    target = int(4096 * math.exp(rng.uniform(0, math.log(256))))  # 4 KiB .. 1 MiB
    grown, size = [], sum(len(l) + 1 for l in lines)
    while size < target:
        line = rng.choice(filler)
        grown.append(line)
        size += len(line) + 1
    text = "\n".join(lines[:25] + grown + lines[25:])
    raw = bom + text.encode(codec) if codec else text.encode("utf-8", "surrogateescape")
    (scratch / "logs" / f"{i:04d}-{name}.log").write_bytes(raw)
    with zipfile.ZipFile(scratch / "bundles" / f"{i:04d}-{name}.zip", "w",
                         zipfile.ZIP_DEFLATED) as z:
        for info, data in entries:
            z.writestr(info.filename, raw if info.filename == "logs/output_log.txt" else data)
    total += len(raw)
print(f"{count} bundles of {len(bases)} kinds, their logs {total / 1e6:.1f} MB")
PY

python3 - "$CLI" "$SCRATCH" "$RUNS" <<'PY'
import json, os, re, resource, statistics, subprocess, sys, time
cli, scratch, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
commands = {"bundles": [cli, "analyse", "--summary", "--log", f"{scratch}/bundles"],
            "logs": [cli, "analyse", "--summary", "--log", f"{scratch}/logs"]}
# What each summary counted (printed, not judged: the summary's contents may grow).
for name, command in commands.items():
    run = subprocess.run([*command, "--json"], capture_output=True, text=True)
    last = json.loads(run.stdout.splitlines()[-1]).get("summary", {})
    print(f"{name:8} exit {run.returncode}, logs {last.get('logs')}, analysed {last.get('analysed')}, "
          f"crashes {last.get('crashes')}, {len(run.stderr.splitlines())} lines on standard error")
    assert run.returncode == 0, run.stderr[-2000:]
# Wall time, and CPU time (user + system, from the children's resource usage), which other load
# on the machine disturbs less.
times = {name: [] for name in commands}
cpu = {name: [] for name in commands}
for _ in range(runs):
    for name, command in commands.items():
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        start = time.perf_counter()
        subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        times[name].append(time.perf_counter() - start)
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        cpu[name].append(after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime)
for name, command in commands.items():
    report = subprocess.run(["/usr/bin/time", "-f", "%M", *command], stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True, check=True).stderr
    t = times[name]
    print(f"{name:8} median {statistics.median(t):.3f} s (min {min(t):.3f}, max {max(t):.3f}), "
          f"CPU {statistics.median(cpu[name]):.3f} s, "
          f"peak memory {int(report.strip().splitlines()[-1]) / 1024:.1f} MiB")
# With COUNT_INSTRUCTIONS=1, the instructions each command executes (valgrind's callgrind, about
# 50 times slower): the one figure other load on the machine does not move.
if os.environ.get("COUNT_INSTRUCTIONS") == "1":
    counts = {}
    for name, command in commands.items():
        run = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null",
                              *command], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                             text=True, check=True)
        counts[name] = int(re.search(r"Collected : (\d+)", run.stderr).group(1))
    print(f"instructions: bundles {counts['bundles'] / 1e9:.2f} G, logs "
          f"{counts['logs'] / 1e9:.2f} G, {counts['bundles'] / counts['logs']:.2f}x")
ratio = statistics.median(times["bundles"]) / statistics.median(times["logs"])
rounds = statistics.median(b / l for b, l in zip(times["bundles"], times["logs"]))
cpu_ratio = statistics.median(cpu["bundles"]) / statistics.median(cpu["logs"])
print(f"bundles / logs: {ratio:.2f}x (medians), {rounds:.2f}x (median of the rounds' ratios), "
      f"{cpu_ratio:.2f}x (CPU time); target at most 1.20x -> "
      f"{'met' if ratio <= 1.2 else 'MISSED'}")
PY
