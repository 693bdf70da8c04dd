#!/usr/bin/env python3
"""The angles the giants' parts take, worked out from their rules: writes giants-angles.tsv.

Each case is a sequence of anchor angles; every row is one step: case, step, anchor angle, the part's angle after it.
- lag: a lagging part (the Abyssal's tail, the Problematicus' parts): the lag takes the anchor's turn the short way,
  is held within 45 degrees, the part's angle is the anchor's plus the lag, and the lag closes by a tenth.
- neck: the Dragon's neck closes half of its gap to the head every step.
- spring: the neck's spring on segment 1 (rate 0.2): the speed takes the gap times the rate, the angle the speed, and
  the speed keeps 0.8 of itself.
Run it again when a rule changes.
"""
import os


def angle_difference(a, b):
    return ((a - b + 180) % 360 + 360) % 360 - 180


def lag(anchors, last=0.0, offset=0.0):
    out = []
    for a in anchors:
        offset += angle_difference(last, a)
        offset = max(-45.0, min(45.0, offset))
        out.append(a + offset)
        last = a
        offset *= 0.9
    return out


def neck(anchors, angle=0.0):
    out = []
    for a in anchors:
        angle -= angle_difference(angle, a) * 0.5
        out.append(angle)
    return out


def spring(anchors, angle=0.0, speed=0.0, rate=0.2):
    out = []
    for a in anchors:
        speed -= angle_difference(angle, a) * rate
        angle += speed
        speed *= 0.8
        out.append(angle)
    return out


cases = {
    # settled at 0, then a turn of 90 held
    "lag-turn90": ([0.0] * 3 + [90.0] * 8, lag),
    # the first step from body_angle_last 0 towards an anchor at 180, then held
    "lag-first180": ([180.0] * 6, lag),
    # across 0/360: from 350 to 10 and held
    "lag-across0": ([350.0] * 2 + [10.0] * 6, lambda a: lag(a, last=0.0)),
    # a steady turn of 10 a step
    "lag-steady10": ([10.0 * k for k in range(1, 41)], lag),
    "neck-turn90": ([90.0] * 6, neck),
    "spring-turn90": ([90.0] * 12, spring),
}

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "data", "giants-angles.tsv"), "w") as f:
    f.write("# case\tstep\tanchor\tangle (make_giants_angles.py)\n")
    for name, (anchors, rule) in cases.items():
        for k, (a, v) in enumerate(zip(anchors, rule(anchors))):
            f.write(f"{name}\t{k}\t{a:.6f}\t{v:.6f}\n")
