#!/usr/bin/env python3
"""Writes upgrade_prices.tsv: the price of every rod upgrade on every rod under the hat price scalars 1, 0.75 and
0.5, worked out in doubles in the game's order (factor x rod price x scalar / max(1, rod), up to whole hundreds,
at least 300). Run it again only if a factor or a rod price changes."""
import math

factors = [0.05, 0.15, 0.2, 0.3, 0.07, 0.1, 0.4, 1.2, 0.2, 0.6, 0.8, 0.05, 0.5, 0.4, 0.4, 0.2, 0.8, 0.5, 0.8]
rods = [100, 750, 10000, 35000, 180000, 320000]
with open("upgrade_prices.tsv", "w") as out:
    out.write("# upgrade\trod\tscalar\tprice\n")
    for scalar in (1, 0.75, 0.5):
        for u, f in enumerate(factors):
            for r, p in enumerate(rods):
                c = f * p * scalar / max(1, r)
                out.write(f"{u}\t{r}\t{scalar}\t{max(300, math.ceil(c / 100) * 100)}\n")
