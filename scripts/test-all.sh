#!/usr/bin/env bash
# Builds every preset and runs its tests.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
for preset in native asan tsan; do
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
