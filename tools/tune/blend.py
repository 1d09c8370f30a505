#!/usr/bin/env python3
"""Turns labelled positions into the targets `pallomar_tune fit` reads.

Reads lines "FEN;result;score" (the output of `tools/tune/label.py`) and writes
"FEN;target": the target is WEIGHT times the game's result plus the rest times the
expected result of the score, 1 / (1 + 10^(-score / SCALE)), both for White.

    tools/tune/blend.py WEIGHT SCALE < IN > OUT
"""

import sys


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    weight, scale = float(sys.argv[1]), float(sys.argv[2])
    for line in sys.stdin:
        parts = line.strip().split(";")
        try:
            fen, result, score = parts[0], float(parts[1]), int(parts[2])
        except (IndexError, ValueError):
            print("not a labelled position: " + line.strip(), file=sys.stderr)
            continue
        expected = 1.0 / (1.0 + 10.0 ** (-score / scale))
        target = weight * result + (1.0 - weight) * expected
        sys.stdout.write("%s;%.4f\n" % (fen, target))


if __name__ == "__main__":
    main()
