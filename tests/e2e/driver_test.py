#!/usr/bin/env python3
"""Checks how driver.py limits a case when the emulator in front of the program
is slow to start it, and how it times a case's answers. The program and the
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


# Reads one line, answers a second later and ends a second after that.
SLOW_ANSWER = """\
read line
sleep 1
echo "got $line"
sleep 1
"""

TIMED_CASE = """\
case: answers in time
send: ping
within: %s
out: got ping
ends within: %s
"""

NO_EMULATOR = 'exec "$@"\n'

# Two lines, the first of which a case may take or leave.
TWO_LINES = """\
echo "maybe this"
echo "then that"
"""

OPTIONAL_LINE_CASE = """\
case: an optional line
out?: %s
out: then that
"""


# What the system says of the program's transparent huge pages.
HUGE_PAGES = """\
grep THP_enabled /proc/self/status
"""

HUGE_PAGES_CASE = """\
case: huge pages
%s
out~: THP_enabled:\\s+%s
"""

# Answers each line it reads with its time in milliseconds, as a move reports "Elapsed", and
# then stays.
ELAPSED = """\
for ms in 40 320; do
  read line
  echo "noise"
  echo "Elapsed: $ms ms"
done
sleep 10
"""

# Two moves, the second of which takes too long; the case names the editions it runs for.
ELAPSED_CASE = """\
case: moves in time
edition: %s
repeat: 2
send: go
within: 2
out...: Elapsed: ([0-9]|[1-9][0-9]) ms
repeat: end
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

    def run_timed_case(self, answer_within, end_within, scale="1"):
        self.case_file = self.write("timed.case", TIMED_CASE % (answer_within, end_within))
        self.program = self.write_script("program.sh", SLOW_ANSWER)
        return self.run_driver(NO_EMULATOR, ["--timeout-scale", scale])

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

    def test_answers_and_end_in_time_pass(self):
        result = self.run_timed_case("10", "20")
        self.assertEqual(result.returncode, 0, result.stdout)

    def test_a_late_answer_fails(self):
        result = self.run_timed_case("0.3", "20")
        self.assertEqual(result.returncode, 1, result.stdout)
        self.assertIn("no line on stdout within 0.3 s of the last send", result.stdout)

    def test_a_late_end_fails(self):
        result = self.run_timed_case("10", "0.3")
        self.assertEqual(result.returncode, 1, result.stdout)
        self.assertIn("did not end within 0.3 s of the last send", result.stdout)

    def run_optional_line_case(self, regex):
        self.case_file = self.write("optional.case", OPTIONAL_LINE_CASE % regex)
        self.program = self.write_script("program.sh", TWO_LINES)
        return self.run_driver(NO_EMULATOR, [])

    def test_an_optional_line_is_read_when_it_matches(self):
        self.assertEqual(self.run_optional_line_case("maybe .*").returncode, 0)

    def test_an_optional_line_that_does_not_match_is_left_for_the_next_step(self):
        result = self.run_optional_line_case("then that")
        self.assertEqual(result.returncode, 1, result.stdout)
        self.assertIn("expected 'then that', got 'maybe this'", result.stdout)

    def run_huge_pages_case(self, key, expected):
        self.case_file = self.write("huge_pages.case", HUGE_PAGES_CASE % (key, expected))
        self.program = self.write_script("program.sh", HUGE_PAGES)
        return self.run_driver(NO_EMULATOR, [])

    def test_huge_pages_off_turns_them_off_for_the_program_only(self):
        for key, expected in (("huge pages: off", "0"), ("", "1")):
            with self.subTest(key=key):
                result = self.run_huge_pages_case(key, expected)
                self.assertEqual(result.returncode, 0, result.stdout)

    def run_elapsed_case(self, editions, edition):
        self.case_file = self.write("elapsed.case", ELAPSED_CASE % editions)
        self.program = self.write_script("program.sh", ELAPSED)
        return self.run_driver(NO_EMULATOR, ["--edition", edition])

    def test_a_repeated_block_runs_again_and_a_failed_skip_names_the_lines_like_its_match(self):
        result = self.run_elapsed_case("standard win64", "win64")
        self.assertEqual(result.returncode, 1, result.stdout)
        self.assertIn("no line on stdout within 2 s of the last send; skipped, where "
                      "'Elapsed: ([0-9]|[1-9][0-9]) ms' was expected: 'Elapsed: 320 ms'\n", result.stdout)

    def test_a_case_runs_only_for_the_editions_it_names(self):
        result = self.run_elapsed_case("standard arm", "win64")
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertIn("0 of 0 cases passed", result.stdout)

    def test_the_time_scale_stretches_both(self):
        result = self.run_timed_case("0.3", "0.3", scale="20")
        self.assertEqual(result.returncode, 0, result.stdout)


if __name__ == "__main__":
    unittest.main()
