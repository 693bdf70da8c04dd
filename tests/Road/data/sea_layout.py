#!/usr/bin/env python3
"""The sea's seeded layout, worked out independently of the game's code: an oracle for the world-start test.

How it was made: the generator below is written from the engine's published description of its one random generator
(WELL512a over 16 words, seeded by a 16-bit linear congruential sequence; random(x) = next word x 2^-32 x x), and the
layout from the game's description of the procedural layout, the tier spawners and the schools. It reads nothing of
the game's source. Run it from anywhere; it writes sea-layout.tsv beside itself:

    python3 tests/Road/data/sea_layout.py

Rows (tab-separated, room pixels):
    node    <k> <band> <column> <x> <y> <tier> <c1> <c2>    k counts nodes in creation order from 0; c1/c2 are node
                                                             numbers, -1 when unset
    place   <object> <x> <y> <route>                         what the tier spawners place, in the order they place it
                                                             (nodes from the last created back to the first); route is
                                                             the node numbers of the fish's `nodes`, or -
    school  <object> <x> <y>                                 the first fish of each school (it depends only on the
                                                             school's seed; later fish follow the species' own draws)
"""
import math
import os

MASK = 0xDA442D24
U32 = 0xFFFFFFFF


class Generator:
    def __init__(self, seed):
        self.words = []
        x = seed & U32
        for _ in range(16):
            x = ((x * 214013 + 2531011) & U32) >> 16
            self.words.append(x)
        self.index = 0

    def next(self):
        s, i = self.words, self.index
        a = s[i]
        c = s[(i + 13) & 15]
        b = (a ^ c ^ (a << 16) ^ (c << 15)) & U32
        c = s[(i + 9) & 15]
        c = (c ^ (c >> 11)) & U32
        a = (b ^ c) & U32
        s[i] = a
        d = (a ^ ((a << 5) & MASK)) & U32
        i = (i + 15) & 15
        a = s[i]
        s[i] = (a ^ b ^ d ^ (a << 2) ^ (b << 18) ^ (c << 28)) & U32
        self.index = i
        return s[i]

    def random(self, x):
        return self.next() * 2.0 ** -32 * x


def lengthdir(d, a):
    r = math.radians(a)
    return d * math.cos(r), -d * math.sin(r)


SPAWNER = (1400.0, 1500.0)  # the ProceduralSpawner's place in NewWorld


def layout():
    rng = Generator(14)
    nodes = []  # dicts in creation order
    grid = {}
    for band in range(4):
        nmags = 5 + min(0, 2 - band)
        for mag in range(nmags):
            skipped = max(0, band - 2)
            angheight = 50 / (3 + mag + skipped)
            tdir = angheight * band + rng.random(angheight * 0.3) + angheight * 0.7 * ((mag + skipped) % 2)
            tdist = 1000 + 600 * skipped + 600 * mag + 50
            if mag > 0:
                tdist += rng.random(600 - 50)
            tx, ty = lengthdir(tdist, -tdir)
            k = len(nodes)
            node = dict(k=k, band=band, column=mag + 1, x=SPAWNER[0] + tx, y=SPAWNER[1] + ty, tier=2 * band + 1,
                        c1=-1, c2=-1)
            if mag > 0:
                node['c1'] = grid[band, mag - 1]
            if mag > 1:
                node['c2'] = grid[band, mag - 2]
                node['tier'] += 1
            grid[band, mag] = k
            nodes.append(node)

    places = []

    def half(n, m):
        return n['x'] + (nodes[m]['x'] - n['x']) * 0.5, n['y'] + (nodes[m]['y'] - n['y']) * 0.5

    for n in reversed(nodes):
        t, c1, c2 = n['tier'], n['c1'], n['c2']
        at = (n['x'], n['y'])
        if t == 1:
            places.append(('CuddlefishSwarm',) + at + (None,))
            if c1 >= 0:
                places.append(('Mustardfish',) + half(n, c1) + (None,))
        elif t == 2:
            places.append(('ScatterfishSwarm',) + at + (None,))
            if c2 >= 0:
                places.append(('NodeGrumper',) + half(n, c2) + ([n['k'], c2],))
        elif t == 4:
            places.append(('SnugglefishSwarm' if n['column'] < 5 else 'ScatterfishSwarm',) + at + (None,))
            if c2 >= 0:
                places.append(('NodeSeraph',) + half(n, c2) + ([n['k'], c1, c2],))
        elif t == 5:
            places.append(('Queenfish' if n['column'] == 1 else 'Mustardfish',) + at + (None,))
        elif t == 6:
            if c2 >= 0:
                places.append(('NodeGawker',) + half(n, c1) + ([n['k'], c1, c2, c1],))
        elif t == 8:
            if c2 >= 0:
                places.append(('NodeGeorgian',) + half(n, c1) + ([c1, c2, n['k']],))

    school = Generator(1)
    dx, dy = lengthdir(school.random(16), school.random(360))
    fish = {'CuddlefishSwarm': 'Cuddlefish', 'ScatterfishSwarm': 'Gallina', 'SnugglefishSwarm': 'Tangfin'}
    schools = [(fish[p[0]], p[1] + dx, p[2] + dy) for p in places if p[0] in fish]
    return nodes, places, schools


def main():
    nodes, places, schools = layout()
    lines = []
    for n in nodes:
        lines.append('node\t%d\t%d\t%d\t%.6f\t%.6f\t%d\t%d\t%d' % (n['k'], n['band'], n['column'], n['x'], n['y'],
                                                                  n['tier'], n['c1'], n['c2']))
    for name, x, y, route in places:
        lines.append('place\t%s\t%.6f\t%.6f\t%s' % (name, x, y, ','.join(map(str, route)) if route else '-'))
    for name, x, y in schools:
        lines.append('school\t%s\t%.6f\t%.6f' % (name, x, y))
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'sea-layout.tsv')
    with open(out, 'w') as f:
        f.write('# written by sea_layout.py: the seeded layout of NewWorld\n' + '\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
