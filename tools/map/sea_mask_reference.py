#!/usr/bin/env python3
"""Writes the 1-degree reference sea mask from two grdlandmask grids (gmt grd2xyz output).

Usage: sea_mask_reference.py ALL.xyz BIG.xyz OUTPUT

ALL.xyz gives every node its GSHHG level (0 ocean, 1 land, 2 lake, 3 island in a lake, 4 pond);
BIG.xyz is the same with only polygons of 300,000 km^2 or more, where the Caspian Sea is the one
lake left. A node is sea when it is ocean, or lake in both grids (the Caspian, which the map's
sea fills paint as a sea). All other lakes are land, as they are on the filled map.

OUTPUT: comment lines starting with '#', then 181 lines, row r = latitude r - 90 (south first),
each 361 characters, column c = longitude c degrees WEST (0 and 360 are both Greenwich):
'1' sea, '0' land -- the same rows, columns and sense as the bits of SEA-MAP.DAT.
"""

import os
import sys


def read_levels(path):
    levels = {}
    with open(path, encoding="ascii") as f:
        for line in f:
            lon, lat, z = line.split()
            levels[(round(float(lon)), round(float(lat)))] = round(float(z))
    return levels


def main():
    if len(sys.argv) != 4:
        sys.stderr.write("usage: sea_mask_reference.py ALL.xyz BIG.xyz OUTPUT\n")
        return 2
    every, big = read_levels(sys.argv[1]), read_levels(sys.argv[2])
    lines = [
        "# Reference sea mask, 1 degree, from GSHHG 2.3.7 at low resolution with GMT grdlandmask;",
        "# made by tools/map/make_world_all.sh. Row r = latitude r - 90 (south first), column",
        "# c = longitude c west (0..360); 1 = sea (ocean and the Caspian Sea), 0 = land and lakes.",
    ]
    for r in range(181):
        lat = r - 90
        row = []
        for c in range(361):
            lon = -c if c <= 180 else 360 - c
            level = every[(lon, lat)]
            sea = level == 0 or (level == 2 and big[(lon, lat)] == 2)
            row.append("1" if sea else "0")
        lines.append("".join(row))
    out = sys.argv[3]
    with open(out + ".tmp", "w", encoding="ascii") as f:
        f.write("\n".join(lines) + "\n")
    os.replace(out + ".tmp", out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
