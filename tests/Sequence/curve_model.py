#!/usr/bin/env python3
"""Independent model of the three animation-curve channel kinds (linear, centripetal catmull-rom, bezier).

Prints, for the channels of CurveTest.cpp, the cache size, every 4th cached point and the values at a few positions,
as C++ initialisers. Written from the curve rules, in double precision throughout."""
import math

def bezier(points, iterations):
    n = 2 * iterations
    out = []
    for (x0, y0, _, _, ox, oy), (x3, y3, ix, iy, _, _) in zip(points, points[1:]):
        p0, p1, p2, p3 = (x0, y0), (x0 + ox, y0 + oy), (x3 + ix, y3 + iy), (x3, y3)
        for j in range(n):
            t = j / n
            u = 1 - t
            w = (u ** 3, 3 * u * u * t, 3 * u * t * t, t ** 3)
            out.append(tuple(sum(wi * p[k] for wi, p in zip(w, (p0, p1, p2, p3))) for k in (0, 1)))
    out.append(points[-1][:2])
    return out

def catmull(points, iterations):
    vals = [p[1] for p in points]
    lo, hi = min(vals), max(vals)
    scale = hi - lo if hi - lo > 1 else 1.0
    q = [(p[0], (p[1] - lo) / scale) for p in points]
    q = [q[0]] + q + [q[-1]]
    out = []
    def knot(a, b):
        d = math.hypot(b[0] - a[0], b[1] - a[1])
        return math.sqrt(d) if d > 0 else math.sqrt(0.01)
    for s in range(len(points) - 1):
        q0, q1, q2, q3 = q[s:s + 4]
        t0 = 0.0
        t1 = t0 + knot(q0, q1)
        t2 = t1 + knot(q1, q2)
        t3 = t2 + knot(q2, q3)
        def lerp(a, b, ta, tb, t):
            return tuple(((tb - t) * a[k] + (t - ta) * b[k]) / (tb - ta) for k in (0, 1))
        bound = q1[0]
        for j in range(iterations):
            t = t1 + j * (t2 - t1) / iterations
            a1, a2, a3 = lerp(q0, q1, t0, t1, t), lerp(q1, q2, t1, t2, t), lerp(q2, q3, t2, t3, t)
            b1, b2 = lerp(a1, a2, t0, t2, t), lerp(a2, a3, t1, t3, t)
            c = lerp(b1, b2, t1, t2, t)
            x = min(max(c[0], bound), q2[0])
            bound = x
            out.append((x, c[1] * scale + lo))
    out.append(points[-1][:2])
    return out

def evaluate(cache, p):
    p = min(max(p, 0.0), 1.0)
    i = 0
    while i + 2 < len(cache) and cache[i + 1][0] <= p:
        i += 1
    (ax, ay), (bx, by) = cache[i], cache[i + 1]
    return ay if ax == bx else ay + (p - ax) / (bx - ax) * (by - ay)

BEZIER = [(0, 0, 0, 0, 0.2, 1.0), (0.5, 2, -0.1, 0.5, 0.1, -0.5), (1, 0, -0.3, 0.2, 0, 0)]
CATMULL = [(0, 0, 0, 0, 0, 0), (0.3, 5, 0, 0, 0, 0), (1, 2, 0, 0, 0, 0)]
CATMULL_FLAT = [(0, 0.2, 0, 0, 0, 0), (0.5, 0.9, 0, 0, 0, 0), (0.6, 0.9, 0, 0, 0, 0), (1, 0.5, 0, 0, 0, 0)]
POSITIONS = [0.0, 0.1, 0.25, 0.33, 0.5, 0.61, 0.8, 0.99, 1.0]

for name, cache in (("Bezier", bezier(BEZIER, 16)), ("CatmullRom", catmull(CATMULL, 16)),
                    ("CatmullRomFlat", catmull(CATMULL_FLAT, 8))):
    print(f"// {name}: {len(cache)} points")
    print("{" + ", ".join(f"{{{i}, {x:.6f}f, {y:.6f}f}}" for i, (x, y) in enumerate(cache) if i % 4 == 0) + "}")
    print("{" + ", ".join(f"{{{p}f, {evaluate(cache, p):.6f}f}}" for p in POSITIONS) + "}")
