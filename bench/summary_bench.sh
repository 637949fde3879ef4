#!/usr/bin/env bash
# A support engineer's batch: `analyse --summary` over 1,000 crash logs, against reading the same
# files with `cat`; prints the median time of each, their ratio and the CLI's peak memory.
#
#   bench/summary_bench.sh [DIR [CLI]]
#
# DIR: where the scratch logs go (default: a new temporary directory; removed afterwards). CLI:
# the tavrin-doctor-cli to time (default: $TAVRIN_CLI, else build/tavrin-doctor-cli). The logs are
# the real logs of tests/data/logs, each grown to the size of a whole player log by lines taken
# from the corpus that hold no marker, put after its first 25 lines (the engine's start-up
# report), so that its facts and findings stay those of the original: sizes spread evenly on a
# log scale from 4 KiB to 1 MiB, a fixed seed, UTF-16 copies kept UTF-16, every third log with
# CR LF line ends. Plain reading is timed twice: with `cat`, and with bench/read_tree (one buffer
# for all files: on a VM where munmap is dear, `cat`'s fresh buffer per file makes it slow) when
# it is built beside the CLI (bench/read_tree). Set LOGS (default 1000) and RUNS (default 9).
# Needs python3 and GNU time. The target: the whole batch in a second or two.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
CLI=${2:-${TAVRIN_CLI:-$ROOT/build/tavrin-doctor-cli}}
LOGS=${LOGS:-1000}
RUNS=${RUNS:-9}
READ_TREE=$(dirname "$CLI")/bench/read_tree
[ -x "$CLI" ] || { echo "summary_bench: no CLI at $CLI (build it, or pass its path)" >&2; exit 1; }
for tool in python3 /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "summary_bench: $tool is not installed" >&2; exit 1; }
done

if [ $# -ge 1 ] && [ -n "$1" ]; then
  mkdir -p "$1"
  SCRATCH=$(mktemp -d "$1/summary-bench.XXXXXX")
else
  SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/summary-bench.XXXXXX")
fi
trap 'rm -rf "$SCRATCH"' EXIT

python3 - "$ROOT/tests/data/logs" "$SCRATCH" "$LOGS" <<'PY'
import codecs, math, pathlib, random, sys
corpus_dir, out_dir, count = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]), int(sys.argv[3])
# Words of a marker or a fact line (a module line's ".exe (" shows a 64-bit process): filler
# holding one would change what a log says.
MARKED = ("Crash", "memory", "8007", "887", "device reset", "DXGI", "Data folder", "_Data'",
          "DllNotFound", "Plugins", "referenced script", "Exception", "IsXP", "IsWin32", "TavMain",
          ".wmv", "Renderer", "Vendor", "Direct3D", "OpenGL", "Vulkan", "Metal", "GfxDevice",
          "GL_", "OS", "engine version", "Intel", ".exe (")

def decode(raw):
    for bom, codec in ((codecs.BOM_UTF16_LE, "utf-16-le"), (codecs.BOM_UTF16_BE, "utf-16-be")):
        if raw.startswith(bom):
            return raw[len(bom):].decode(codec), bom, codec
    return raw.decode("utf-8", "surrogateescape"), b"", None

logs = []
filler = []
for path in sorted(corpus_dir.glob("*.log")):
    text, bom, codec = decode(path.read_bytes())
    lines = text.split("\n")
    logs.append((path.stem, lines, bom, codec))
    filler += [l for l in lines if l.strip() and not any(m in l for m in MARKED)]

rng = random.Random(2026)
total = 0
for i in range(count):
    name, lines, bom, codec = logs[i % len(logs)]
    target = int(4096 * math.exp(rng.uniform(0, math.log(256))))  # 4 KiB .. 1 MiB
    grown, size = [], sum(len(l) + 1 for l in lines)
    while size < target:
        line = rng.choice(filler)
        grown.append(line)
        size += len(line) + 1
    text = "\n".join(lines[:25] + grown + lines[25:])
    if i % 3 == 2:
        text = text.replace("\n", "\r\n")
    raw = bom + text.encode(codec) if codec else text.encode("utf-8", "surrogateescape")
    (out_dir / f"{i:04d}-{name}.log").write_bytes(raw)
    total += len(raw)
print(f"{count} logs, {total / 1e6:.1f} MB")
PY

python3 - "$CLI" "$SCRATCH" "$RUNS" "$ROOT/tests/data/logs" "$READ_TREE" <<'PY'
import json, os, pathlib, statistics, subprocess, sys, time
cli, scratch, runs, corpus = sys.argv[1], pathlib.Path(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
read_tree = sys.argv[5]
logs = [str(p) for p in sorted(scratch.glob("*.log"))]
named = [word for log in logs for word in ("--log", log)]
commands = {"cat": ["cat", *logs],
            "summary": [cli, "analyse", "--summary", *named],
            "json": [cli, "analyse", "--json", "--summary", *named]}
if os.access(read_tree, os.X_OK):
    commands["read_tree"] = [read_tree, str(scratch)]

def said(record):  # what a log says, whatever its size and line numbers
    return record["system"], [finding["id"] for finding in record["findings"]]

# Every log read, and saying what its original says: a benchmark of logs that lost their findings,
# or of a run that failed, would time the wrong thing.
originals = [str(p) for p in sorted(pathlib.Path(corpus).glob("*.log"))]
out = subprocess.run([cli, "analyse", "--json", *[w for o in originals for w in ("--log", o)]],
                     capture_output=True, text=True, check=True).stdout
expected = {pathlib.Path(r["log"]).stem: said(r) for r in map(json.loads, out.splitlines())}
out = subprocess.run(commands["json"], capture_output=True, text=True, check=True).stdout
*records, last = map(json.loads, out.splitlines())
for record in records:
    assert said(record) == expected[pathlib.Path(record["log"]).stem[5:]], record["log"]
summary = last["summary"]
assert summary["analysed"] == len(logs) and summary["unreadable"] == 0, summary
subprocess.run(commands["cat"], stdout=subprocess.DEVNULL, check=True)  # into the page cache
times = {name: [] for name in commands}
for _ in range(runs):
    for name, command in commands.items():
        start = time.perf_counter()
        subprocess.run(command, stdout=subprocess.DEVNULL, check=True)
        times[name].append(time.perf_counter() - start)
# Peak memory from GNU time: a child's own figure would include the Python it was forked from.
report = subprocess.run(["/usr/bin/time", "-f", "%M", *commands["summary"]],
                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                        check=True).stderr
peak = report.strip().splitlines()[-1]
for name in commands:
    print(f"{name:8} median {statistics.median(times[name]):.3f} s "
          f"(min {min(times[name]):.3f}, max {max(times[name]):.3f})")
for floor in ("cat", "read_tree"):
    if floor in times:
        base = statistics.median(times[floor])
        print(f"analyse --summary / {floor}: {statistics.median(times['summary']) / base:.2f}x, "
              f"analyse --json --summary / {floor}: {statistics.median(times['json']) / base:.2f}x")
print(f"analyse --summary peak memory {peak} KiB")
PY
