#!/usr/bin/env bash
# Builds the presets named, by default the native build, its sanitizer
# builds and the four deliverables, and runs their tests:
#   scripts/test-all.sh [native asan tsan linux32 arm-linux win64 win32 win32-x64]
# The Windows builds run under wine in a prefix inside their build folder;
# arm-linux runs under qemu-arm.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
presets=("$@")
((${#presets[@]})) || presets=(native asan tsan linux32 arm-linux win64 win32)

wine_prefix=""
stop_wine() {
  if [[ -n $wine_prefix ]]; then
    WINEPREFIX=$wine_prefix wineserver -k 2>/dev/null || true
    wine_prefix=""
  fi
}
trap stop_wine EXIT

build() {
  cmake --preset "$1" >/dev/null && cmake --build --preset "$1" -j "$jobs"
}

run_tests() {
  local runner=()
  case $1 in
    win64 | win32 | win32-x64)
      wine_prefix=$PWD/build/$1/wine
      # Make the prefix and start its wine server before the tests race to.
      scripts/wine-run.sh "$wine_prefix"
      ;;
    tsan)
      # ThreadSanitizer of this compiler cannot map its shadow memory beside
      # more than 28 bits of address randomisation.
      if (($(cat /proc/sys/vm/mmap_rnd_bits 2>/dev/null || echo 0) > 28)); then
        runner=(setarch "$(uname -m)" -R)
      fi
      ;;
  esac
  local status=0
  "${runner[@]}" ctest --preset "$1" -j "$jobs" || status=$?
  stop_wine
  return $status
}

failed=()
for preset in "${presets[@]}"; do
  echo "=== $preset"
  TIMEFORMAT="=== $preset build: %0R s (cpu %0U s user, %0S s system)"
  if time build "$preset"; then
    TIMEFORMAT="=== $preset tests: %0R s (cpu %0U s user, %0S s system)"
    time run_tests "$preset" || failed+=("$preset")
  else
    failed+=("$preset")
  fi
done

if ((${#failed[@]})); then
  echo "Failed presets: ${failed[*]}"
  exit 1
fi
echo "All presets passed: ${presets[*]}"
