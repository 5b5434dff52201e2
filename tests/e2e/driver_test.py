#!/usr/bin/env python3
"""Checks how driver.py limits a case when the emulator in front of the program
is slow to start it, and how it times the program's end. The program and the
emulator are small shell scripts, so no build is needed."""

import os
import stat
import subprocess
import sys
import tempfile
import unittest

DRIVER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "driver.py")

CASE = """\
case: ends with status 1
err: done
status: 1
"""

PROGRAM = """\
echo done >&2
exit 1
"""

# Starts the program only after two seconds.
SLOW_START = """\
sleep 2
exec "$@"
"""

# Reads its input to the end, then takes a second to end.
SLOW_END = """\
cat >/dev/null
sleep 1
"""

RUN_DIRECTLY = """\
exec "$@"
"""


class DriverTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix="valkorine-driver-test-")
        self.addCleanup(self.folder.cleanup)
        self.case_file = self.write("cases.case", CASE)
        self.program = self.write_script("program.sh", PROGRAM)

    def write(self, name, text):
        path = os.path.join(self.folder.name, name)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        return path

    def write_script(self, name, text):
        path = self.write(name, "#!/bin/sh\n" + text)
        os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)
        return path

    def run_driver(self, emulator_script, options):
        emulator = self.write_script("emulator.sh", emulator_script)
        return subprocess.run([sys.executable, DRIVER, "--binary", self.program] + options
                              + [self.case_file, "--", emulator],
                              capture_output=True, text=True, timeout=120)

    def test_slow_start_fails_a_short_case_without_allowance(self):
        result = self.run_driver(SLOW_START, ["--timeout-scale", "0.1"])
        self.assertEqual(result.returncode, 1, result.stdout)
        self.assertIn("timed out", result.stdout)

    def test_start_allowance_covers_a_slow_start(self):
        result = self.run_driver(SLOW_START, ["--timeout-scale", "0.1", "--start-allowance", "60"])
        self.assertEqual(result.returncode, 0, result.stdout)

    def test_ends_within_times_the_end_after_the_input(self):
        self.program = self.write_script("program.sh", SLOW_END)
        self.case_file = self.write("cases.case", "case: slow end\nsend: quit\npause: 0.2\nends within: 0.5\n")
        result = self.run_driver(RUN_DIRECTLY, [])
        self.assertEqual(result.returncode, 1, result.stdout)
        self.assertIn("the program ended", result.stdout)
        result = self.run_driver(RUN_DIRECTLY, ["--timeout-scale", "3"])
        self.assertEqual(result.returncode, 0, result.stdout)


if __name__ == "__main__":
    unittest.main()
