"""What the e2e scripts share: their command line (their own options, then "--"
and the emulator command that starts the engine and the tools, nothing
natively) and the check of a UCI session by the session model."""

import argparse
import os
import subprocess


def parse(description, argv, add_options):
    """Parses argv into (options, emulator); add_options(parser) adds the script's own options
    beside --binary, --timeout-scale and --start-allowance.

    The scale stretches the time a session may take once it runs; the allowance is added once
    for every program started behind the emulator, whose start-up (wine, qemu) can take many
    seconds on a loaded machine however short the session is."""
    emulator = []
    if "--" in argv:
        split = argv.index("--")
        argv, emulator = argv[:split], [part for part in argv[split + 1:] if part]
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--binary", required=True)
    parser.add_argument("--timeout-scale", type=float, default=1.0)
    parser.add_argument("--start-allowance", type=float, default=0.0)
    add_options(parser)
    return parser.parse_args(argv), emulator


def uci_model_complaint(emulator, uci_model, by_word, sent, written, workdir, timeout=None):
    """Runs the UCI session model over the bytes sent to the engine and written by it: every "go"
    got one "bestmove", a legal move or "(none)" where there is none, and every pv is a legal line.
    Returns the model's complaint, or None when the session holds; the model gets timeout
    seconds (None: no limit)."""
    input_file = os.path.join(workdir, "model-input.txt")
    output_file = os.path.join(workdir, "model-output.txt")
    with open(input_file, "wb") as f:
        f.write(sent)
    with open(output_file, "wb") as f:
        f.write(written)
    try:
        result = subprocess.run(emulator + [uci_model, "word" if by_word else "line", input_file, output_file],
                                capture_output=True, text=True, errors="replace", timeout=timeout)
    except subprocess.TimeoutExpired:
        return "the session model did not end within %.0f s" % timeout
    if result.returncode == 0:
        return None
    # A model that could not start or crashed (under an emulator, say) may say nothing itself.
    return result.stderr.strip() or "the session model ended with status %d without a message" % result.returncode
