#!/usr/bin/env python3
"""Feeds the xboard mode shuffled and mutated command lines at random moments.

    xboard_fuzz.py --binary PATH [--sessions N] [--seed S] [--timeout-scale F] [--start-allowance S]
                   [-- EMULATOR ...]

Every session must end by itself, with status 0, soon after its input ends:
no crash and no hang. Searches are kept short by a small --depth, table builds
by a small --memory. Prints the seed, so that a failing run can be repeated
with --seed.
"""

import random
import subprocess
import sys
import threading
import time

import e2e_common

COMMANDS = [
    "xboard", "protover 2", "new", "force", "go", "?", "?", "hard", "easy", ".", "post", "nopost",
    "random", "result 1-0 {mate}", "accepted setboard", "rejected ping", "computer", "white", "black",
    "undo", "remove", "otim 1000", "time 1000", "time 5", "time 0", "level 40 5 0", "level 0 2:30 12",
    "level 1 0:01 0", "st 1", "memory 8", "memory 16", "cores 1", "cores 2", "analyze", "exit",
    "~moves", "~fen", "~score", "~hash", "~see e2e4", "~see Nf3", "draw", "ping 7",
    "setboard 4k3/8/8/8/8/8/8/4K2R w K - 0 1", "setboard 8/8/8/8/8/8/k7/7K b - -",
    "setboard r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "setboard 7k/5Q2/6K1/8/8/8/8/8 b - -",
    "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
]
MOVES = ["e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6", "d2d4", "d7d5", "c2c4", "e7e6", "Nf3", "Nc6",
         "O-O", "O-O-O", "exd5", "e8g8", "e1g1", "a7a8q", "h2h4", "g8f6", "b1c3", "f8c5", "Qh5", "Qxf7"]
NOISE = "abcdefgh12345678xX-+=#:/ ?~.0123456789KQRBNPkqrbnp\t"


def mutate(rng, line):
    choice = rng.randrange(6)
    if choice == 0 and line:
        return line[:rng.randrange(len(line))]
    if choice == 1:
        pos = rng.randrange(len(line) + 1)
        return line[:pos] + "".join(rng.choice(NOISE) for _ in range(rng.randrange(1, 6))) + line[pos:]
    if choice == 2:
        word = line.split(" ")[0]
        return "%s %d" % (word, rng.choice([-1, 0, 1, 2**31, 2**32, 2**63, 2**64 - 1, 10**30]))
    if choice == 3:
        return " ".join(reversed(line.split(" ")))
    if choice == 4:
        return line.upper()
    return ""


def session_lines(rng):
    lines = ["st 1"]
    for _ in range(rng.randrange(10, 60)):
        line = rng.choice(MOVES) if rng.random() < 0.4 else rng.choice(COMMANDS)
        if rng.random() < 0.25:
            line = mutate(rng, line)
        lines.append(line)
    return lines


def run_session(command, lines, rng, limit):
    proc = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    drained = []
    readers = [threading.Thread(target=lambda s=stream: drained.append(s.read()), daemon=True)
               for stream in (proc.stdout, proc.stderr)]
    for reader in readers:
        reader.start()
    try:
        for line in lines:
            proc.stdin.write((line + "\n").encode())
            proc.stdin.flush()
            if rng.random() < 0.3:
                time.sleep(rng.random() * 0.2)
        proc.stdin.close()
    except BrokenPipeError:
        pass
    try:
        status = proc.wait(timeout=limit)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
        return "no end within %.0f s of the end of input" % limit
    for reader in readers:
        reader.join()
    if status != 0:
        return "exit status %d" % status
    return None


def main():
    def add_options(parser):
        parser.add_argument("--sessions", type=int, default=25)
        parser.add_argument("--seed", type=int, default=None)

    options, emulator = e2e_common.parse(__doc__.splitlines()[0], sys.argv[1:], add_options)

    seed = options.seed if options.seed is not None else int(time.time())
    print("seed %d" % seed)
    rng = random.Random(seed)
    failures = 0
    for index in range(options.sessions):
        lines = session_lines(rng)
        threads = rng.choice(["1", "2"])
        command = emulator + [options.binary, "--seed", str(index), "--memory", "16", "--depth", "3",
                              "--threads", threads, "xboard"]
        error = run_session(command, lines, rng, 20 * options.timeout_scale + options.start_allowance)
        if error:
            failures += 1
            print("FAIL session %d (--threads %s): %s\n  input: %r" % (index, threads, error, lines))
    print("%d passed, %d failed" % (options.sessions - failures, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
