#!/usr/bin/env bash
# Builds every preset, or the ones named, and runs its tests:
#   scripts/test-all.sh [native asan tsan linux32 arm-linux win64 win32 win32-x64]
# The Windows builds run under wine in a prefix inside their build folder;
# arm-linux runs under qemu-arm.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
presets=("$@")
((${#presets[@]})) || presets=(native asan tsan linux32 arm-linux win64 win32 win32-x64)

wine_prefix=""
stop_wine() {
  if [[ -n $wine_prefix ]]; then
    WINEPREFIX=$wine_prefix wineserver -k 2>/dev/null || true
    wine_prefix=""
  fi
}
trap stop_wine EXIT

failed=()
for preset in "${presets[@]}"; do
  start=$SECONDS
  echo "=== $preset"
  runner=()
  case $preset in
    win64 | win32 | win32-x64)
      wine_prefix=$PWD/build/$preset/wine
      ;;
    tsan)
      # ThreadSanitizer of this compiler cannot map its shadow memory beside
      # more than 28 bits of address randomisation.
      if (($(cat /proc/sys/vm/mmap_rnd_bits 2>/dev/null || echo 0) > 28)); then
        runner=(setarch "$(uname -m)" -R)
      fi
      ;;
  esac
  if cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset" -j "$jobs"; then
    if [[ -n $wine_prefix ]]; then
      # Make the prefix and start its wine server before the tests race to.
      scripts/wine-run.sh "$wine_prefix"
    fi
    "${runner[@]}" ctest --preset "$preset" -j "$jobs" || failed+=("$preset")
    stop_wine
  else
    failed+=("$preset")
  fi
  echo "=== $preset: $((SECONDS - start)) s"
done

if ((${#failed[@]})); then
  echo "Failed presets: ${failed[*]}"
  exit 1
fi
echo "All presets passed: ${presets[*]}"
