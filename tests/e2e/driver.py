#!/usr/bin/env python3
"""Runs scripted sessions against the real engine binary.

    driver.py --binary PATH [--make-book PATH] [--uci-model PATH] [--edition E]
              [--timeout-scale F] [--start-allowance S] CASE_FILE [-- EMULATOR ...]

A case file holds one or more cases. Each case starts the binary afresh (behind
the emulator command, if any) in an empty working directory, runs its steps in
order and then checks the exit status and what is left. Lines, one step each:

    # comment                     (blank lines are ignored too)
    label: NAME                   file level, before the first case: ctest label;
                                  "serial" also runs the file alone, apart from the
                                  suite's parallel jobs (ctest's RUN_SERIAL), for
                                  cases whose "within:" bounds time the engine's
                                  answers
    case: NAME                    starts a case
    args: --seed 1 uci            command-line arguments, split like a POSIX shell
    timeout: 20                   seconds for the whole case (default 10), stretched
                                  by --timeout-scale; every program that the case
                                  starts (the binary, and the book and model tools
                                  when it uses them) adds --start-allowance seconds
    edition: standard win64       runs the case only for a binary of one of these
                                  editions (--edition, default standard)
    status: 1                     expected exit status (default 0)
    create: NAME TEXT             appends the line TEXT to file NAME before the start
    book: TEXT                    a line of an opening-book description (the format of
                                  tests/tools/valkorine_make_book); a case with book
                                  lines runs a copy of the binary that sits beside the
                                  book it describes, in the working directory
    check: moves                  after the end, every "go" got one "bestmove" with
                                  a legal move ("(none)" where there is none),
                                  and every info line's pv is a legal line (runs
                                  --uci-model over what was sent and written)
    send: TEXT                    writes the line TEXT to standard input; standard
                                  input is closed after the last send (at once
                                  when there is none)
    pause: S                      waits S seconds before the next step (not stretched)
    repeat: N                     the steps up to the next "repeat: end" run N times
    within: S                     the next out/err step's line comes at most S seconds,
                                  stretched by --timeout-scale, after the last send
    ends within: S                the program ends at most S seconds, stretched by
                                  --timeout-scale, after the last send (which closes
                                  its standard input)
    huge pages: off               the system backs none of the program's memory with
                                  transparent huge pages, as on a system set to
                                  "never" (Linux)
    out: TEXT                     the next line of standard output is exactly TEXT
    out~: REGEX                   ... matches REGEX in full
    out...: REGEX                 skips standard-output lines up to one matching REGEX
    out?: REGEX                   reads the next standard-output line when it matches
                                  REGEX, else leaves it for the next step
    err: / err~: / err...:        the same for standard error
    more: out|err                 further lines may follow on that stream; without
                                  it, a stream must hold no line that no step read
    file: NAME TEXT               after the end, file NAME holds exactly the lines
    file~: NAME REGEX               given by its file steps, in order
    nofile: NAME                  after the end, file NAME does not exist

"out:" and "err:" with nothing after them expect an empty line. Line ends are
"\\n" or "\\r\\n". A "...:" step that finds no match names the lines it skipped
that begin as its REGEX does. Exits with status 0 when every case passes.
"""

import ctypes
import os
import queue
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import threading
import time

import e2e_common

STREAM_KEYS = {"out": "stdout", "err": "stderr"}
LINE_STEPS = {key + suffix: (kind, stream)
              for key, stream in STREAM_KEYS.items()
              for suffix, kind in (("", "exact"), ("~", "regex"), ("...", "skip"), ("?", "maybe"))}


class CaseError(Exception):
    pass


class Case:
    def __init__(self, name, line_no):
        self.name = name
        self.line_no = line_no
        self.args = []
        self.timeout = 10.0
        self.edition = None
        self.status = 0
        self.more = set()
        self.create = []   # (name, text)
        self.book = []     # lines of the book description
        self.check_moves = False
        self.files = {}    # name -> [(kind, text)]
        self.nofiles = []
        self.steps = []    # (kind, stream or None, text)
        self.repeat = None  # (count, index of the block's first step) while a block is read
        self.ends_within = None  # seconds after the last send
        self.huge_pages = True

    def time_limit(self, scale, start_allowance):
        """Seconds the whole case may take: its own time stretched by the scale, and the
        allowance for every program that it starts behind the emulator (the binary, the book
        tool, the session model)."""
        programs = 1 + bool(self.book) + self.check_moves
        return self.timeout * scale + programs * start_allowance


def parse_cases(path):
    cases = []
    with open(path, encoding="utf-8") as source:
        for line_no, raw in enumerate(source, 1):
            line = raw.rstrip("\r\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            key, sep, value = line.partition(":")
            if not sep:
                raise SystemExit("%s:%d: expected 'key: value'" % (path, line_no))
            if value.startswith(" "):
                value = value[1:]
            if key == "label":
                continue
            if key == "case":
                cases.append(Case(value, line_no))
                continue
            if not cases:
                raise SystemExit("%s:%d: '%s' before the first case" % (path, line_no, key))
            case = cases[-1]
            if key == "args":
                case.args = shlex.split(value)
            elif key == "edition":
                case.edition = value.split()
            elif key == "repeat":
                read_repeat(case, value, path, line_no)
            elif key == "timeout":
                case.timeout = float(value)
            elif key == "status":
                case.status = int(value)
            elif key == "more":
                case.more.add(STREAM_KEYS[value])
            elif key == "book":
                case.book.append(value)
            elif key == "huge pages" and value == "off":
                case.huge_pages = False
            elif key == "check" and value == "moves":
                case.check_moves = True
            elif key == "send":
                case.steps.append(("send", None, value))
            elif key == "within":
                case.steps.append(("within", None, float(value)))
            elif key == "pause":
                case.steps.append(("pause", None, float(value)))
            elif key == "ends within":
                case.ends_within = float(value)
            elif key in LINE_STEPS:
                kind, stream = LINE_STEPS[key]
                case.steps.append((kind, stream, value))
            elif key in ("create", "file", "file~"):
                name, _, text = value.partition(" ")
                if key == "create":
                    case.create.append((name, text))
                else:
                    case.files.setdefault(name, []).append(("exact" if key == "file" else "regex", text))
            elif key == "nofile":
                case.nofiles.append(value)
            else:
                raise SystemExit("%s:%d: unknown key '%s'" % (path, line_no, key))
    for case in cases:
        if case.repeat is not None:
            raise SystemExit("%s:%d: 'repeat: %d' without 'repeat: end'" % (path, case.line_no, case.repeat[0]))
    return cases


def read_repeat(case, value, path, line_no):
    """Opens a block of steps at "repeat: N"; at "repeat: end" the block's steps follow
    themselves until they stand N times."""
    if value == "end" and case.repeat is not None:
        count, first = case.repeat
        case.steps += case.steps[first:] * (count - 1)
        case.repeat = None
    elif value.isdigit() and int(value) > 0 and case.repeat is None:
        case.repeat = (int(value), len(case.steps))
    else:
        raise SystemExit("%s:%d: unexpected 'repeat: %s'" % (path, line_no, value))


# qemu-user's own report of a guest that a signal ended (an abort), not the program's output.
EMULATOR_REPORT = re.compile(r"qemu: uncaught target signal \d+ ")


def reader(pipe, lines):
    """Feeds a queue with the lines of a stream; None marks its end."""
    for raw in iter(pipe.readline, b""):
        line = raw.decode("utf-8", errors="replace").rstrip("\n").rstrip("\r")
        if not EMULATOR_REPORT.match(line):
            lines.put(line)
    lines.put(None)


def without_huge_pages():
    """A function for the child process, before it starts the program: it turns transparent huge
    pages off for the child and what it starts (prctl's PR_SET_THP_DISABLE, which exec keeps).
    Looked up here, in the parent: a forked child of a threaded parent must not load libraries."""
    prctl = ctypes.CDLL(None, use_errno=True).prctl
    set_thp_disable = 41

    def turn_off():
        if prctl(set_thp_disable, 1, 0, 0, 0) != 0:
            raise OSError(ctypes.get_errno(), "prctl(PR_SET_THP_DISABLE)")
    return turn_off


class Session:
    def __init__(self, command, cwd, deadline, huge_pages=True):
        self.deadline = deadline
        env = dict(os.environ, WINEDEBUG="-all")
        self.proc = subprocess.Popen(command, cwd=cwd, env=env, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                     preexec_fn=None if huge_pages else without_huge_pages())
        self.queues = {"stdout": queue.Queue(), "stderr": queue.Queue()}
        self.seen = {"stdout": [], "stderr": []}
        self.ended = {"stdout": False, "stderr": False}
        # Lines read but left for the next step, per stream.
        self.unread_lines = {"stdout": [], "stderr": []}
        self.last_send = time.monotonic()
        self.threads = [threading.Thread(target=reader, args=(getattr(self.proc, name), self.queues[name]), daemon=True)
                        for name in ("stdout", "stderr")]
        for thread in self.threads:
            thread.start()

    def send(self, text):
        self.last_send = time.monotonic()
        try:
            self.proc.stdin.write((text + "\n").encode("utf-8"))
            self.proc.stdin.flush()
        except BrokenPipeError:
            raise CaseError("could not send %r: the program closed its input" % text)

    def unread(self, stream, line):
        """Leaves a line that next_line returned for the next read of the stream."""
        if line is not None:
            self.unread_lines[stream].append(line)

    def close_input(self):
        try:
            self.proc.stdin.close()
        except BrokenPipeError:
            pass

    def next_line(self, stream, by=None):
        """The next line of the stream, or None at its end; by: a time.monotonic() sooner than
        the case's deadline by which it must have come."""
        if self.unread_lines[stream]:
            return self.unread_lines[stream].pop()
        if self.ended[stream]:
            return None
        remaining = (self.deadline if by is None else min(by, self.deadline)) - time.monotonic()
        try:
            line = self.queues[stream].get(timeout=max(remaining, 0.001))
        except queue.Empty:
            if by is not None and by < self.deadline:
                raise CaseError("no line on %s within %g s of the last send"
                                % (stream, round(by - self.last_send, 3)))
            raise CaseError("timed out waiting for a line on %s" % stream)
        if line is None:
            self.ended[stream] = True
        else:
            self.seen[stream].append(line)
        return line

    def finish(self, by=None):
        """Waits for the exit; returns the status. by: as for next_line."""
        self.close_input()
        end = self.deadline if by is None else min(by, self.deadline)
        try:
            status = self.proc.wait(timeout=max(end - time.monotonic(), 0.001))
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            if by is not None and by < self.deadline:
                raise CaseError("the program did not end within %g s of the last send"
                                % round(by - self.last_send, 3))
            raise CaseError("timed out waiting for the program to end")
        for thread in self.threads:
            thread.join()
        return status

    def status_if_ended(self):
        """The exit status of a program that has ended or ends within half a second, else None."""
        try:
            return self.proc.wait(timeout=0.5)
        except subprocess.TimeoutExpired:
            return None

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()


def literal_start(regex):
    """Text that every match of the regex begins with: its plain characters up to the first
    special one, less one that a quantifier may leave out; none where it has alternatives."""
    depth = 0
    for char in regex:
        depth += {"(": 1, ")": -1}.get(char, 0)
        if char == "|" and depth == 0:
            return ""
    special = re.search(r"[\\.^$*+?{}\[\]|()]", regex)
    if special is None:
        return regex
    plain = regex[:special.start()]
    return plain[:-1] if special.group() in "*?{" else plain


def expect_line(session, kind, stream, text, by=None):
    if kind == "maybe":
        line = session.next_line(stream, by)
        if line is None or not re.fullmatch(text, line):
            session.unread(stream, line)
        return
    # A skip that fails names the lines it skipped that began as a match would: "Elapsed: 320 ms"
    # says more than a time-out.
    start = literal_start(text)
    like_it = []
    try:
        while True:
            line = session.next_line(stream, by)
            if line is None:
                raise CaseError("%s ended; expected %s %r" % (stream, kind, text))
            if kind == "exact":
                if line == text:
                    return
                raise CaseError("%s: expected %r, got %r" % (stream, text, line))
            if re.fullmatch(text, line):
                return
            if kind == "regex":
                raise CaseError("%s: expected a match of %r, got %r" % (stream, text, line))
            if start and line.startswith(start):
                like_it.append(line)
    except CaseError as error:
        if not like_it:
            raise
        raise CaseError("%s; skipped, where %r was expected: %s"
                        % (error, text, ", ".join(repr(line) for line in like_it))) from None


def check_files(case, cwd):
    for name, expected in case.files.items():
        path = os.path.join(cwd, name)
        if not os.path.exists(path):
            raise CaseError("file %s was not written" % name)
        with open(path, encoding="utf-8", errors="replace", newline="") as f:
            lines = f.read().replace("\r\n", "\n").split("\n")
        if lines and lines[-1] == "":
            lines.pop()
        if len(lines) != len(expected) or not all(
                line == text if kind == "exact" else re.fullmatch(text, line)
                for line, (kind, text) in zip(lines, expected)):
            raise CaseError("file %s holds %r, expected %r" % (name, lines, [text for _, text in expected]))
    for name in case.nofiles:
        if os.path.exists(os.path.join(cwd, name)):
            raise CaseError("file %s exists" % name)


def remaining(deadline):
    return max(deadline - time.monotonic(), 0.001)


def place_book(case, binary, make_book, emulator, cwd, deadline):
    """Builds the case's book in cwd and returns the copy of the binary beside it.

    The engine reads its book from the folder of its program path (the working
    directory when the path has no folder): both are cwd here."""
    if not make_book:
        raise CaseError("a case with a book needs --make-book")
    description = os.path.join(cwd, "book.txt")
    with open(description, "w", encoding="utf-8") as f:
        f.write("\n".join(case.book) + "\n")
    try:
        result = subprocess.run(emulator + [make_book, os.path.join(cwd, "opening_book.db"), description],
                                capture_output=True, text=True, timeout=remaining(deadline))
    except subprocess.TimeoutExpired:
        raise CaseError("timed out building the book")
    if result.returncode != 0:
        raise CaseError("the book could not be built: %s" % result.stderr.strip())
    copy = os.path.join(cwd, os.path.basename(binary))
    shutil.copy2(binary, copy)
    return copy


def check_moves(case, session, cwd, uci_model, emulator, deadline):
    """Replays what was sent through the session model and checks what came back."""
    if not uci_model:
        raise CaseError("a case with check: moves needs --uci-model")
    sent = "".join(text + "\n" for kind, _, text in case.steps if kind == "send")
    written = "".join(line + "\n" for line in session.seen["stdout"])
    by_word = bool(case.args) and case.args[-1] == "uci"
    complaint = e2e_common.uci_model_complaint(emulator, uci_model, by_word, sent.encode("utf-8"),
                                               written.encode("utf-8"), cwd, remaining(deadline))
    if complaint is not None:
        raise CaseError("moves: %s" % complaint)


def run_case(case, binary, emulator, deadline, make_book, uci_model, scale=1.0):
    """Runs the case within the deadline; returns None when it passes, else the error."""
    with tempfile.TemporaryDirectory(prefix="valkorine-e2e-") as cwd:
        for name, text in case.create:
            path = os.path.join(cwd, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "a", encoding="utf-8") as f:
                f.write(text + "\n")
        if case.book:
            try:
                binary = place_book(case, binary, make_book, emulator, cwd, deadline)
            except CaseError as error:
                return str(error)
        session = Session(emulator + [binary] + case.args, cwd, deadline, case.huge_pages)
        try:
            sends = [i for i, step in enumerate(case.steps) if step[0] == "send"]
            last_send = sends[-1] if sends else -1
            if last_send < 0:
                session.close_input()
            within = None
            for index, (kind, stream, text) in enumerate(case.steps):
                if kind == "send":
                    session.send(text)
                    if index == last_send:
                        session.close_input()
                elif kind == "within":
                    within = text * scale
                elif kind == "pause":
                    time.sleep(text)
                else:
                    by = None if within is None else session.last_send + within
                    expect_line(session, kind, stream, text, by)
                    within = None
            ends_by = None if case.ends_within is None else session.last_send + case.ends_within * scale
            status = session.finish(ends_by)
            for stream in ("stdout", "stderr"):
                if stream in case.more:
                    while session.next_line(stream) is not None:
                        pass
                    continue
                line = session.next_line(stream)
                if line is not None:
                    raise CaseError("%s: unexpected line %r" % (stream, line))
            if case.check_moves:
                check_moves(case, session, cwd, uci_model, emulator, deadline)
            if status != case.status:
                raise CaseError("exit status %d, expected %d" % (status, case.status))
            check_files(case, cwd)
        except CaseError as error:
            # A program that ended by itself says how; one still running is ended here.
            ended = session.status_if_ended()
            session.kill()
            how = "" if ended is None else "\n  the program had ended with status %d" % ended
            return "%s%s\n  stdout so far: %r\n  stderr so far: %r" % (error, how, session.seen["stdout"],
                                                                     session.seen["stderr"])
        finally:
            session.kill()
    return None


def main():
    def add_options(parser):
        parser.add_argument("--make-book", default="")
        parser.add_argument("--uci-model", default="")
        parser.add_argument("--edition", default="standard")
        parser.add_argument("case_file")

    options, emulator = e2e_common.parse("Runs scripted sessions against the engine.", sys.argv[1:], add_options)

    binary = os.path.abspath(options.binary)
    make_book = os.path.abspath(options.make_book) if options.make_book else ""
    uci_model = os.path.abspath(options.uci_model) if options.uci_model else ""
    failures = 0
    cases = [case for case in parse_cases(options.case_file)
             if case.edition is None or options.edition in case.edition]
    for case in cases:
        deadline = time.monotonic() + case.time_limit(options.timeout_scale, options.start_allowance)
        error = run_case(case, binary, emulator, deadline, make_book, uci_model,
                         options.timeout_scale)
        if error:
            failures += 1
            print("FAIL %s (%s:%d): %s" % (case.name, options.case_file, case.line_no, error))
        else:
            print("ok   %s" % case.name)
    print("%d of %d cases passed" % (len(cases) - failures, len(cases)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
