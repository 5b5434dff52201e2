"""The command line the e2e scripts share: their own options, then "--" and the
emulator command that starts the engine and the tools (nothing natively)."""

import argparse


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
