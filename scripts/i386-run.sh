#!/usr/bin/env bash
# Runs a Linux i386 program: directly where the kernel runs i386 programs,
# under qemu-i386 where it does not.
if /lib/ld-linux.so.2 --version >/dev/null 2>&1; then
  exec "$@"
fi
exec qemu-i386 "$@"
