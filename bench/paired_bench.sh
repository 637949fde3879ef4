#!/usr/bin/env bash
# verify, export and crc against one thread's plain reading of the same bytes, 7-Zip's CRC32 and
# rhash, in paired rounds: every command runs once a round, in an order that turns from round to
# round, and each is divided by the plain read of its own round. The median of those ratios is
# what the script reports: other builds load the machine, and a ratio taken minutes apart would
# measure the load, not the program. Twice: with every processor, and pinned to two (taskset).
#
#   bench/paired_bench.sh [WORKDIR] [BUILD_DIR]
#
# WORKDIR (default /var/tmp/tavrin-paired-bench) gets a synthetic installation of about 1 GiB
# (bench/make_install.py --scale 0.5), its catalogue and a 1 GiB file of random bytes; they are
# kept for the next run. Environment: RUNS (default 11) rounds; CPUS the two processors to pin to
# (default auto: before each round, the two that were idlest over a fifth of a second, so that a
# build busy on two given processors does not decide the figures; the pairs are printed). Needs
# python3, taskset, 7z (p7zip-full) and rhash; the page cache is kept warm (every file is read
# before the rounds). Prints the load average before and after. BEFORE=BUILD_DIR also runs that
# build's verify, export and crc in the same rounds, marked "(before)": a change measured against
# the build before it under the same load.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-/var/tmp/tavrin-paired-bench}
build=${2:-$root/build}
cli=$build/tavrin-doctor-cli
reader=$build/bench/read_tree
runs=${RUNS:-11}
cpus=${CPUS:-auto}
before=${BEFORE:-}

for tool in python3 taskset 7z rhash; do
  command -v "$tool" >/dev/null || { echo "paired_bench: $tool is not installed" >&2; exit 1; }
done
for program in "$cli" "$reader"; do
  [ -x "$program" ] || { echo "paired_bench: no $program (build it first)" >&2; exit 1; }
done
mkdir -p "$work"
game=$work/game
file=$work/one-gib.bin
[ -d "$game" ] || python3 "$root/bench/make_install.py" "$game" --scale 0.5
[ -f "$file" ] || head -c $((1024 * 1024 * 1024)) /dev/urandom >"$file"
rm -f "$game/Launcher.tav"
"$cli" export "$game" -o "$work/bench" -j 1 >/dev/null
printf bench >"$game/Launcher.tav"
# Warm as after a first read from the disk: the files just written are put out of the page cache
# and read back. Pages the writes left are small; those read-ahead brings in are large, and the
# kernel copies out of large ones faster (on the 15-processor EPYC, 0.14 s against 0.20 s a GiB).
sync
find "$game" "$file" -type f -print0 | python3 -c '
import os, sys
for path in sys.stdin.buffer.read().split(b"\0"):
    if path:
        fd = os.open(path, os.O_RDONLY)
        os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
        os.close(fd)'
find "$game" "$file" -type f -exec cat {} + >/dev/null

# The same CRC from every tool, and a sound verification, before anything is timed.
ours=$("$cli" crc "$file" | cut -c1-8)
theirs=$(rhash --crc32 --printf='%c' "$file" | tr 'A-F' 'a-f')
sevenzip=$(7z h -scrcCRC32 "$file" | awk '/CRC32  for data:/ {print tolower($NF)}')
if [ "$ours" != "$theirs" ] || [ "$ours" != "$sevenzip" ]; then
  echo "paired_bench: the tools disagree: ours $ours, rhash $theirs, 7z $sevenzip" >&2
  exit 1
fi
"$cli" verify "$game" --catalogues "$work" >/dev/null 2>&1 ||
  { echo "paired_bench: the installation does not verify" >&2; exit 1; }
echo "$(find "$game" -type f | wc -l) files, $(du -sh "$game" | cut -f1); 1 GiB file; CRC $ours"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) processors; $runs rounds"

python3 - "$cli" "$reader" "$game" "$file" "$work" "$runs" "$cpus" "$before" <<'PY'
import os, random, statistics, subprocess, sys, time

cli, reader, game, file, work, runs, cpus, before = sys.argv[1:9]
runs = int(runs)

def sets():
    tree = {
        "read, 1 thread": [reader, game],
        "read, 2 threads": [reader, "-j", "2", game],
        "verify": [cli, "verify", game, "--catalogues", work],
        "verify -j 1": [cli, "verify", game, "--catalogues", work, "-j", "1"],
        "export": [cli, "export", game, "-o", os.path.join(work, "out.dat")],
        "export -j 1": [cli, "export", game, "-o", os.path.join(work, "out.dat"), "-j", "1"],
        "7z h -scrcCRC32 -r": ["7z", "h", "-scrcCRC32", "-r", game],
        "rhash --crc32 -r": ["rhash", "--crc32", "-r", game],
    }
    one = {
        "read, 1 thread": [reader, file],
        "read, 2 threads": [reader, "-j", "2", file],
        "crc": [cli, "crc", file],
        "crc -j 1": [cli, "crc", file, "-j", "1"],
        "7z h -scrcCRC32": ["7z", "h", "-scrcCRC32", file],
        "rhash --crc32": ["rhash", "--crc32", file],
    }
    if before:
        old = os.path.join(before, "tavrin-doctor-cli")
        tree["verify (before)"] = [old, "verify", game, "--catalogues", work]
        tree["export (before)"] = [old, "export", game, "-o", os.path.join(work, "out-before.dat")]
        one["crc (before)"] = [old, "crc", file]
    return [("installation, about 1 GiB", tree), ("one 1 GiB file", one)]

def timed(command):
    start = time.perf_counter()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"paired_bench: {' '.join(command)} failed")
    return wall, usage.ru_utime + usage.ru_stime

def idle_times():
    with open("/proc/stat") as stat:
        rows = [line.split() for line in stat if line[:3] == "cpu" and line[3].isdigit()]
    return {int(row[0][3:]): int(row[4]) + int(row[5]) for row in rows}

# The processors to pin a round to: those given, or the two idlest of the moment among those this
# script may use. Idle time counts in ticks of 10 ms, so over a fifth of a second every idle
# processor scores the same; ties are broken at random, not by number, which sent most rounds to
# processors 0 and 1, busier than the rest here (the two-thread plain read there came out at 1.0).
def pair():
    if cpus != "auto":
        return cpus
    before = idle_times()
    time.sleep(0.2)
    after = idle_times()
    usable = os.sched_getaffinity(0)
    candidates = [cpu for cpu in after if cpu in usable]
    random.shuffle(candidates)
    idlest = sorted(candidates, key=lambda cpu: after[cpu] - before.get(cpu, 0), reverse=True)
    return ",".join(str(cpu) for cpu in sorted(idlest[:2]))

def table(title, commands, pinned):
    names = list(commands)
    walls = {n: [] for n in names}
    cpu = {n: [] for n in names}
    ratios = {n: [] for n in names}
    pairs = []
    for round_ in range(runs):
        shift = round_ % len(names)
        prefix = []
        if pinned:
            pairs.append(pair())
            prefix = ["taskset", "-c", pairs[-1]]
        this_round = {}
        for name in names[shift:] + names[:shift]:
            this_round[name] = timed(prefix + commands[name])
        floor = this_round["read, 1 thread"][0]
        for name, (wall, seconds) in this_round.items():
            walls[name].append(wall)
            cpu[name].append(seconds)
            ratios[name].append(wall / floor)
    print(f"\n{title}" + (f" (processors {' '.join(pairs)})" if pairs else "") + "\n")
    print("| command | median wall (s) | min - max (s) | median CPU (s) "
          "| / one thread's read (median of paired ratios, min - max) |")
    print("|---|---:|---:|---:|---:|")
    for name in names:
        print(f"| `{name}` | {statistics.median(walls[name]):.3f} | {min(walls[name]):.3f} - "
              f"{max(walls[name]):.3f} | {statistics.median(cpu[name]):.3f} | "
              f"**{statistics.median(ratios[name]):.2f}** ({min(ratios[name]):.2f} - "
              f"{max(ratios[name]):.2f}) |")

for mode, pinned in (("every processor", False), ("pinned to two processors", True)):
    for title, commands in sets():
        table(f"{title}, {mode}", commands, pinned)
PY
echo
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
