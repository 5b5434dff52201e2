#!/usr/bin/env bash
# Runs a Windows program under wine in the given prefix:
#   wine-run.sh PREFIX [PROGRAM [ARGS...]]   (no program: only make ready)
# The prefix serves the programs of the build folder it lies in. It is made on
# first use, and one persistent wine server with the system services runs for
# it until `WINEPREFIX=PREFIX wineserver -k`.
set -euo pipefail
export WINEPREFIX="$1"
shift
export WINEDEBUG=-all
# No Mono or Gecko installer dialogs: the engine is a plain console program.
export WINEDLLOVERRIDES="mscoree,mshtml="

# True when the program is an i386 Windows program (PE machine 0x14c).
is_i386_program() {
  local pe_offset
  pe_offset=$(od -An -tu4 -j60 -N4 "$1" 2>/dev/null | tr -d ' ') || return 1
  [[ -n $pe_offset && $(od -An -tx2 -j$((pe_offset + 4)) -N2 "$1" | tr -d ' ') == 014c ]]
}

# Debian's wine command prefers the i386 loader, which a kernel without i386
# support cannot start; the x86-64 loader runs x86-64 programs there, and an
# i386 program runs with the i386 loader under qemu-i386. That loader must not
# re-execute itself (the kernel could not start it) and starts from wine's
# preloader, which reserves its address ranges at once; without it wine probes
# them a page range at a time, a minute per start under qemu.
program=${1:-$(find "$(dirname "$WINEPREFIX")" -name '*.exe' -not -path "$WINEPREFIX/*" -print -quit)}
emulated=false
if "$(dirname "$0")/kernel-runs-i386.sh"; then
  loader=(wine)
elif [[ -n $program ]] && is_i386_program "$program"; then
  emulated=true
  export WINEARCH=win32 WINELOADERNOEXEC=1
  loader=(qemu-i386 /usr/lib/wine/wine-preloader /usr/lib/wine/wine)
else
  loader=(/usr/lib/wine/wine64)
fi

# wineboot cannot start under qemu-i386 (it starts further i386 processes), so
# the emulated prefix is made by hand: wine's i386 libraries in system32, and
# no update of the prefix at each start.
make_emulated_prefix() {
  local system32=$WINEPREFIX/drive_c/windows/system32
  mkdir -p "$system32"
  ln -sf /usr/lib/i386-linux-gnu/wine/i386-windows/* "$system32/"
  echo disable >"$WINEPREFIX/.update-timestamp"
}

mkdir -p "$WINEPREFIX"
(
  flock 9
  # The server and the services are started here, away from the caller's
  # output: a service that a test started would hold ctest's pipes open, and
  # ctest would wait for it long after the test ended. The server fails to
  # start when one already runs for the prefix.
  if $emulated; then
    [[ -e "$WINEPREFIX/.ready" ]] || { make_emulated_prefix && touch "$WINEPREFIX/.ready"; }
    wineserver -p 9>&- </dev/null >/dev/null 2>&1 || true
  elif wineserver -p 9>&- </dev/null >/dev/null 2>&1; then
    if [[ -e "$WINEPREFIX/.ready" ]]; then
      "${loader[@]}" wineboot 9>&- </dev/null >/dev/null 2>&1
    else
      "${loader[@]}" wineboot -i 9>&- </dev/null >/dev/null 2>&1
      touch "$WINEPREFIX/.ready"
    fi
  fi
) 9>"$WINEPREFIX.lock"

# Under qemu-i386 a program that has told the wine server its exit status can
# take longer to end than the half second that the server then waits before it
# kills the process, above all on a loaded machine: the program's status would
# be lost to that SIGKILL. qemu's log of the program's system calls holds the
# status that it ended with.
run_emulated() {
  syscall_log=$(mktemp "${TMPDIR:-/tmp}/wine-run-syscalls.XXXXXX")
  trap 'rm -f "$syscall_log"' EXIT
  local status=0 logged_status
  # qemu ends with this script, also when the caller kills it. Bash's own
  # report of the SIGKILL goes to /dev/null, not among the program's output.
  { setpriv --pdeathsig KILL -- "${loader[0]}" -d strace -D "$syscall_log" "${loader[@]:1}" "$@" 2>&3 3>&-; } 3>&2 2>/dev/null ||
    status=$?
  if ((status == 128 + 9)); then
    logged_status=$(sed -n 's/^[0-9]* exit_group(\(-\?[0-9]*\))$/\1/p' "$syscall_log" | tail -n 1)
    [[ -z $logged_status ]] || status=$((logged_status & 255))
  fi
  exit "$status"
}

if (($#)); then
  if $emulated; then
    run_emulated "$@"
  fi
  exec "${loader[@]}" "$@"
fi
