#!/usr/bin/env bash
# Installs every package the build and the tests of all deliverables need and
# generates the SQLite amalgamation that the ARM and Windows builds compile in.
# Idempotent and quick when everything is in place; run as root.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  # native build, sanitizers, unit tests, benchmark, system SQLite
  g++ cmake ninja-build libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev sqlite3 python3
  # linux32: i386 cross compiler, SQLite and the runtime libraries the tests run against
  g++-i686-linux-gnu libsqlite3-dev:i386 libstdc++6:i386
  # arm-linux: ARM EABI cross compiler, run by qemu-arm
  g++-arm-linux-gnueabi qemu-user
  # win64 and win32: MinGW-w64 with POSIX threads, run by wine (64- and 32-bit;
  # the preloader starts wine's i386 loader under qemu-i386 where the kernel runs
  # no i386 program)
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine wine64 wine32:i386 wine32-preloader:i386
  # generating the SQLite amalgamation from Debian's source package
  dpkg-dev tcl make
)

as_root() {
  if ((EUID == 0)); then "$@"; else sudo "$@"; fi
}

apt_updated=false
apt_update() {
  if ! $apt_updated; then
    as_root apt-get update -q
    apt_updated=true
  fi
}

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  as_root dpkg --add-architecture i386
fi

# Source entries mirror the configured binary ones, for `apt-get source`.
src_list=/etc/apt/sources.list.d/valkorine-src.sources
src_legacy=/etc/apt/sources.list.d/valkorine-src.list
if [[ ! -e $src_list && ! -e $src_legacy ]]; then
  if [[ -e /etc/apt/sources.list.d/debian.sources ]]; then
    sed -e 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | as_root tee "$src_list" >/dev/null
  else
    sed -n -e 's/^deb /deb-src /p' /etc/apt/sources.list | as_root tee "$src_legacy" >/dev/null
  fi
  apt_updated=false
fi

installed=$(dpkg-query -W -f='${binary:Package} ${Status}\n' 2>/dev/null | awk '$NF == "installed" {print $1}')
missing=()
for pkg in "${packages[@]}"; do
  name=$pkg
  [[ $name == *:* ]] || name="$name:amd64"
  grep -qx -e "$name" -e "${pkg%%:*}" <<<"$installed" || missing+=("$pkg")
done
if ((${#missing[@]})); then
  apt_update
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The SQLite amalgamation, built once per machine from the distribution's
# source package (with its patches) and copied into every checkout.
amalgamation=third_party/sqlite
cache=/var/cache/valkorine/sqlite
if [[ ! -s $amalgamation/sqlite3.c || ! -s $amalgamation/sqlite3.h ]]; then
  if [[ ! -s $cache/sqlite3.c || ! -s $cache/sqlite3.h ]]; then
    apt_update
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    (
      cd "$work"
      apt-get source -q sqlite3 >source.log 2>&1 || { cat source.log; exit 1; }
      mkdir build && cd build
      ../sqlite3-*/configure --disable-tcl >configure.log 2>&1 || { cat configure.log; exit 1; }
      make -j"$(nproc)" sqlite3.c >make.log 2>&1 || { tail -50 make.log; exit 1; }
    )
    as_root mkdir -p "$cache"
    as_root cp "$work/build/sqlite3.c" "$work/build/sqlite3.h" "$cache/"
  fi
  mkdir -p "$amalgamation"
  cp "$cache/sqlite3.c" "$cache/sqlite3.h" "$amalgamation/"
fi
