#!/usr/bin/python3
"""Writes tests/Road/data/drifter-steps.tsv: the path of a fish that swims no path over forty free-swimming steps,
for the four small drifters (Swisher, Gnawer, Rana, Snuggler), the four roamers (Yellowjaw, Slimey, Lamby,
Goldbeard) and the Dire_Trillow, worked out here from the rules of their swimming step alone: the pull home or the
spring toward the target with its damping, the Swisher's sinking, the Dire_Trillow's pushes from the nearest medium
and large fish and its pull toward a home on its circle, the speed caps and floors, and the pushes below the surface
and right of the shore. After each step the fish moves by its velocity, as the engine moves an instance (its position kept in
single precision). OpenSeaTest replays
every case on the game's own handlers and compares each step.

No walls and no lure within reach: the wall sweeps and the lunge do nothing here, and a roamer's target stands (its
timer is set far off). The Dire_Trillow's circle turns too slowly to see (its loop time set far off, its phase a
quarter turn): after its first step its home stands 1200 px above its true start. The medium and large fish of a
Dire_Trillow case stand still.

Run it from anywhere with the system interpreter; the table it writes is committed.

Columns: case, species, step (0 is the start), x, y, hspeed, vspeed; a case's first row also names, in the last
columns, its home (start_x,start_y), for a roamer its target (target_x,target_y; "-" for the others), and for a
Dire_Trillow the medium and the large fish that stand by ("x,y" each, "-" for none).
"""
import math
import os
import struct

# The frame-time factor of the fixture room (the Keeper's DELTA_INSTANT times its time_scalar).
T = 1.0
STEPS = 40

# Drifters: pull toward home per step, extra sink, speed cap, minimum speed.
DRIFTERS = {
    "Swisher": dict(pull=0.0, sink=0.03, cap=3.0, floor=1.0),
    "Gnawer": dict(pull=0.01, sink=0.0, cap=3.0, floor=1.0),
    "Rana": dict(pull=0.002, sink=0.0, cap=3.0, floor=1.0),
    "Snuggler": dict(pull=0.05, sink=0.0, cap=9.0, floor=5.0),
}
# Roamers: speed cap and vertical speed cap (None: none); all share the spring (0.001, 0.99) and the floor 8 (in the
# water only: above it the fall of 1 a step is not undone).
ROAMERS = {
    "Yellowjaw": dict(cap=15.0, vcap=None),
    "Slimey": dict(cap=15.0, vcap=None),
    "Lamby": dict(cap=15.0, vcap=None),
    "Goldbeard": dict(cap=10.0, vcap=3.0),
}

# The Dire_Trillow's forces (its data object's): pushes from the nearest medium and large fish, the home pull factor,
# the distance floors and cut-offs.
TRILLOW = dict(push=(4000.0, 8000.0), pull=3e-6, fmin=20.0, fcut=220.0, hmax=1000.0, hcut=10.0, radius=1200.0)
# Dire_Trillow cases: name, x, y, hspeed, vspeed, true start, medium fish, large fish.
TRILLOWS = [
    ("trillow-home", 5000.0, 3000.0, 0.5, 0.5, (5000.0, 3800.0), None, None),
    ("trillow-pushed", 5000.0, 3000.0, -0.5, 0.2, (5200.0, 4300.0), (5100.0, 3050.0), (4900.0, 2900.0)),
]

# name, species, x, y, hspeed, vspeed, home, target (roamers)
CASES = [
    ("snuggler-home", "Snuggler", 4000.0, 3000.0, 0.3, -0.2, (3000.0, 3000.0), None),
    ("rana-drift", "Rana", 4000.0, 3400.0, 1.0, 0.5, (3000.0, 3000.0), None),
    ("gnawer-pull", "Gnawer", 2500.0, 2600.0, -0.8, 0.6, (3000.0, 3000.0), None),
    ("swisher-surface", "Swisher", 3800.0, 1320.0, 0.4, -1.3, (3000.0, 3000.0), None),
    ("rana-shore", "Rana", 1040.0, 3600.0, -2.5, 0.1, (1000.0, 3600.0), None),
    ("yellowjaw-spring", "Yellowjaw", 8000.0, 3000.0, 2.0, 1.0, (8000.0, 3000.0), (8600.0, 3400.0)),
    ("slimey-spring", "Slimey", 8000.0, 4500.0, -3.0, 0.5, (8000.0, 4500.0), (11000.0, 5000.0)),
    ("lamby-surface", "Lamby", 8000.0, 1340.0, 1.0, -7.0, (8000.0, 1340.0), (8000.0, 1000.0)),
    ("goldbeard-sink", "Goldbeard", 8000.0, 3000.0, 1.0, 5.0, (8000.0, 3000.0), (7000.0, 4500.0)),
]


def f32(value):
    """The engine keeps an instance's position and motion fields in single precision."""
    return struct.unpack("f", struct.pack("f", value))[0]


def snap(value):
    """A motion field within 0.0001 of a whole number is stored as that number."""
    r = round(value)
    return f32(r + 0.0) if abs(value - r) < 0.0001 else f32(value)


class Motion:
    """The engine's motion fields: writing hspeed or vspeed sets direction and speed to match; writing speed keeps the
    direction and scales both."""

    def __init__(self, h, v):
        self.h, self.v = f32(h), f32(v)
        self._direction_from_components()

    def set_h(self, h):
        self.h = f32(h)
        self._direction_from_components()

    def set_v(self, v):
        self.v = f32(v)
        self._direction_from_components()

    def _direction_from_components(self):
        if self.h != 0.0:
            d = math.degrees(math.atan2(self.v, self.h))
            d = -d if d <= 0.0 else 360.0 - d
        else:
            d = 270.0 if self.v > 0 else (90.0 if self.v < 0 else 0.0)
        self.direction = f32(math.fmod(snap(d), 360.0))
        self.speed = snap(math.hypot(self.h, self.v))

    def set_speed(self, s):
        self.speed = f32(s)
        r = math.radians(self.direction)
        self.h = snap(self.speed * math.cos(r))
        self.v = snap(-self.speed * math.sin(r))


def point_direction(x1, y1, x2, y2):
    return math.degrees(math.atan2(-(y2 - y1), x2 - x1)) % 360.0


def snap_whole(value):
    """The engine's lengthdir: a result less than 0.0001 past a whole number (toward zero) is that number, so a pull
    nearly across an axis adds nothing along it."""
    whole = float(math.trunc(value))
    return f32(whole) if abs(value - whole) < 0.0001 else f32(value)


def lengthdir_x(length, degrees):
    return snap_whole(length * math.cos(math.radians(degrees)))


def lengthdir_y(length, degrees):
    return snap_whole(-length * math.sin(math.radians(degrees)))


def drifter_step(species, x, y, m, home):
    c = DRIFTERS[species]
    if c["pull"] > 0:
        d = point_direction(x, y, home[0], home[1])
        m.set_h(m.h + lengthdir_x(c["pull"], d))
        m.set_v(m.v + lengthdir_y(c["pull"], d))
    if c["sink"] > 0:
        m.set_v(m.v + c["sink"])
    if m.speed > c["cap"]:
        m.set_speed(c["cap"])
    if m.speed < c["floor"]:
        m.set_speed(m.speed + 0.1)
    if y < 1294:
        m.set_v(m.v + 1)
    if x < 1000:
        m.set_h(m.h + 1)


def roamer_step(species, x, y, m, target):
    c = ROAMERS[species]
    m.set_h(m.h + (target[0] - x) * 0.001 * T)
    m.set_v(m.v + (target[1] - y) * 0.001 * T)
    m.set_speed(m.speed * 0.99**T)
    if m.speed > c["cap"]:
        m.set_speed(c["cap"])
    if c["vcap"] is not None and m.v > c["vcap"]:
        m.set_v(c["vcap"])
    if m.speed < 8 and y >= 1294:
        m.set_speed(8)
    if y < 1294:
        m.set_v(m.v + 1)


def trillow_step(x, y, m, home, medium, large):
    c = TRILLOW
    for i, n in enumerate((medium, large)):
        if n is None:
            continue
        d2 = (n[0] - x) ** 2 + (n[1] - y) ** 2
        d2 = max(d2, c["fmin"] ** 2)
        if d2 < c["fcut"] ** 2:
            mag = c["push"][i] / d2
            d = point_direction(n[0], n[1], x, y)
            m.set_h(m.h + lengthdir_x(mag, d))
            m.set_v(m.v + lengthdir_y(mag, d))
    d2 = (home[0] - x) ** 2 + (home[1] - y) ** 2
    d2 = min(d2, c["hmax"] ** 2)
    if d2 > c["hcut"] ** 2:
        mag = c["pull"] * d2
        d = point_direction(x, y, home[0], home[1])
        m.set_h(m.h + lengthdir_x(mag, d))
        m.set_v(m.v + lengthdir_y(mag, d))
    m.set_h(m.h * 0.99)
    m.set_v(m.v * 0.99)
    if y >= 1204 and m.speed > 10:
        m.set_speed(10)
    if m.speed < 1:
        m.set_speed(m.speed + 0.1)
    if y < 1204:
        m.set_v(m.v + 1)
    if x < 1000:
        m.set_h(m.h + 1)


def main():
    rows = []
    for name, x, y, h, v, start, medium, large in TRILLOWS:
        m = Motion(h, v)
        place = lambda p: f"{p[0]:g},{p[1]:g}" if p else "-"
        rows.append([name, "Dire_Trillow", "0", repr(x), repr(y), repr(m.h), repr(m.v), place(start), "-",
                     place(medium), place(large)])
        home = start  # the first step pulls toward the home it was made with: its true start
        for step in range(1, STEPS + 1):
            trillow_step(x, y, m, home, medium, large)
            x = f32(x + m.h)
            y = f32(y + m.v)
            # The circle at a quarter turn: straight up from the true start.
            home = (start[0] + lengthdir_x(TRILLOW["radius"], 90.0), start[1] + lengthdir_y(TRILLOW["radius"], 90.0))
            rows.append([name, "Dire_Trillow", str(step), repr(x), repr(y), repr(m.h), repr(m.v), "", ""])
    for name, species, x, y, h, v, home, target in CASES:
        m = Motion(h, v)
        extra = [f"{home[0]:g},{home[1]:g}", f"{target[0]:g},{target[1]:g}" if target else "-"]
        rows.append([name, species, "0", repr(x), repr(y), repr(m.h), repr(m.v)] + extra)
        for step in range(1, STEPS + 1):
            if target:
                roamer_step(species, x, y, m, target)
            else:
                drifter_step(species, x, y, m, home)
            x = f32(x + m.h)
            y = f32(y + m.v)
            rows.append([name, species, str(step), repr(x), repr(y), repr(m.h), repr(m.v), "", ""])
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "data", "drifter-steps.tsv"), "w") as out:
        out.write("# case\tspecies\tstep\tx\ty\thspeed\tvspeed\thome\ttarget\tmedium\tlarge\n")
        for r in rows:
            out.write("\t".join(r) + "\n")


if __name__ == "__main__":
    main()
