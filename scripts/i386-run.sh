#!/usr/bin/env bash
# Runs a Linux i386 program: directly where the kernel runs i386 programs,
# under qemu-i386 where it does not.
if "$(dirname "$0")/kernel-runs-i386.sh"; then
  exec "$@"
fi
exec qemu-i386 "$@"
