#!/usr/bin/env bash
# Succeeds when this kernel starts i386 Linux programs (IA-32 emulation), which
# the i386 deliverables' tests and wine's i386 loader need to run natively.
exec /lib/ld-linux.so.2 --version >/dev/null 2>&1
