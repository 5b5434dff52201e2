"""What the e2e scripts share: their command line (their own options, then "--"
and the emulator command that starts the engine and the tools, nothing
natively) and the check of a UCI session by the session model."""

import argparse
import os
import subprocess


def parse(description, argv, add_options):
    """Parses argv into (options, emulator); add_options(parser) adds the script's own options
    beside --binary and --timeout-scale."""
    emulator = []
    if "--" in argv:
        split = argv.index("--")
        argv, emulator = argv[:split], [part for part in argv[split + 1:] if part]
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--binary", required=True)
    parser.add_argument("--timeout-scale", type=float, default=1.0)
    add_options(parser)
    return parser.parse_args(argv), emulator


def uci_model_complaint(emulator, uci_model, by_word, sent, written, workdir):
    """Runs the UCI session model over the bytes sent to the engine and written by it: every "go"
    whose position has a legal move got one legal "bestmove", and every pv is a legal line.
    Returns the model's complaint, or None when the session holds."""
    input_file = os.path.join(workdir, "model-input.txt")
    output_file = os.path.join(workdir, "model-output.txt")
    with open(input_file, "wb") as f:
        f.write(sent)
    with open(output_file, "wb") as f:
        f.write(written)
    result = subprocess.run(emulator + [uci_model, "word" if by_word else "line", input_file, output_file],
                            capture_output=True, text=True, errors="replace")
    return result.stderr.strip() if result.returncode != 0 else None
