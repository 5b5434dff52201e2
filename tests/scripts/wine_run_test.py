#!/usr/bin/env python3
"""Checks scripts/wine-run.sh where it runs an i386 Windows program with wine's
i386 loader under qemu-i386, with stand-ins for qemu-i386, the wine server and
the kernel probe: the script runs from a copy beside a probe that says the
kernel runs no i386 program, and finds the stand-ins first on its PATH."""

import os
import shutil
import stat
import struct
import subprocess
import tempfile
import unittest

SCRIPTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts")

# Logs the exit of the program with the given status as qemu's system call
# log does, writes a line on standard error and is then killed, as the wine
# server kills a program that is slow to end after it has told its status.
QEMU_KILLED_AFTER_EXIT = """\
log=""
while [ "$#" -gt 0 ]; do
  case $1 in
    -D) log=$2; shift 2 ;;
    -d) shift 2 ;;
    *) break ;;
  esac
done
[ -z "$log" ] || printf '4242 exit_group(%s)' "$EXIT_STATUS" >>"$log"
echo "program output" >&2
kill -KILL $$
"""

# Killed before the program ends: nothing in the log.
QEMU_KILLED_EARLY = """\
kill -KILL $$
"""


def i386_windows_program():
    """The smallest file that the script takes for an i386 Windows program:
    the DOS header's pointer to a PE header for machine 0x14c."""
    header = bytearray(64)
    header[0:2] = b"MZ"
    header[60:64] = struct.pack("<I", 64)
    return bytes(header) + b"PE\0\0" + struct.pack("<H", 0x14C)


class WineRunTest(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory(prefix="valkorine-wine-run-test-")
        self.addCleanup(folder.cleanup)
        self.folder = folder.name
        self.scripts = os.path.join(self.folder, "scripts")
        self.bin = os.path.join(self.folder, "bin")
        os.makedirs(self.scripts)
        os.makedirs(self.bin)
        shutil.copy(os.path.join(SCRIPTS, "wine-run.sh"), self.scripts)
        self.write_script(os.path.join(self.scripts, "kernel-runs-i386.sh"), "exit 1\n")
        self.write_script(os.path.join(self.bin, "wineserver"), "exit 0\n")
        self.program = os.path.join(self.folder, "program.exe")
        with open(self.program, "wb") as f:
            f.write(i386_windows_program())

    def write_script(self, path, text):
        with open(path, "w", encoding="utf-8") as f:
            f.write("#!/bin/sh\n" + text)
        os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)

    def run_wine(self, qemu_script, exit_status=""):
        self.write_script(os.path.join(self.bin, "qemu-i386"), qemu_script)
        env = dict(os.environ, PATH=self.bin + os.pathsep + os.environ["PATH"], EXIT_STATUS=exit_status,
                   TMPDIR=self.folder)
        return subprocess.run([os.path.join(self.scripts, "wine-run.sh"), os.path.join(self.folder, "wine"),
                               self.program], capture_output=True, text=True, env=env, timeout=60)

    def test_status_of_a_program_killed_after_its_exit_comes_from_the_log(self):
        for logged, expected in (("0", 0), ("1", 1), ("3", 3), ("-1", 255)):
            with self.subTest(logged=logged):
                result = self.run_wine(QEMU_KILLED_AFTER_EXIT, logged)
                self.assertEqual(result.returncode, expected, result.stderr)
                self.assertEqual(result.stderr, "program output\n")

    def test_program_killed_before_its_exit_stays_killed(self):
        result = self.run_wine(QEMU_KILLED_EARLY)
        self.assertIn(result.returncode, (-9, 128 + 9), result.stderr)
        self.assertEqual(result.stderr, "")

    def test_log_is_removed(self):
        self.run_wine(QEMU_KILLED_AFTER_EXIT, "0")
        self.assertEqual([name for name in os.listdir(self.folder) if name.startswith("wine-run")], [])


if __name__ == "__main__":
    unittest.main()
