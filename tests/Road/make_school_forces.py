#!/usr/bin/python3
"""Writes tests/Road/data/school-forces.tsv: the velocity a school member ends one swim step with, for the three force
models of the small fish that swim together (the cuddle school, the leader swarm, the home-bound school), worked out
here with numpy from the rules of the step alone: the threat pushes, the pull home, the damping, the speed limits and
the edge nudges. SchoolTest replays every row on the game's own handlers and compares.

Run it from anywhere with the system interpreter (it needs python3-numpy); the table it writes is committed.

Columns: model, member object, data object ("-": the member names one with no instance), x, y, hspeed, vspeed, home x,
home y ("-": the model sets it), visible, threats ("class@x,y" joined by ";", made in that order), fellows of the
member's own object ("x,y,hspeed,vspeed" joined by ";"), the expected hspeed and vspeed, and what the row shows.
"""
import os

import numpy as np

# The classes a search for a class finds: its own instances and its descendants' (19 medium, 31 large, 32 the large
# fish that swim a path, a child of 31, 43 huge).
FINDS = {19: {19}, 31: {31, 32}, 32: {32}, 43: {43}}

DATA = {
    "CuddlefishData": dict(force=(4000.0, 8000.0, 3e-6), fmin=20.0, fcut=220.0, hmax=1000.0, hcut=10.0),
    "SwisherData": dict(force=(5000.0, 10000.0, 1e-8), fmin=20.0, fcut=200.0, hmax=5000.0, hcut=5.0,
                        max_speed=10.0, min_speed=8.0, charm=1000.0, return_force=150.0, turn_force=0.0,
                        turn_angle=90.0, wander=300.0, leader_distance=100.0, leader_lead=100.0, bias=0.0,
                        minimum_depth=1294.0),
}


def lengthdir(length, degrees):
    r = np.radians(degrees)
    return np.array([length * np.cos(r), -length * np.sin(r)])


def direction(frm, to):
    d = np.asarray(to, dtype=float) - np.asarray(frm, dtype=float)
    return np.degrees(np.arctan2(-d[1], d[0])) % 360.0


def nearest(point, threats, cls):
    """The first-made nearest threat of the class (or its descendants), or None."""
    best, best_d = None, np.inf
    for c, pos in threats:
        if c in FINDS[cls]:
            d = float(np.sum((np.asarray(pos) - point) ** 2))
            if d < best_d:
                best, best_d = np.asarray(pos, dtype=float), d
    return best


def push_from_slots(vel, pos, slots, row):
    for i, t in enumerate(slots[:2]):
        if t is None:
            continue
        sq = float(np.sum((t - pos) ** 2))
        sq = max(sq, row["fmin"] ** 2)
        if sq < row["fcut"] ** 2:
            vel = vel + lengthdir(row["force"][i] / sq, direction(t, pos))
    return vel


def big_fish_slots(pos, threats):
    """Medium, then the nearer of the large-path and huge fish: the huge one unless the large one is nearer by 40000
    in squared distance."""
    medium, large, huge = (nearest(pos, threats, c) for c in (19, 32, 43))
    if huge is not None:
        if large is None or np.sum((huge - pos) ** 2) < np.sum((large - pos) ** 2) + 40000:
            large = huge
    return [medium, large]


def home_pull(vel, pos, home, row, multiplier=1.0):
    sq = float(np.sum((np.asarray(home) - pos) ** 2))
    sq = min(sq, row["hmax"] ** 2)
    if sq > row["hcut"] ** 2:
        vel = vel + lengthdir(row["force"][2] * sq * multiplier, direction(pos, home))
    return vel


def limit(vel, damping, most, least, nudge):
    vel = vel * damping
    s = float(np.hypot(*vel))
    if s > most:
        vel = vel * (most / s)
        s = most
    if s < least:
        vel = vel * ((s + nudge) / s)
    return vel


def edges(vel, pos, depth, left):
    vel = vel.copy()
    if pos[1] < depth:
        vel[1] += 1
    if pos[0] < left:
        vel[0] += 1
    return vel


def cuddle(r):
    pos, vel = np.array([r["x"], r["y"]]), np.array([r["h"], r["v"]])
    row = DATA.get(r["data"])
    if row:
        if r["visible"]:
            vel = push_from_slots(vel, pos, big_fish_slots(pos, r["threats"]), row)
        vel = home_pull(vel, pos, r["home"], row)
    return edges(limit(vel, 0.99, 10, 1, 0.1), pos, 1294, 1000)


def home_bound(r):
    pos, vel = np.array([r["x"], r["y"]]), np.array([r["h"], r["v"]])
    row = DATA.get(r["data"])
    if row:
        if r["visible"]:
            slots = [nearest(pos, r["threats"], 19), nearest(pos, r["threats"], 31)]
            vel = push_from_slots(vel, pos, slots, row)
        vel = home_pull(vel, pos, r["home"], row)
    return edges(limit(vel, 0.99, 10, 1, 0.1), pos, 1294, 1000)


def swarm(r):
    pos, vel = np.array([r["x"], r["y"]]), np.array([r["h"], r["v"]])
    row = DATA.get(r["data"])
    heading = direction((0, 0), vel)
    if row:
        # The leader: the first-made fellow nearest to the point ahead; alone, the member itself (it turns).
        ahead = pos + lengthdir(row["leader_distance"], heading)
        leader, best = None, np.inf
        for fx, fy, fh, fv in r["fellows"]:
            d = float(np.sum((np.array([fx, fy]) - ahead) ** 2))
            if d < best:
                leader, best = (np.array([fx, fy]), direction((0, 0), (fh, fv))), d
        if leader is not None:
            home = leader[0] + lengthdir(row["leader_lead"], leader[1] + row["bias"])
            multiplier = row["charm"]
        else:
            home = lengthdir(5000, heading + row["turn_angle"])
            multiplier = row["turn_force"]
        if r["visible"]:
            vel = push_from_slots(vel, pos, big_fish_slots(pos, r["threats"]), row)
        vel = home_pull(vel, pos, home, row, multiplier)
    vel = vel * 0.95
    if row:
        s = float(np.hypot(*vel))
        if s > row["max_speed"]:
            vel = vel * (row["max_speed"] / s)
            s = row["max_speed"]
        if s < row["min_speed"]:
            vel = vel * ((s + 0.25) / s)
        if pos[1] < row["minimum_depth"]:
            vel[1] += 1
    if pos[0] < 1200:
        vel[0] += 1
    return vel


MODELS = {
    "cuddle": (cuddle, "Cuddlefish", "CuddlefishData"),
    "swarm": (swarm, "Gallina", "SwisherData"),
    "homebound": (home_bound, "Trillow", "CuddlefishData"),
}


def rows():
    X, Y = 3000.0, 2000.0
    for model, (_, member, data) in MODELS.items():
        base = dict(model=model, member=member, data=data, x=X, y=Y, h=9.0 if model == "swarm" else 3.0, v=0.0,
                    home=(X, Y), visible=True, threats=[], fellows=[])
        # The first slot's class and the large slot's classes of the model.
        large = 31 if model == "homebound" else 32

        def row(what, **changes):
            r = dict(base)
            r.update(changes)
            if "home" not in changes:
                r["home"] = (r["x"], r["y"])
            r["what"] = what
            return r

        for d in (10, 20, 219, 220):
            yield row(f"medium {d} px above", threats=[(19, (X, Y - d))])
            yield row(f"large {d} px left", threats=[(large, (X - d, Y))])
        yield row("medium and large push together", threats=[(19, (X, Y - 50)), (large, (X - 60, Y))])
        yield row("the nearer of two mediums", threats=[(19, (X, Y + 90)), (19, (X + 40, Y - 30))])
        yield row("two mediums at one distance: the first made", threats=[(19, (X, Y - 50)), (19, (X, Y + 50))])
        if model == "homebound":
            yield row("a large fish that swims a path is a large fish", threats=[(32, (X - 100, Y))])
            yield row("huge fish push nothing", threats=[(43, (X, Y - 50))])
        else:
            yield row("a bare large fish pushes nothing", threats=[(31, (X - 100, Y))])
            yield row("huge alone takes the large slot", threats=[(43, (X, Y - 100))])
            for huge2 in (30000, 44900, 45100, 48000):
                yield row(f"slot rule: large at 5000, huge at {huge2} squared",
                          threats=[(32, (X - np.sqrt(5000), Y)), (43, (X, Y - np.sqrt(huge2)))])
        yield row("invisible: no push", visible=False, threats=[(19, (X, Y - 20))])
        yield row("no data object", data="-", threats=[(19, (X, Y - 20))])
        yield row("speed capped at 10", h=30.0, v=40.0)
        if model == "swarm":
            yield row("speed floor", h=7.0)
            yield row("edge nudges", x=1100.0, y=1250.0, threats=[])
            yield row("invisible: still follows", visible=False, threats=[(19, (X, Y - 20))],
                      fellows=[(X + 100, Y, 9.0, 0.0)])
            yield row("following a fellow ahead", fellows=[(X + 100, Y, 9.0, 0.0)])
            yield row("the fellow nearer the point ahead leads",
                      fellows=[(X + 50, Y + 120, 0.0, 9.0), (X + 130, Y - 20, 9.0, 0.0)])
            yield row("home pull capped at 5000 px", h=2.0, v=2.0, fellows=[(X + 6000, Y, 0.0, -9.0)])
            yield row("no data object: damping and the x nudge only", data="-", x=1100.0, y=1250.0, h=2.0)
        else:
            yield row("speed floor", h=0.95)
            yield row("edge nudges", x=900.0, y=1200.0)
            yield row("invisible: still pulled home", visible=False, threats=[(19, (X, Y - 20))], home=(X, Y + 500))
            for d in (10, 11, 500, 1000, 2000):
                yield row(f"home {d} px below", home=(X, Y + d))
            yield row("home up and left", home=(X - 300, Y - 400))


def fmt(v):
    return repr(float(v))


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data", "school-forces.tsv")
    lines = ["# model\tmember\tdata\tx\ty\th\tv\thome_x\thome_y\tvisible\tthreats\tfellows\twant_h\twant_v\trow"]
    for r in rows():
        want = MODELS[r["model"]][0](r)
        threats = ";".join(f"{c}@{fmt(p[0])},{fmt(p[1])}" for c, p in r["threats"]) or "-"
        fellows = ";".join(",".join(fmt(a) for a in f) for f in r["fellows"]) or "-"
        home = ("-", "-") if r["model"] == "swarm" else (fmt(r["home"][0]), fmt(r["home"][1]))
        lines.append("\t".join([r["model"], r["member"], r["data"], fmt(r["x"]), fmt(r["y"]), fmt(r["h"]),
                                fmt(r["v"]), *home, "1" if r["visible"] else "0", threats, fellows,
                                f"{want[0]:.9f}", f"{want[1]:.9f}", r["what"]]))
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")
    print(f"{len(lines) - 1} rows in {out}")


if __name__ == "__main__":
    main()
