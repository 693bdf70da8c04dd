#!/usr/bin/python3
# Reference output of the mixer, computed with numpy in single precision from the mixer's written formulas
# (attenuation, cone, doppler, panning table, resampling fetch with 14-bit fractions, gain ramps, late start,
# loops, queues). Each scenario becomes "<name>.mix": one text line of parameters, then the expected output of every
# block as float32 (16-bit devices: the integer samples stored as float32), then per block the source state and
# play position as two int32.
#
# Regenerate with:  /usr/bin/python3 tests/Audio/data/mixer/make_reference.py tests/Audio/data/mixer
import math
import os
import struct
import sys

import numpy as np

F = np.float32
PI = F(3.14159265358979323846)
HALF_PI = F(PI / F(2))
TWO_PI = F(PI * F(2))
FL, FR, FC, LFE, BL, BR, BC, SL, SR = range(9)
AL_PLAYING, AL_STOPPED = 0x1012, 0x1014

LAYOUTS = {
    1: ([FC], [(FC, 0)]),
    2: ([FL, FR], [(FL, -90), (FR, 90)]),
    4: ([FL, FR, BL, BR], [(BL, -135), (FL, -45), (FR, 45), (BR, 135)]),
    6: ([FL, FR, FC, LFE, BL, BR], [(BL, -110), (FL, -30), (FC, 0), (FR, 30), (BR, 110)]),
    7: ([FL, FR, FC, LFE, BC, SL, SR], [(SL, -90), (FL, -30), (FC, 0), (FR, 30), (SR, 90), (BC, 180)]),
    8: ([FL, FR, FC, LFE, BL, BR, SL, SR],
        [(BL, -150), (SL, -90), (FL, -30), (FC, 0), (FR, 30), (SR, 90), (BR, 150)]),
}


def direction_angle(p):
    if p < 128:
        return np.arctan(F(p) / F(128 - p))
    if p < 256:
        return HALF_PI + np.arctan(F(p - 128) / F(256 - p))
    if p < 384:
        return np.arctan(F(p - 256) / F(384 - p)) - PI
    return np.arctan(F(p - 384) / F(512 - p)) - HALF_PI


def panning(outputs):
    order, speakers = LAYOUTS[outputs]
    ch = [c for c, _ in speakers]
    ang = [F(d) * PI / F(180) for _, d in speakers]
    table = np.zeros((512, 9), dtype=np.float32)
    last = len(speakers) - 1
    for p in range(512):
        if len(speakers) == 1:
            table[p][ch[0]] = F(1)
            continue
        t = direction_angle(p)
        for s in range(last):
            if ang[s] <= t < ang[s + 1]:
                a = HALF_PI * (t - ang[s]) / (ang[s + 1] - ang[s])
                table[p][ch[s]] = np.cos(a)
                table[p][ch[s + 1]] = np.sin(a)
                break
        else:
            if t < ang[0]:
                t = t + TWO_PI
            a = HALF_PI * (t - ang[last]) / (TWO_PI + ang[0] - ang[last])
            table[p][ch[last]] = np.cos(a)
            table[p][ch[0]] = np.sin(a)
    return order, table


def direction_index(re, im):
    t = F(abs(re)) + F(abs(im))
    q = int(F(128) * F(abs(im)) / t + F(0.5)) if t > 0 else 0
    if re < 0:
        q = 256 - q
    if im < 0:
        q = 512 - q
    return q % 512


def coefficient(channels, j, outputs, c):
    if channels != 2:
        return F(1)
    front, back, side = (FL, BL, SL) if j == 0 else (FR, BR, SR)
    h = F(0.707)
    if outputs == 1:
        return h if c == FC else F(0)
    if outputs == 2:
        return F(1) if c == front else F(0)
    if outputs == 4:
        return F(1) if c in (front, back) else F(0)
    if outputs == 6:
        return F(1) if c in (front, back) else (h if c == FC else F(0))
    if outputs == 7:
        return F(1) if c == front else (h if c in (FC, BC) else F(0))
    if outputs == 8:
        if c in (front, back):
            return F(1)
        if c == FC:
            return h
        return F(0.5) if c == side else F(0)
    return F(0)


def v3(v):
    return np.array(v, dtype=np.float32)


def dot(a, b):
    return F(F(a[0] * b[0]) + F(a[1] * b[1])) + F(a[2] * b[2])


def norm(v):
    n = np.sqrt(dot(v, v))
    return v / n if n > 0 else v


def attenuation(model, d, r, m, f):
    c = min(max(d, r), m)
    if model in (0xD002, 0xD004, 0xD006):
        if r > m:
            return F(1)
        d = c
        model -= 1
    if model == 0xD001:
        den = (d - r) * f + r
        return r / den if r > 0 and den > 0 else F(1)
    if model == 0xD003:
        return F(1) - (min(d, m) - r) * f / (m - r) if r != m else F(1)
    if model == 0xD005:
        return np.power(d / r, -f) if d > 0 and r > 0 else F(1)
    if model == 0xD007:
        den = (c - r) * f + r
        if r < m and r > 0 and den > 0:
            return np.power((m - c) / (m - r), c / m) * (r / den)
        return F(1)
    if model == 0xD008:
        if r >= m or r <= 0:
            return F(1)
        return np.power((m - c) / (m - r), c / m) * np.power(c / r, -f)
    return F(1)


def source_params(sc, gain, outputs, order, table):
    D = F(sc['doppler'])
    at, up = norm(v3(sc['at'])), norm(v3(sc['up']))
    right = norm(np.cross(at, up).astype(np.float32))

    def to_listener(v):
        return v3([dot(right, v), dot(up, v), -dot(at, v)])

    if sc['relative']:
        pos, vel, dr, lvel = v3(sc['pos']), v3(sc['vel']), v3(sc['dir']), v3([0, 0, 0])
    else:
        pos = to_listener(v3(sc['pos']) - v3(sc['lpos']))
        vel, dr, lvel = to_listener(v3(sc['vel'])), to_listener(v3(sc['dir'])), to_listener(v3(sc['lvel']))
    d = np.sqrt(dot(pos, pos))
    toL = norm(-pos)
    dr = norm(dr)
    A = attenuation(sc['model'], d, F(sc['ref']), F(sc['max']), F(sc['rolloff']))
    with np.errstate(invalid='ignore'):
        angle = np.arccos(dot(toL, dr)) * F(180) / F(3.1415927)
    I, O, Go = F(sc['cone'][0]), F(sc['cone'][1]), F(sc['cone'][2])
    cone = F(1)
    if I <= angle <= O:
        cone = (angle - I) / (O - I) * (Go - F(1)) + F(1)
    elif angle > O:
        cone = Go
    L = max(min(cone * A * F(gain), F(1)), F(0)) * F(1)
    ratio = F(1)
    if D != 0:
        S = F(343.3) * F(1)
        V = S / D

        def lim(v):
            return V - F(1) if v >= V else (F(1) - V if v <= -V else v)
        vs, vl = lim(dot(toL, vel)), lim(dot(toL, lvel))
        ratio = (S - vl * D) / (S - vs * D)
    n = max(d, F(sc['ref']))
    x, z = pos[0], pos[2]
    if n > 0:
        x, z = x / n, z / n
    p = direction_index(-z, x)
    w = np.sqrt(x * x + z * z)
    ambient = F(1) / np.sqrt(F(outputs))
    gains = np.zeros(9, dtype=np.float32)
    for i in range(outputs):
        c = order[i]
        gains[i] = L if c == LFE else (w * table[p][c] + ambient * (F(1) - w)) * L
    return gains, ratio


def samples(sc, index):
    """Sample data of buffer `index`, as the test makes it: a 31-bit LCG per buffer."""
    x = (sc['seed'] + 7919 * index) & 0x7FFFFFFF
    out = []
    for _ in range(sc['frames'] * sc['channels']):
        x = (x * 1103515245 + 12345) & 0x7FFFFFFF
        r = x >> 16
        if sc['bytes'] == 1:
            out.append(F(int(r & 255) - 128) / F(128))
        elif sc['bytes'] == 2:
            out.append(F(int(r % 40001) - 20000) / F(32768))
        else:
            out.append(F(int(r % 2001) - 1000) / F(1000))
    return np.array(out, dtype=np.float32).reshape(sc['frames'], sc['channels'])


def step_of(doppler, pitch, freq, devfreq):
    s = F(doppler) * F(pitch) * F(freq) / F(devfreq) * F(16384)
    return int(s) if s > 0 else 0


def simulate(sc):
    outputs = sc['dev_channels']
    order, table = panning(outputs)
    nbuf = max(1, sc['queue'])
    bufs = [samples(sc, i) for i in range(nbuf)]
    C = sc['channels']
    state = {'state': AL_PLAYING, 'pos': 0, 'frac': 0, 'qi': 0 if sc['queue'] else -1, 'cur': 0,
             'first': True, 'stored': np.zeros(9, dtype=np.float32), 'doppler': F(0), 'late': 0}
    last_mix = 1000000
    play_time = last_mix + sc['late_us']
    N = sc['block']
    results, states = [], []
    for b in range(sc['blocks']):
        gain = sc['gains'][min(b, len(sc['gains']) - 1)]
        mix = np.zeros((N, outputs), dtype=np.float32)
        if state['state'] == AL_PLAYING:
            first = 0
            state['late'] = 0
            if state['pos'] == 0 and last_mix != 0:
                h = (play_time - last_mix) * sc['freq'] // 1000000
                if 1 <= h < N:
                    first = h
                    state['late'] = N - h
            count = N - first
            ramp = count
            if state['first']:
                g, r = source_params(sc, gain, outputs, order, table)
                state['stored'], state['doppler'] = g, r
                state['first'] = False
                ramp = 0
            g, ratio = source_params(sc, gain, outputs, order, table)
            # Fetch.
            step = step_of(ratio, sc['pitch'], sc['freq'], sc['dev_freq'])
            cur, qi, pos, frac = state['cur'], state['qi'], state['pos'], state['frac']
            fetched = []
            for n in range(count):
                buf = bufs[cur]
                f = F(frac) / F(16384)
                s0 = buf[pos]
                if pos + 1 < len(buf):
                    s1 = buf[pos + 1]
                elif sc['looping']:
                    s1 = buf[0]
                elif qi >= 0 and qi + 1 < nbuf:
                    s1 = bufs[qi + 1][0]
                else:
                    s1 = s0
                fetched.append(s0 * (F(1) - f) + s1 * f)
                frac += step
                pos += frac >> 14
                frac &= 0x3FFF
                stop = False
                while pos >= len(bufs[cur]):
                    over = pos - len(bufs[cur])
                    if sc['looping']:
                        pos = over
                    elif qi >= 0 and qi + 1 < nbuf:
                        qi += 1
                        cur = qi
                        pos = over
                    else:
                        stop = True
                        break
                if stop:
                    break
            produced = len(fetched)
            fetched = np.array(fetched, dtype=np.float32).reshape(produced, C) if produced else np.zeros((0, C), np.float32)
            for j in range(C):
                for k in range(outputs):
                    coef = coefficient(C, j, outputs, order[k])
                    level = coef * state['stored'][k]
                    target = coef * g[k]
                    stp = (target - level) / F(ramp) if ramp >= 1 else F(0)
                    n = 0
                    if abs(stp) > F(1.1920929e-7):
                        while n < min(produced, ramp):
                            mix[first + n][k] += level * fetched[n][j]
                            level = level + stp
                            n += 1
                    if abs(level) > F(0.001):
                        while n < produced:
                            mix[first + n][k] += level * fetched[n][j]
                            n += 1
            state['stored'], state['doppler'] = g, ratio
            # Advance.
            frames = state['late'] if state['late'] > 0 else N
            step = step_of(state['doppler'], sc['pitch'], sc['freq'], sc['dev_freq'])
            frac = state['frac'] + frames * step
            pos = state['pos'] + (frac >> 14)
            state['frac'] = frac & 0x3FFF
            while pos >= len(bufs[state['cur']]):
                pos -= len(bufs[state['cur']])
                if sc['looping']:
                    continue
                if state['qi'] >= 0 and state['qi'] + 1 < nbuf:
                    state['qi'] += 1
                    state['cur'] = state['qi']
                    continue
                state['state'] = AL_STOPPED
                state['frac'] = 0
                pos = 0
                break
            state['pos'] = pos
        last_mix = 2000000 + b  # any non-zero time: only the first block can start late
        if sc['dev_bytes'] == 2:
            out = np.clip(mix * F(32768), F(-32768), F(32767)).astype(np.int16).astype(np.float32)
        else:
            out = mix
        results.append(out.reshape(-1))
        states.append((state['state'], state['pos']))
    return results, states


BASE = dict(channels=1, bytes=2, freq=48000, frames=700, seed=12345, queue=0, looping=0, pitch=1.0,
            gains=[1.0], pos=[0, 0, 0], vel=[0, 0, 0], dir=[0, 0, 0], relative=1, model=0xD002, ref=1.0,
            max=3.4028234663852886e38, rolloff=1.0, cone=[360, 360, 0], at=[0, 0, -1], up=[0, 1, 0],
            lpos=[0, 0, 0], lvel=[0, 0, 0], doppler=1.0, dev_channels=2, dev_bytes=4, dev_freq=48000, block=256,
            blocks=3, late_us=0)


def scenario(**kw):
    s = dict(BASE)
    s.update(kw)
    return s


SCENARIOS = {
    'mono_u8': scenario(bytes=1),
    'mono_s16': scenario(),
    'mono_f32': scenario(bytes=4),
    'stereo_u8': scenario(channels=2, bytes=1),
    'stereo_s16': scenario(channels=2),
    'stereo_f32': scenario(channels=2, bytes=4),
    'pitch_1_3': scenario(pitch=1.3),
    'resample_44100': scenario(freq=44100, frames=2000, blocks=4),
    'device_s16': scenario(dev_bytes=2, gains=[3.0]),
    'looping': scenario(frames=300, looping=1, blocks=4),
    'queue_of_three': scenario(queue=3, frames=200, blocks=4),
    'ramp_down_up': scenario(gains=[1.0, 0.25, 0.8], frames=2000),
    'late_start_5ms': scenario(late_us=5000, frames=2000),
    'right_of_listener': scenario(relative=0, pos=[10, 0, 0], model=0),
    'front_lookat_plus_z': scenario(relative=0, pos=[10, 0, 5], at=[0, 0, 1], up=[0, -1, 0], model=0),
    'inverse': scenario(relative=0, pos=[3, 0, -4], model=0xD001, ref=2.0, rolloff=1.5),
    'inverse_clamped': scenario(relative=0, pos=[3, 0, -4], model=0xD002, ref=1.0, max=4.0),
    'linear': scenario(relative=0, pos=[-3, 0, -4], model=0xD003, ref=1.0, max=20.0, rolloff=2.0),
    'linear_clamped': scenario(relative=0, pos=[-3, 0, -4], model=0xD004, ref=6.0, max=20.0),
    'exponent': scenario(relative=0, pos=[0, 2, -6], model=0xD005, ref=2.0, rolloff=0.7),
    'exponent_clamped': scenario(relative=0, pos=[0, 2, -6], model=0xD006, ref=2.0, max=4.0, rolloff=0.7),
    'inverse_scaled': scenario(relative=0, pos=[4, 0, 3], model=0xD007, ref=1.0, max=10.0),
    'exponent_scaled': scenario(relative=0, pos=[4, 0, 3], model=0xD008, ref=1.0, max=10.0, rolloff=0.5),
    'cone': scenario(relative=0, pos=[0, 0, -5], dir=[1, 0, 1], cone=[30, 120, 0.2], model=0),
    'doppler': scenario(relative=0, pos=[0, 0, -20], vel=[0, 0, 40], model=0, frames=2000),
    'surround_51_stereo_source': scenario(channels=2, dev_channels=6, relative=0, pos=[2, 0, -2], model=0),
    'surround_71_mono': scenario(dev_channels=8, relative=0, pos=[-2, 0, 1], model=0),
    'mono_device_stereo_source': scenario(channels=2, dev_channels=1),
}


def main(folder):
    for name, sc in SCENARIOS.items():
        results, states = simulate(sc)
        keys = ['channels', 'bytes', 'freq', 'frames', 'seed', 'queue', 'looping', 'pitch', 'relative', 'model',
                'ref', 'max', 'rolloff', 'doppler', 'dev_channels', 'dev_bytes', 'dev_freq', 'block', 'blocks',
                'late_us']
        text = ' '.join('%s=%r' % (k, sc[k]) for k in keys)
        for k in ['gains', 'pos', 'vel', 'dir', 'cone', 'at', 'up', 'lpos', 'lvel']:
            text += ' %s=%s' % (k, ','.join(repr(float(v)) for v in sc[k]))
        with open(os.path.join(folder, name + '.mix'), 'wb') as f:
            f.write((text + '\n').encode())
            for r in results:
                f.write(np.asarray(r, dtype='<f4').tobytes())
            for st, pos in states:
                f.write(struct.pack('<ii', st, pos))


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__)))
