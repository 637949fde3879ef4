#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for SECONDS (default 30) from its seed
# corpus in fuzz/corpus/, memory capped. usage: scripts/fuzz.sh [SECONDS] [TARGET...]
source "$(dirname "$0")/common.sh"

seconds=${1:-30}
shift || true
ensure_packages clang libclang-rt-14-dev
dir=$ROOT/build-fuzz
if [ ! -f "$dir/build.ninja" ]; then
  CXX=clang++ cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTAVRIN_FUZZ=ON -DTAVRIN_BUILD_GUI=OFF -DTAVRIN_BUILD_TESTS=OFF -DTAVRIN_BUILD_BENCH=OFF \
    >/dev/null
fi
cmake --build "$dir" --parallel

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for binary in "$dir"/fuzz/*_fuzz; do targets+=("$(basename "$binary" _fuzz)"); done
fi
for target in "${targets[@]}"; do
  work=$(mktemp -d)
  cp -R "$ROOT/fuzz/corpus/$target/." "$work/" 2>/dev/null || true
  echo "== $target: ${seconds}s"
  # A small quarantine keeps the sanitizer's own memory well inside the cap.
  ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=32} "$dir/fuzz/${target}_fuzz" "$work" -max_total_time="$seconds" -rss_limit_mb=256 \
    -max_len=65536 -print_final_stats=1 2>"$work.log" || { tail -n 40 "$work.log"; exit 1; }
  grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$work.log" | tr '\n' ' '
  echo
  rm -rf "$work" "$work.log"
done
