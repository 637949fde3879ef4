#!/usr/bin/env bash
# Repairing 10 broken files of the synthetic 2 GiB installation (bench/make_install.py) from a
# good copy, against what it should cost: one verification plus the bytes copied. Timed in turn,
# the broken state restored before every run: `verify` of the broken installation, `repair --from
# GOOD`, `cat` + `cp` of the 10 good files (the bytes copied and read back), and the same with the
# copies flushed to the disk (`sync FILE...`), as repair flushes each copy before its rename.
# Page cache warm, then cold (caches dropped before every run; needs root, skipped otherwise);
# then the peak resident memory of verify and repair.
#
#   bench/repair_bench.sh [WORKDIR] [BUILD_DIR]
#
# WORKDIR (default /tmp/tavrin-repair-bench) keeps the installation, its catalogue, the good copy
# and the broken files between runs of the script; delete it to start afresh (a WORKDIR holding
# anything else is refused). RUNS (default 9) warm runs of each command, COLD_RUNS (default 3);
# SCALE (default 1) scales every file's size when WORKDIR is made, for a smaller case to profile.
# Needs python3 and GNU time. Prints Markdown tables of medians (wall clock, and CPU time, which
# the other load on a shared machine disturbs less) and the ratios repair / (verify + copy),
# repair / (2 x verify) and repair / (2 x verify + flushed copy), which is what repair does.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-/tmp/tavrin-repair-bench}
build=${2:-$root/build}
cli=$build/tavrin-doctor-cli
runs=${RUNS:-9}
cold_runs=${COLD_RUNS:-3}
scale=${SCALE:-1}

[ -x "$cli" ] || { echo "repair_bench: no CLI at $cli (build it, or pass BUILD_DIR)" >&2; exit 1; }
for tool in python3 /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "repair_bench: $tool is not installed" >&2; exit 1; }
done
game=$work/game
good=$work/good

if [ ! -f "$work/broken.txt" ]; then
  if [ -d "$work" ] && [ -n "$(ls -A "$work")" ]; then
    echo "repair_bench: $work holds something else (or an unfinished setup): name a new folder" >&2
    exit 1
  fi
  mkdir -p "$work/catalogues"
  echo "Writing the synthetic installation to $game"
  python3 "$root/bench/make_install.py" "$game" --scale "$scale"
  "$cli" export "$game" -o "$work/catalogues/bench" >/dev/null
  # The good copy shares the installation's files by hard links: repair only reads it, and this
  # script never writes into a file of the installation (it breaks and restores a file by giving
  # its name another file), so the copy stays good. The 10 files repair reads from it are then
  # other files than the broken ones it verifies, as with a real second copy; what is shared is
  # what repair never reads from the copy. It saves 2 GiB of disk and of page cache.
  cp -al "$game" "$good"
  printf bench >"$game/Launcher.tav"
  # Ten files of mixed sizes broken: the 150 MiB asset and nine small files spread over the
  # sizes, three missing, the others with one byte changed in the middle (one cut to half
  # instead). Each broken file is kept in WORKDIR/broken to be linked back before every run.
  python3 - "$game" "$work" <<'PY'
import os, sys
game, work = sys.argv[1], sys.argv[2]
small = []
for folder, _, names in os.walk(os.path.join(game, "Tavrin_Data", "StreamingAssets")):
    small += [os.path.join(folder, name) for name in names]
small.sort(key=lambda path: (os.path.getsize(path), path))
picked = [small[round(i * (len(small) - 1) / 8)] for i in range(9)]
plan = [("changed", os.path.join(game, "Tavrin_Data", "resources4.assets"))]
plan += [("missing" if i % 3 == 1 else "cut" if i == 8 else "changed", path)
         for i, path in enumerate(picked)]
with open(os.path.join(work, "broken.txt"), "w") as listing:
    for kind, path in plan:
        key = path[len(game):]
        size = os.path.getsize(path)
        if kind != "missing":
            data = bytearray(open(path, "rb").read())
            if kind == "cut":
                del data[size // 2:]
            else:
                data[size // 2] ^= 0xFF
            broken = os.path.join(work, "broken" + key)
            os.makedirs(os.path.dirname(broken), exist_ok=True)
            open(broken, "wb").write(data)
        os.unlink(path)
        listing.write(f"{kind} {size} {key}\n")
PY
fi

cold_allowed=0
if [ "$(id -u)" = 0 ] && (sync && echo 3 >/proc/sys/vm/drop_caches) 2>/dev/null; then cold_allowed=1; fi

python3 - "$cli" "$work" "$runs" "$cold_runs" "$cold_allowed" <<'PY'
import json, os, resource, shutil, statistics, subprocess, sys, time
cli, work, runs, cold_runs, cold_allowed = sys.argv[1], sys.argv[2], *map(int, sys.argv[3:])
game, good, catalogues = (os.path.join(work, name) for name in ("game", "good", "catalogues"))
copies = os.path.join(work, "copies")
broken = [line.split(maxsplit=2) for line in open(os.path.join(work, "broken.txt"))]
keys = [key.rstrip("\n") for _, _, key in broken]
sources = [good + key for key in keys]

def restore():
    """The broken state again: repaired files replaced by the broken ones, no backups, no copies;
    dirty pages written out, so that no run pays for the one before."""
    for (kind, _, _), key in zip(broken, keys):
        if os.path.lexists(game + key):
            os.unlink(game + key)
        if kind != "missing":
            os.link(os.path.join(work, "broken") + key, game + key)
    shutil.rmtree(os.path.join(game, ".tavrin-doctor-backup"), ignore_errors=True)
    shutil.rmtree(copies, ignore_errors=True)
    os.mkdir(copies)
    os.sync()

def drop_caches():
    with open("/proc/sys/vm/drop_caches", "w") as control:
        control.write("3\n")

copy = "cat \"$@\" >/dev/null && cp --reflink=never -t \"$0\" \"$@\""
commands = {
    "verify (the broken installation)": [cli, "verify", game, "--catalogues", catalogues],
    "repair --from GOOD": [cli, "repair", game, "--from", good, "--catalogues", catalogues],
    "copy: cat + cp of the 10 good files": ["sh", "-c", copy, copies, *sources],
    "copy, flushed: cat + cp + sync FILE...":
        ["sh", "-c", copy + " && cd \"$0\" && sync -- * .", copies, *sources],
}
verify, repair, plain, flushed = commands

# Check that the right thing is timed: verify finds exactly the 10 broken files, repair replaces
# all 10 and the installation verifies afterwards.
restore()
run = subprocess.run(commands[verify] + ["--json"], capture_output=True, text=True)
found = json.loads(run.stdout)
named = set(found["missing"]) | {entry["path"] for entry in found["differing"]}
assert run.returncode == 1 and named == set(keys) and not found["unreadable"], run.stdout
run = subprocess.run(commands[repair] + ["--json"], capture_output=True, text=True)
outcomes = [entry["outcome"] for entry in json.loads(run.stdout)["files"]]
assert run.returncode == 0 and outcomes == ["repaired"] * len(keys), run.stdout
assert subprocess.run(commands[verify], stdout=subprocess.DEVNULL).returncode == 0

total = sum(os.path.getsize(path) for path in sources)
print(f"{found['files']} files, {found['bytes'] / 2**30:.2f} GiB; broken: {len(keys)} files, "
      f"{total / 2**20:.1f} MiB to copy; {os.cpu_count()} processors (default jobs); "
      f"load average before: {' / '.join(f'{value:.1f}' for value in os.getloadavg())}")
for kind, size, key in broken:
    print(f"  {kind:8} {int(size):>10} bytes  {key.rstrip()}")

def timed(command):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return wall, after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime

def measure(count, cold):
    # In turn, so that a change of the machine's load falls on every command alike.
    times = {name: [] for name in commands}
    for _ in range(count):
        for name, command in commands.items():
            restore()
            if cold:
                drop_caches()
            times[name].append(timed(command))
    return times

def median(samples, which=0):
    return statistics.median(sample[which] for sample in samples)

def report(title, times, second_verify):
    load = " / ".join(f"{value:.1f}" for value in os.getloadavg())
    print(f"\n{title}, {len(times[verify])} run(s) each (load average after: {load})\n")
    print("| command | median (s) | min-max (s) | CPU median (s) | / verify |")
    print("|---|---:|---:|---:|---:|")
    base = median(times[verify])
    for name, samples in times.items():
        walls = [wall for wall, _ in samples]
        print(f"| {name} | {median(samples):.3f} | {min(walls):.3f}-{max(walls):.3f} | "
              f"{median(samples, 1):.3f} | {median(samples) / base:.2f} |")
    print()
    for which, unit in ((0, "wall clock"), (1, "CPU time")):
        v, r = median(times[verify], which), median(times[repair], which)
        c, f = median(times[plain], which), median(times[flushed], which)
        again = second_verify[which] if second_verify else v
        print(f"{unit}: repair / (verify + copy) {r / (v + c):.2f}, "
              f"repair / (2 x verify) {r / (2 * v):.2f}, "
              f"repair / (verify + flushed copy + verify{' warm' if second_verify else ''}) "
              f"{r / (v + f + again):.2f}")

restore()
subprocess.run(["find", game, good, "-type", "f", "-exec", "cat", "{}", "+"],
               stdout=subprocess.DEVNULL, check=True)  # into the page cache
measure(1, cold=False)  # one warm-up round
warm = measure(runs, cold=False)
report("Warm", warm, None)
if cold_allowed:
    # Cold, repair's second verification finds the installation cached by its first one: the
    # model takes the warm verification for it.
    second = (median(warm[verify]), median(warm[verify], 1))
    report("Cold (caches dropped before every run)", measure(cold_runs, cold=True), second)
else:
    print("\n(cold: skipped, the page cache cannot be dropped)")

print()
for name in (verify, repair):
    restore()
    out = subprocess.run(["/usr/bin/time", "-f", "%M", *commands[name]], stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, text=True).stderr
    print(f"peak resident memory of {name.split()[0]}: "
          f"{int(out.strip().splitlines()[-1]) / 1024:.1f} MiB")
restore()
PY
