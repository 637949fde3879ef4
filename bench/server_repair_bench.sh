#!/usr/bin/env bash
# Repairing the 10 broken files of the synthetic 2 GiB installation (the one bench/repair_bench.sh
# makes) from a local HTTPS folder mirror, against what it should cost: one verification plus the
# transfer alone. The server is the tests' (tests/support/https_test_server.py, on 127.0.0.1 with
# its own CA), serving a hard-linked copy of the good installation as the mirror; the transfer
# alone is one `curl --cacert` of the same 10 files from the same server; beside it, the same
# curl into files on the installation's disk followed by `sync` of them, the transfer kept as
# safely as repair keeps it. Paired and interleaved: each round restores the broken state and runs
# `verify`, `repair --from https://...` and the two curls, in turn. The bytes the server was asked for during a repair are counted from its request
# log (each range's length, or the whole file), against the 10 files' sizes.
#
#   bench/server_repair_bench.sh [WORKDIR] [BUILD_DIR]
#
# WORKDIR (default /var/tmp/tavrin-repair-bench) is repair_bench.sh's; it is made by running that
# script once (RUNS=1 COLD_RUNS=0) when it holds no installation yet. The mirror (server/root),
# the certificates and a catalogue folder with the release's SHA-256 list (server-catalogues: a
# server's files are taken only against one) are added beside it. RUNS (default 7) rounds.
# Prints a Markdown table of medians and the two ratios.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-/var/tmp/tavrin-repair-bench}
build=${2:-$root/build}
cli=$build/tavrin-doctor-cli
runs=${RUNS:-7}

[ -x "$cli" ] || { echo "server_repair_bench: no CLI at $cli" >&2; exit 1; }
command -v curl >/dev/null || { echo "server_repair_bench: curl is not installed" >&2; exit 1; }
if [ ! -f "$work/broken.txt" ]; then
  # Its setup is what is wanted; its own report of one run may fail without cold runs.
  RUNS=1 COLD_RUNS=0 "$root/bench/repair_bench.sh" "$work" "$build" >/dev/null 2>&1 || true
  [ -f "$work/broken.txt" ] || { echo "server_repair_bench: no installation made" >&2; exit 1; }
fi
if [ ! -d "$work/server/root/mirror" ]; then
  mkdir -p "$work/server/root" "$work/server/certs" "$work/server-catalogues"
  cp -al "$work/good" "$work/server/root/mirror"
  "$cli" export "$work/good" -o "$work/server-catalogues/bench" \
    --sha256 "$work/server-catalogues/bench.sha256" >/dev/null
fi
rm -f "$work/server/certs/requests.log"

python3 - "$cli" "$work" "$runs" "$root/tests/support/https_test_server.py" <<'PY'
import os, shutil, statistics, subprocess, sys, time, urllib.parse
cli, work, runs, server_script = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
game, catalogues = os.path.join(work, "game"), os.path.join(work, "server-catalogues")
certs = os.path.join(work, "server", "certs")
log_path = os.path.join(certs, "requests.log")
broken = [line.split(maxsplit=2) for line in open(os.path.join(work, "broken.txt"))]
keys = [key.rstrip("\n") for _, _, key in broken]
sizes = {key: int(size) for (_, size, _), key in zip(broken, keys)}

server = subprocess.Popen([sys.executable, server_script, "--root", os.path.join(work, "server", "root"),
                           "--certs", certs], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
line = server.stdout.readline()
assert line.startswith("PORT "), line
base = "https://127.0.0.1:%d/files/mirror" % int(line.split()[1])
ca = os.path.join(certs, "ca.pem")
urls = [base + urllib.parse.quote(key) for key in keys]

def restore():
    for (kind, _, _), key in zip(broken, keys):
        path = game + key
        if os.path.lexists(path):
            os.unlink(path)
        part = os.path.join(os.path.dirname(path), "." + os.path.basename(path) + ".tavrin-doctor-part")
        if os.path.lexists(part):
            os.unlink(part)
        if kind != "missing":
            os.link(os.path.join(work, "broken") + key, path)
    shutil.rmtree(os.path.join(game, ".tavrin-doctor-backup"), ignore_errors=True)
    for out in kept_files:
        if os.path.lexists(out):
            os.unlink(out)
    os.sync()

curl = ["curl", "-sS", "--fail", "--cacert", ca]
for url in urls:
    curl += [url, "-o", "/dev/null"]
# The same transfer kept as repair keeps it: into files on the installation's disk, each flushed
# (`sync FILE...`) before the command ends, as repair flushes each download before its rename.
kept = os.path.join(work, "curl-kept")
os.makedirs(kept, exist_ok=True)
kept_files = [os.path.join(kept, str(i)) for i in range(len(urls))]
curl_kept = ["curl", "-sS", "--fail", "--cacert", ca]
for url, out in zip(urls, kept_files):
    curl_kept += [url, "-o", out]
flushed = ["sh", "-c", '"$@" && exec sync ' + " ".join(kept_files), "sh"] + curl_kept
commands = {
    "verify (the broken installation)": [cli, "verify", game, "--catalogues", catalogues],
    "repair --from https://127.0.0.1/...": [cli, "repair", game, "--from", base + "/",
                                             "--ca-file", ca, "--catalogues", catalogues],
    "transfer alone: curl --cacert of the 10 files": curl,
    "transfer kept: curl into files, then sync FILE...": flushed,
}
verify, repair, transfer, transfer_kept = commands

def asked_bytes():
    """What the server was asked to send since the log was last emptied: each range's length."""
    total = 0
    for entry in open(log_path):
        path, asked = entry.rstrip("\n").rsplit(" ", 1)
        key = urllib.parse.unquote(path[len("/files/mirror"):])
        if asked == "-":
            total += sizes[key]
        else:
            first, last = asked[len("bytes="):].split("-")
            # An open range ("bytes=F-") runs to the file's end.
            total += (int(last) if last else sizes[key] - 1) - int(first) + 1
    return total

# The right thing is timed: the repair heals every file, and verifies afterwards.
restore()
open(log_path, "w").close()
run = subprocess.run(commands[repair], capture_output=True, text=True)
assert run.returncode == 0, run.stdout + run.stderr
asked = asked_bytes()
total = sum(sizes.values())

times = {name: [] for name in commands}
for _ in range(runs):
    for name, command in commands.items():
        restore()
        start = time.perf_counter()
        status = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
        times[name].append(time.perf_counter() - start)
        assert status == (1 if name == verify else 0), (name, status)
restore()
server.stdin.close()
server.wait()

load = " / ".join(f"{value:.1f}" for value in os.getloadavg())
print(f"10 files, {total / 2**20:.1f} MiB; server asked for {asked} bytes = {asked / total:.4f} x "
      f"(bound 1.05); {runs} rounds, load average after: {load}\n")
print("| command | median (s) | min-max (s) |")
print("|---|---:|---:|")
for name, samples in times.items():
    print(f"| {name} | {statistics.median(samples):.2f} | {min(samples):.2f}-{max(samples):.2f} |")
ratios = [r / (v + c) for v, r, c in zip(times[verify], times[repair], times[transfer])]
print(f"\nrepair / (verify + transfer): median of the paired rounds {statistics.median(ratios):.3f} "
      f"(min {min(ratios):.3f}, max {max(ratios):.3f}; bound 1.2)")
ratios = [r / (v + c) for v, r, c in zip(times[verify], times[repair], times[transfer_kept])]
print(f"repair / (verify + transfer kept and flushed): median {statistics.median(ratios):.3f} "
      f"(min {min(ratios):.3f}, max {max(ratios):.3f})")
PY
