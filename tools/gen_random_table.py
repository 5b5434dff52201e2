#!/usr/bin/env python3
"""Writes the fixed byte table of the shared random source (src/core/random_data.cpp).

Run once, never again: the Zobrist keys are drawn from these bytes, so every
position hash, and the hash column of every opening book, depends on them.
The bytes come from SplitMix64 with a fixed seed, so a rerun would give the
same file, but nothing should depend on that.
"""
import sys

SIZE = 31200
SEED = 0x56616C6B6F72696E  # fixed forever
MASK = (1 << 64) - 1


def splitmix64(state):
    while True:
        state = (state + 0x9E3779B97F4A7C15) & MASK
        z = state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK
        yield z ^ (z >> 31)


def main(path):
    data = bytearray()
    for value in splitmix64(SEED):
        data += value.to_bytes(8, "little")
        if len(data) >= SIZE:
            break
    data = data[:SIZE]
    with open(path, "w") as out:
        out.write("// Generated once by tools/gen_random_table.py. Never regenerate or edit:\n")
        out.write("// the Zobrist keys, and with them every position hash and opening book, depend on these bytes.\n\n")
        out.write('#include "core/random.hpp"\n\n')
        out.write("unsigned char const precomputed_random_data[precomputed_random_data_size] = {\n")
        for i in range(0, SIZE, 16):
            out.write("    " + ", ".join("0x%02x" % b for b in data[i:i + 16]) + ",\n")
        out.write("};\n")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "src/core/random_data.cpp")
