#!/usr/bin/env bash
# clang-tidy, with the checks of .clang-tidy, over every source the programs are built from: the
# core (platform/ archive/ checksum/ catalogue/ verify/ diagnose/ repair/ bundle/), the texts (resources/), the
# reports' JSON (reports/), the command line (cli/) and both windows (app/, assistant/, the *_frame.cpp files), with our headers
# they include. The tests, benchmarks and fuzz targets are left out: GoogleTest's and the
# benchmark library's headers make them twice the program's time again, for code that ships to
# no one. It reads the compile database of a configured build (scripts/test.sh runs it after its
# build) and fails when clang-tidy reports any warning or error.
#
#   scripts/tidy.sh [BUILD_DIR]    default: build/ (configured and built first when it is not)
#
# The build's database, copied without its precompiled headers: clang cannot read GCC's .gch
# files, and each source includes what it uses, so the forced "-include cmake_pch.hxx" only
# saves time. Runs one clang-tidy per processor (run-clang-tidy, from Debian's clang-tidy
# package, or xargs -P without it).
source "$(dirname "$0")/common.sh"

build_dir=${1:-$BUILD_DIR}
command -v clang-tidy >/dev/null || ensure_packages clang-tidy
if [ ! -f "$build_dir/compile_commands.json" ]; then build "$build_dir"; fi

tidy_dir=$build_dir/clang-tidy
mkdir -p "$tidy_dir"
python3 - "$ROOT" "$build_dir/compile_commands.json" "$tidy_dir/compile_commands.json" <<'PY'
import json, os, re, sys
root, source, target = sys.argv[1:]
pch = re.compile(r" -Winvalid-pch| -include \S*cmake_pch\.hxx")
SKIPPED = ("third_party", "build", "tests", "bench", "fuzz")
ours = []
for entry in json.load(open(source)):
    path = os.path.relpath(entry["file"], root)
    if path.startswith("..") or path.split(os.sep)[0] in SKIPPED \
            or not path.endswith(".cpp") or "CMakeFiles" in path:
        continue
    entry["command"] = pch.sub("", entry["command"])
    ours.append(entry)
json.dump(ours, open(target, "w"), indent=1)
print(f"clang-tidy: {len(ours)} files")
PY

log=$tidy_dir/clang-tidy.log
jobs=${TAVRIN_TIDY_JOBS:-$(nproc)}
status=0
if command -v run-clang-tidy >/dev/null; then
  run-clang-tidy -quiet -j "$jobs" -p "$tidy_dir" >"$log" 2>&1 || status=$?
else
  python3 -c 'import json,sys; [print(e["file"]) for e in json.load(open(sys.argv[1]))]' \
    "$tidy_dir/compile_commands.json" |
    xargs -P "$jobs" -n 4 clang-tidy --quiet -p "$tidy_dir" >"$log" 2>&1 || status=$?
fi
# Each finding once, however many sources include the header it is in (run-clang-tidy colours
# its output).
findings=$(sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E '^[^ ].*: (warning|error): ' | sort -u || true)
if [ -n "$findings" ]; then
  echo "$findings"
  echo "FAILED: clang-tidy reports $(wc -l <<<"$findings") findings (all output: $log)" >&2
  exit 1
fi
if [ "$status" != 0 ]; then
  tail -n 40 "$log"
  echo "FAILED: clang-tidy exited $status (all output: $log)" >&2
  exit 1
fi
echo "clang-tidy: no findings"
