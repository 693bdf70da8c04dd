#!/usr/bin/env python3
"""An independent model of the rollback input record's bit layout, for the tests: reads one record per line on
standard input as blank-separated "width:value" fields and writes the packed record as hex.

Fields take consecutive bits from bit 0 in their order; a field's value goes most significant bit first at increasing
bit positions; bit b of the record is bit (b mod 8), from the least significant, of byte (b div 8); bits after the
last field are 0."""
import sys

for line in sys.stdin:
    fields = [tuple(int(x) for x in f.split(":")) for f in line.split()]
    total = sum(w for w, _ in fields)
    record = bytearray((total + 7) // 8)
    at = 0
    for width, value in fields:
        for i in range(width):
            if (value >> (width - 1 - i)) & 1:
                record[(at + i) // 8] |= 1 << ((at + i) % 8)
        at += width
    print(record.hex())
