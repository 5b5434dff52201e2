#!/usr/bin/env python3
"""Checks how a built program counts bits:

    popcnt_instruction.py OBJDUMP PROGRAM present|absent

"present": the x86-64 builds, whose evaluation owes much of its speed to the
popcnt instruction, must contain it. "absent": the deliverables for older
processors must not contain it anywhere, or they stop there on an illegal
instruction. Exits with status 0 when the program is as expected."""

import re
import subprocess
import sys

POPCNT = re.compile(rb"\spopcnt[lqw]?\s")


def main():
    if len(sys.argv) != 4 or sys.argv[3] not in ("present", "absent"):
        sys.exit(__doc__)
    objdump, program, expected = sys.argv[1:]
    result = subprocess.run([objdump, "-d", "--no-show-raw-insn", program], capture_output=True)
    if result.returncode != 0:
        print("%s could not disassemble %s: %s" % (objdump, program, result.stderr.decode(errors="replace").strip()))
        return 1
    count = len(POPCNT.findall(result.stdout))
    print("%s: %d popcnt instructions, expected %s" % (program, count, expected))
    return 0 if (count > 0) == (expected == "present") else 1


if __name__ == "__main__":
    sys.exit(main())
