#!/usr/bin/env bash
# Runs a Windows program under wine in the given prefix:
#   wine-run.sh PREFIX [PROGRAM [ARGS...]]   (no program: only make ready)
# The prefix is made on first use, and one persistent wine server with the
# system services runs for it until `WINEPREFIX=PREFIX wineserver -k`.
set -euo pipefail
export WINEPREFIX="$1"
shift
export WINEDEBUG=-all
# No Mono or Gecko installer dialogs: the engine is a plain console program.
export WINEDLLOVERRIDES="mscoree,mshtml="
# Debian's wine command prefers the i386 loader, which a kernel without i386
# support cannot start; the x86-64 loader runs x86-64 programs there.
if /lib/ld-linux.so.2 --version >/dev/null 2>&1; then
  loader=wine
else
  loader=/usr/lib/wine/wine64
fi

mkdir -p "$WINEPREFIX"
(
  flock 9
  # The server and the services are started here, away from the caller's
  # output: a service that a test started would hold ctest's pipes open, and
  # ctest would wait for it long after the test ended. The server fails to
  # start when one already runs for the prefix.
  if wineserver -p 9>&- </dev/null >/dev/null 2>&1; then
    if [[ -e "$WINEPREFIX/.ready" ]]; then
      "$loader" wineboot 9>&- </dev/null >/dev/null 2>&1
    else
      "$loader" wineboot -i 9>&- </dev/null >/dev/null 2>&1
      touch "$WINEPREFIX/.ready"
    fi
  fi
) 9>"$WINEPREFIX.lock"

if (($#)); then
  exec "$loader" "$@"
fi
