#!/usr/bin/python3
"""Composes nineslice.png, the picture SpriteGoldenTest's nine-slice draws must give, from the panel frame's
sub-images with numpy: each of the nine areas is placed by the area rules (corners at their size; edges and centre
stretched by nearest sampling, repeated, mirrored on odd columns and rows, one copy at the area's corner, or hidden),
independently of the engine's code. Run: /usr/bin/python3 nineslice.py (writes nineslice.png beside it)."""
import os
import struct
import zlib

import numpy as np

SIZE = 64
BORDER = 4

# The panel: 12 x 12, nine 4 x 4 areas; area r = row * 3 + column, pixel (lx, ly) of red 40 + 24 r, green 30 + 50 lx,
# blue 30 + 50 ly.
frame = np.zeros((12, 12, 3), dtype=np.uint8)
for y in range(12):
    for x in range(12):
        r = y // 4 * 3 + x // 4
        frame[y, x] = (40 + 24 * r, 30 + 50 * (x % 4), 30 + 50 * (y % 4))


def area_pixels(mode, source, width, height):
    """The area's target pixels (None where nothing is drawn) from its source sub-image."""
    sh, sw = source.shape[:2]
    out = np.zeros((height, width, 3), dtype=np.uint8)
    drawn = np.zeros((height, width), dtype=bool)
    if mode == 4:
        return out, drawn
    for py in range(height):
        for px in range(width):
            if mode == 0:
                sx = int((px + 0.5) * sw / width)
                sy = int((py + 0.5) * sh / height)
            else:
                column, sx = divmod(px, sw)
                row, sy = divmod(py, sh)
                if mode == 3 and (column or row):
                    continue
                if mode == 2 and column % 2:
                    sx = sw - 1 - sx
                if mode == 2 and row % 2:
                    sy = sh - 1 - sy
            out[py, px] = source[sy, sx]
            drawn[py, px] = True
    return out, drawn


def nine_slice(picture, modes, x, y, width, height):
    """Draws the panel with the four tile modes (left, top, right, bottom, centre) to the target rectangle."""
    edges = [0, BORDER, width - BORDER, width]
    rows = [0, BORDER, height - BORDER, height]
    source = [0, BORDER, 12 - BORDER, 12]
    for r in range(3):
        for c in range(3):
            mode = 0
            if (c, r) == (0, 1):
                mode = modes[0]
            elif (c, r) == (1, 0):
                mode = modes[1]
            elif (c, r) == (2, 1):
                mode = modes[2]
            elif (c, r) == (1, 2):
                mode = modes[3]
            elif (c, r) == (1, 1):
                mode = modes[4]
            sub = frame[source[r]:source[r + 1], source[c]:source[c + 1]]
            pixels, drawn = area_pixels(mode, sub, edges[c + 1] - edges[c], rows[r + 1] - rows[r])
            target = picture[y + rows[r]:y + rows[r + 1], x + edges[c]:x + edges[c + 1]]
            target[drawn] = pixels[drawn]


def png(picture):
    raw = b"".join(b"\0" + picture[row].tobytes() for row in range(picture.shape[0]))
    chunk = lambda tag, data: struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data))
    header = struct.pack(">IIBBBBB", picture.shape[1], picture.shape[0], 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


picture = np.zeros((SIZE, SIZE, 3), dtype=np.uint8)
nine_slice(picture, (0, 0, 0, 0, 0), 2, 2, 24, 20)
nine_slice(picture, (1, 1, 1, 1, 1), 34, 2, 26, 18)
nine_slice(picture, (2, 2, 2, 2, 2), 2, 34, 26, 18)
nine_slice(picture, (3, 4, 3, 4, 3), 34, 34, 24, 24)
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "nineslice.png"), "wb") as f:
    f.write(png(picture))
