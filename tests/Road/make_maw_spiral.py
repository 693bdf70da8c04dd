#!/usr/bin/python3
"""Writes tests/Road/data/maw-spiral.tsv: which bulbfish each probe of the Maw's spiral search finds, worked out here
from the rule of the search alone. The Maw stands still at MAW facing direction 0; the bulbfish stand at the points of
FISH and can never be chased (they wait in no state the hunt accepts), so every step probes afresh. Probe k (0 to 311)
lies at the turn k / 311 x 6871 degrees and the reach 200 + k / 311 x 30000 px from the Maw; after the last probe the
count starts again at 1. The nearest bulbfish to the probe point is found (the first one made on a tie). A row whose
nearest and second nearest lie within 0.01 % of each other is marked "-": single-precision distances may pick either.

Run it from anywhere with the system interpreter; the table it writes is committed.

Columns: step, probe count before the step, the index of the bulbfish found (in the order FISH lists them, "-" for a
near tie).
"""
import math
import os
import random

MAW = (20000.0, 20000.0)
STEPS = 330

rng = random.Random(69)
FISH = [(round(rng.uniform(-15000, 55000)), round(rng.uniform(-15000, 55000))) for _ in range(40)]


def lengthdir(length, degrees):
    r = math.radians(degrees)
    return length * math.cos(r), -length * math.sin(r)


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data", "maw-spiral.tsv")
    rows = ["# step\tcount\tfound", "# fish\t" + ";".join(f"{x},{y}" for x, y in FISH)]
    count = 0
    for step in range(STEPS):
        before = count
        if count > 311:
            found = "none"
            count = 0
        else:
            f = count / 311
            dx, dy = lengthdir(200 + f * 30000, 0 + f * 6871)
            px, py = MAW[0] + dx, MAW[1] + dy
            d = sorted((math.hypot(x - px, y - py), i) for i, (x, y) in enumerate(FISH))
            found = "-" if d[1][0] - d[0][0] < d[0][0] * 1e-4 else str(d[0][1])
        count += 1
        rows.append(f"{step}\t{before}\t{found}")
    with open(out, "w") as f:
        f.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
