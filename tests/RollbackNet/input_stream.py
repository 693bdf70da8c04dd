#!/usr/bin/env python3
"""An independent coder of the endpoint input stream, for the tests: reads a JSON request on standard input and
writes the answer as JSON.

Coding: frames in order; for each input bit i (0 .. size*8-1, bit i being bit i%8 of byte i//8) that differs from the
previous frame, the bits 1, new value, then i in 8 bits least significant first; then a 0 to close the frame. Stream
bit p is bit p%8 of byte p//8.

Request: {"encode": [{"size": n, "first": [bytes], "frames": [[bytes], ...]}],
          "decode": [{"size": n, "first": [bytes], "bits": count, "stream": "hex"}]}
Answer, one line per case, encodings first: "E <bits> <hex stream>", then "D <hex of each frame ...>" or "D none"
for a stream that breaks the coding."""
import json
import sys


def bits_of(data, size):
    return [(data[i // 8] >> (i % 8)) & 1 for i in range(size * 8)]


def encode(size, first, frames):
    out = []
    prev = bits_of(first, size)
    for frame in frames:
        cur = bits_of(frame, size)
        for i in range(size * 8):
            if cur[i] != prev[i]:
                out.append(1)
                out.append(cur[i])
                out.extend((i >> b) & 1 for b in range(8))
        out.append(0)
        prev = cur
    packed = bytearray((len(out) + 7) // 8)
    for p, bit in enumerate(out):
        packed[p // 8] |= bit << (p % 8)
    return len(out), packed.hex()


def decode(size, first, count, stream):
    raw = bytes.fromhex(stream)
    bits = [(raw[p // 8] >> (p % 8)) & 1 for p in range(count)]
    cur = bits_of(first, size)
    frames, p = [], 0
    while p < count:
        while True:
            if p >= count:
                return None
            flag = bits[p]
            p += 1
            if flag == 0:
                break
            if p + 9 > count:
                return None
            value = bits[p]
            index = sum(bits[p + 1 + b] << b for b in range(8))
            p += 9
            if index >= size * 8:
                return None
            cur[index] = value
        frames.append([sum(cur[k * 8 + b] << b for b in range(8)) for k in range(size)])
    return frames


def main():
    request = json.load(sys.stdin)
    for case in request.get("encode", []):
        count, hexed = encode(case["size"], case["first"], case["frames"])
        print("E %d %s" % (count, hexed or "-"))
    for case in request.get("decode", []):
        frames = decode(case["size"], case["first"], case["bits"], case["stream"])
        if frames is None:
            print("D none")
        else:
            print("D " + " ".join(bytes(f).hex() for f in frames))


if __name__ == "__main__":
    main()
