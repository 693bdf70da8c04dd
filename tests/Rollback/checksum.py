#!/usr/bin/env python3
"""An independent version of the saved-state checksum, for the tests: reads one buffer per line as hex on standard
input and writes its checksum as 8 hex digits per line.

Fletcher-32 over signed 16-bit little-endian words with 32-bit wrap-around sums a and b starting at 0xffff; after
every block of at most 360 words each sum is folded to (low 16 bits) + (sum >> 16, arithmetic); an odd last byte is
added unsigned; the result is ((b & 0xffff0000) + (b << 16)) | ((a >> 16) + (a & 0xffff))."""
import sys

M = 0xFFFFFFFF


def s32(v):
    v &= M
    return v - (1 << 32) if v & 0x80000000 else v


def fold(v):
    return ((v & 0xFFFF) + (s32(v) >> 16)) & M


def checksum(data):
    a = b = 0xFFFF
    words = [int.from_bytes(data[i:i + 2], "little", signed=True) for i in range(0, len(data) - 1, 2)]
    for start in range(0, len(words), 360):
        for w in words[start:start + 360]:
            a = (a + w) & M
            b = (b + a) & M
        a, b = fold(a), fold(b)
    if len(data) % 2:
        a = (a + data[-1]) & M
        b = (b + a) & M
    return (((b & 0xFFFF0000) + (b << 16)) | ((s32(a) >> 16) + (a & 0xFFFF))) & M


for line in sys.stdin:
    line = line.strip()
    print("%08x" % checksum(bytes.fromhex(line)))
