#!/usr/bin/env python3
"""The route followers' spring, worked out apart from the game: one swimming step of a still fish whose pather lies
at distance D along (0.6, 0.8) from it. The pull adds (target - position) x k x t to each speed, then the speed keeps
d ** t of itself, t being the frame-time factor (DELTA_INSTANT x time_scalar); within the gate nothing changes.
Prints the rows of RouteTest's table (species, D, t, hspeed, vspeed); run it again when a rule changes."""

ROWS = {  # species: (gate, k, d); a gate of None pulls at every step
    "Rare_Fruit": (200, 0.015, 0.98),
    "Remi": (None, 0.1, 0.8),
    "Feen": (None, 0.1, 0.8),
    "Primitive": (50, 0.1, 0.8),
}
CASES = [("Rare_Fruit", 150, 0.5), ("Rare_Fruit", 200, 0.5), ("Rare_Fruit", 250, 0.5), ("Rare_Fruit", 250, 0.25),
         ("Remi", 10, 0.5), ("Remi", 10, 0.25), ("Feen", 5, 0.5), ("Primitive", 40, 0.5), ("Primitive", 60, 0.5),
         ("Primitive", 60, 0.25)]

for species, dist, t in CASES:
    gate, k, d = ROWS[species]
    dx, dy = 0.6 * dist, 0.8 * dist
    h = v = 0.0
    if gate is None or dist > gate:
        h, v = dx * k * t, dy * k * t
        keep = d ** t
        h, v = h * keep, v * keep
    print(f'{{"{species}", {dist}, {t}, {h!r}, {v!r}}},')
