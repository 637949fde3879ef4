#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for SECONDS (default 30) from its seed
# corpus in fuzz/corpus/, memory capped, as many at once as there are cores.
#   usage: scripts/fuzz.sh [SECONDS] [TARGET...]
# TAVRIN_FUZZ_BUILD names a clang tree configured with TAVRIN_FUZZ=ON to build them in (test.sh
# passes its sanitizer build); by default build-fuzz/ holds only the core and the targets.
source "$(dirname "$0")/common.sh"

seconds=${1:-30}
shift || true
jobs=${TAVRIN_FUZZ_JOBS:-$(nproc)}
dir=${TAVRIN_FUZZ_BUILD:-$ROOT/build-fuzz}
install_packages "${CLANG_PACKAGES[@]}" cmake ninja-build libcli11-dev libutfcpp-dev \
  nlohmann-json3-dev zlib1g-dev
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRIN_FUZZ=ON -DTAVRIN_BUILD_GUI=OFF \
    -DTAVRIN_BUILD_TESTS=OFF -DTAVRIN_BUILD_BENCH=OFF >/dev/null
fi

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  # shellcheck disable=SC2207  # one word a target
  targets=($(sed -n 's/^set(FUZZ_TARGETS \(.*\))$/\1/p' "$ROOT/fuzz/CMakeLists.txt"))
fi
cmake --build "$dir" --parallel --target "${targets[@]/%/_fuzz}"

# fuzz_one TARGET LOG: runs the target from a scratch copy of its corpus, its output in LOG.
fuzz_one() {
  local target=$1 log=$2 work status=0
  work=$(mktemp -d)
  cp -R "$ROOT/fuzz/corpus/$target/." "$work/" 2>/dev/null || true
  # A small quarantine keeps the sanitizer's own memory well inside the cap.
  ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=32} "$dir/fuzz/${target}_fuzz" "$work" \
    -max_total_time="$seconds" -rss_limit_mb=256 -max_len=65536 -print_final_stats=1 \
    >"$log" 2>&1 || status=$?
  rm -rf "$work"
  return "$status"
}

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
failed=()
running=()
# report TARGET...: waits for those targets and shows each one's statistics, or its log's end.
report() {
  local target
  for target in "$@"; do
    if wait "${pids[$target]}"; then
      echo "== $target: ${seconds}s $(grep -E '^stat::(number_of_executed_units|peak_rss_mb)' \
        "$logs/$target" | tr '\n' ' ')"
    else
      echo "== $target: FAILED" >&2
      tail -n 40 "$logs/$target" >&2
      failed+=("$target")
    fi
  done
}
declare -A pids
for target in "${targets[@]}"; do
  fuzz_one "$target" "$logs/$target" &
  pids[$target]=$!
  running+=("$target")
  if [ ${#running[@]} -ge "$jobs" ]; then
    report "${running[@]}"
    running=()
  fi
done
report "${running[@]}"
[ ${#failed[@]} -eq 0 ] || { echo "fuzz targets failed: ${failed[*]}" >&2; exit 1; }
