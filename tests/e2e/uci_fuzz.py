#!/usr/bin/env python3
"""Drives the engine's UCI mode with shuffled and mutated command lines.

    uci_fuzz.py --binary PATH --uci-model PATH [--sessions N] [--seed S]
                [--timeout-scale F] [--start-allowance S] [-- EMULATOR ...]

Each session starts the binary afresh with small search limits, sends a random
mix of good, bad and mangled commands with short random pauses (so that
commands meet running searches), and ends with "quit" or the end of input.
The engine must end by itself in time with status 0, write only well-formed
protocol lines on standard output, and, by the session model
(valkorine_uci_model), answer every "go" with one "bestmove": a legal move, or
"(none)" when its position has none; and report only legal principal variations. A failing
session prints its seed and its input, so it can be replayed.
"""

import os
import random
import re
import subprocess
import sys
import tempfile
import threading
import time

import e2e_common

GAME = ("e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1 f8e7 f1e1 b7b5 a4b3 d7d6 c2c3 e8g8 h2h3 c6a5 "
        "b3c2 c7c5 d2d4 d8c7 b1d2 c5d4 c3d4 a5c6 d2b3 a6a5 c1e3 a5a4 b3d2 c8d7 a1c1 c7b7 d2f1 f8c8 "
        "f1g3 c6b4 c2b1 e5d4 e3d4 b4c6 d4e3 b5b4").split()

FENS = [
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
    "r3k2r/pppq1ppp/2npbn2/4p3/4P3/2NPBN2/PPPQ1PPP/R3K2R w KQkq - 4 9",
    "8/P6k/8/8/8/8/6Kp/8 w - -",
    "4k3/8/8/3pP3/8/8/8/4K3 w - d6",
    "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - -",
    "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq -",
    "7k/5Q2/6K1/8/8/8/8/8 b - -",
    "8/8/8/8/8/8/8/K6k w - -",
    "k7/8/8/8/8/8/8/7K b - -",
]

PROTOCOL_LINE = re.compile(
    r"id name Valkorine( QX)?|id author Orvandell|option name (Hash|Threads|OwnBook) .*|uciok|readyok|"
    r"info depth \d+ seldepth \d+ nodes \d+ score (cp|mate) -?\d+ time \d+ (nps \d+ )?"
    r"pv ([a-h][1-8][a-h][1-8][nbrq]? )* |"
    r"bestmove ([a-h][1-8][a-h][1-8][nbrq]?|\(none\))|"
    # A stalemated root with Black to move: the search's empty line.
    r"")


def position_command(rng):
    choice = rng.random()
    if choice < 0.35:
        return "position startpos moves " + " ".join(GAME[:rng.randrange(len(GAME) + 1)])
    if choice < 0.45:
        return "position startpos"
    fen = rng.choice(FENS)
    if rng.random() < 0.4:
        return "position fen %s moves %s" % (fen, " ".join(rng.choice(GAME) for _ in range(rng.randrange(4))))
    return "position fen " + fen


def go_command(rng):
    choice = rng.random()
    if choice < 0.3:
        return "go movetime %d" % rng.randrange(1, 80)
    if choice < 0.6:
        words = ["go", "wtime", str(rng.randrange(50, 3000)), "btime", str(rng.randrange(50, 3000))]
        if rng.random() < 0.5:
            words += ["winc", str(rng.randrange(0, 100)), "binc", str(rng.randrange(0, 100))]
        if rng.random() < 0.3:
            words += ["movestogo", str(rng.randrange(0, 10))]
        if rng.random() < 0.1:
            tail = words[1:]
            rng.shuffle(tail)
            words = words[:1] + tail
        return " ".join(words)
    if choice < 0.8:
        return "go infinite"
    return rng.choice(["go", "go depth 3", "go nodes 5000", "go ponder", "go searchmoves e2e4 movetime 20"])


def other_command(rng):
    return rng.choice([
        "isready", "isready", "stop", "stop", "ucinewgame",
        "setoption name Hash value %d" % rng.randrange(1, 33),
        "setoption name Threads value %d" % rng.randrange(0, 5),
        "setoption name OwnBook value %s" % rng.choice(["true", "false", "1", "maybe"]),
        "setoption name Hash", "setoption", "uci", "debug on", "ponderhit", "", "   ",
    ])


def mutate(rng, line):
    kind = rng.randrange(7)
    if kind == 0 and line:
        i = rng.randrange(len(line))
        return line[:i] + line[i + 1:]
    if kind == 1:
        i = rng.randrange(len(line) + 1)
        return line[:i] + rng.choice(" \t\r-0123456789abcdefghxyz/KQRBNPkqrbnp\xe9\xff") + line[i:]
    words = line.split(" ")
    if kind == 2 and len(words) > 2:
        i = rng.randrange(1, len(words) - 1)
        words[i], words[i + 1] = words[i + 1], words[i]
        return " ".join(words)
    if kind == 3 and words:
        i = rng.randrange(len(words))
        return " ".join(words[:i + 1] + words[i:])
    if kind == 4:
        return line[:rng.randrange(len(line) + 1)]
    if kind == 5:
        return re.sub(r"\d+", lambda _: rng.choice(["0", "-1", "99999999999999999999", "18446744073709551615",
                                                       "4294967296", str(rng.randrange(1000))]), line)
    return line.upper() if rng.random() < 0.5 else line + " moves"


def session_lines(rng):
    lines = []
    for _ in range(rng.randrange(10, 40)):
        choice = rng.random()
        if choice < 0.3:
            line = position_command(rng)
        elif choice < 0.6:
            line = go_command(rng)
        else:
            line = other_command(rng)
        if rng.random() < 0.25:
            line = mutate(rng, line)
        lines.append(line)
    return lines


def reader(pipe, sink):
    for raw in iter(pipe.readline, b""):
        sink.append(raw)


def run_session(options, emulator, seed, workdir):
    rng = random.Random(seed)
    by_word = rng.random() < 0.8
    args = ["--seed", str(rng.randrange(100)), "--memory", str(rng.choice([4, 8, 16])),
            "--threads", str(rng.choice([1, 2, 3])), "--depth", str(rng.choice([3, 4, 5]))]
    lines = ["uci"] + session_lines(rng)
    ends_with_quit = rng.random() < 0.5
    if ends_with_quit:
        lines.append("quit")
    data = [(line + "\n").encode("latin-1") for line in lines]

    command = emulator + [options.binary] + args + (["uci"] if by_word else [])
    proc = subprocess.Popen(command, cwd=workdir, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, env=dict(os.environ, WINEDEBUG="-all"))
    out, err = [], []
    threads = [threading.Thread(target=reader, args=(proc.stdout, out), daemon=True),
               threading.Thread(target=reader, args=(proc.stderr, err), daemon=True)]
    for t in threads:
        t.start()

    def fail(what):
        if proc.poll() is None:
            proc.kill()
            proc.wait()
        text = b"".join(data).decode("latin-1")
        return "session seed %d (%s): %s\n  args: %s\n  input:\n%s  stdout tail: %r\n  stderr tail: %r" % (
            seed, "word" if by_word else "line", what, " ".join(command), text,
            b"".join(out[-8:]), b"".join(err[-8:]))

    try:
        for chunk in data:
            proc.stdin.write(chunk)
            proc.stdin.flush()
            if rng.random() < 0.5:
                time.sleep(rng.random() * 0.03)
        proc.stdin.close()
    except BrokenPipeError:
        return fail("the program closed its input early")
    try:
        status = proc.wait(timeout=options.session_timeout * options.timeout_scale + options.start_allowance)
    except subprocess.TimeoutExpired:
        return fail("did not end in time (hang)")
    for t in threads:
        t.join()
    if status != 0:
        return fail("exit status %d" % status)

    stdout_lines = [raw.decode("latin-1").rstrip("\n").rstrip("\r") for raw in out]
    for line in stdout_lines:
        if not PROTOCOL_LINE.fullmatch(line):
            return fail("unexpected line on stdout: %r" % line)

    complaint = e2e_common.uci_model_complaint(emulator, options.uci_model, by_word, b"".join(data),
                                               b"".join(out), workdir)
    if complaint is not None:
        return fail("moves: " + complaint)
    return None


def main():
    def add_options(parser):
        parser.add_argument("--uci-model", required=True)
        parser.add_argument("--sessions", type=int, default=int(os.environ.get("UCI_FUZZ_SESSIONS", "10")))
        parser.add_argument("--seed", type=int, default=int(os.environ.get("UCI_FUZZ_SEED", "1")))
        parser.add_argument("--session-timeout", type=float, default=30.0)

    options, emulator = e2e_common.parse("Random UCI sessions against the engine.", sys.argv[1:], add_options)
    options.binary = os.path.abspath(options.binary)
    options.uci_model = os.path.abspath(options.uci_model)

    failures = 0
    for i in range(options.sessions):
        seed = options.seed * 1000 + i
        with tempfile.TemporaryDirectory(prefix="valkorine-fuzz-") as workdir:
            error = run_session(options, emulator, seed, workdir)
        if error:
            failures += 1
            print("FAIL " + error)
        else:
            print("ok   session seed %d" % seed)
    print("%d passed, %d failed" % (options.sessions - failures, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
