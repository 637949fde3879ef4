#!/usr/bin/env bash
# Runs only the scale tests (100,000 files, a 5 GiB file, long paths, a million records).
source "$(dirname "$0")/common.sh"

ensure_packages
build
cd "$BUILD_DIR"
ctest --output-on-failure -L scale
