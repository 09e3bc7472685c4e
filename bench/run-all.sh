#!/usr/bin/env bash
# Runs every benchmark program of the build and its comparison with the natural peers.
set -euo pipefail
BUILD=$1
for bench in "$BUILD"/bench/bench_*; do
  [ -f "$bench" ] && [ -x "$bench" ] || continue
  echo "=== $(basename "$bench")"
  "$bench" --benchmark_min_time=0.2
done
