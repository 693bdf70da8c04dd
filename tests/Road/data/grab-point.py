#!/usr/bin/python3
# Writes grab-point.tsv: points reduced to a fish's body axis, worked out with numpy as a projection onto the unit
# vector along the fish's angle (y grows downward, angles turn counter-clockwise on the screen), the x part negated
# for a fish drawn flipped. Run: /usr/bin/python3 tests/Road/data/grab-point.py > tests/Road/data/grab-point.tsv
import numpy as np

rng = np.random.default_rng(57)
print("fish_x\tfish_y\tangle\tyscale\tpoint_x\tpoint_y\tproj_x\tproj_y")
rows = [(100, 50, 0, 1, 130, 60), (100, 50, 0, -1, 130, 60), (100, 50, 90, 1, 130, 20), (100, 50, 33, 1, 100, 50)]
for _ in range(12):
    fx, fy = rng.uniform(-5000, 5000, 2)
    rows.append((fx, fy, rng.uniform(0, 360), rng.choice([-1, 1]), fx + rng.uniform(-200, 200),
                 fy + rng.uniform(-200, 200)))
for fx, fy, a, ys, gx, gy in rows:
    axis = np.array([np.cos(np.radians(a)), -np.sin(np.radians(a))])
    v = np.array([gx - fx, gy - fy])
    p = axis * np.dot(v, axis)
    px = -p[0] if ys < 0 else p[0]
    print("\t".join(f"{c:.6f}" for c in (fx, fy, a, ys, gx, gy, px, p[1])))
