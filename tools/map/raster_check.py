#!/usr/bin/env python3
"""Checks WORLD.ALL against the sea fills before the program exists to do so: draws the map the
way the map build does (feature starts, latitude and longitude jumps, edge crossings to +-181,
the polyline jump guard) on a pixel raster of the VGA or EGA viewport, runs the 43 sea fills
(4-connected, stopping at the coastline colour) and compares the blue pixels with the reference
mask sea_mask_1deg.txt.

Usage: raster_check.py [--mode vga|ega] [--home LON_EAST ...] [--sea-map OUT] WORLD.ALL

For each home longitude it prints the seeds that land on a coastline pixel or on land, and the
agreement of the filled map with the reference at the 181 x 361 one-degree points (the points
the sea mask reads). With --sea-map and home 180 west in VGA it writes a SEA-MAP.DAT from the
simulated map, to try check_sea_mask.py on before the program's own file exists.
The raster follows the program's graphics layer (nearest pixel with halves up, Bresenham lines,
4-connected fills) but computes in double precision, so a few pixels on exact pixel boundaries
may differ from the program's own.
"""

import argparse
import math
import os
import struct
import sys
from collections import deque

HERE = os.path.dirname(os.path.abspath(__file__))

# The sea-fill seeds, kept in one place with the data tool that keeps them clear.
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from world_all import SEA_SEEDS, line_pixels  # noqa: E402

# Viewport columns and rows (from the top) of the two colour modes.
MODES = {"vga": (200, 600, 79, 459), "ega": (200, 600, 49, 329)}
COLOUR_TABLE = [0, 14, 7, 0, 7, 14, 10, 11]
COAST = 14
SEA = 1


def lon_difference(a, b):
    d = a - b
    if d > 180:
        d -= 360
    if d < -180:
        d += 360
    return d


class Raster:
    def __init__(self, mode):
        self.left, self.right, self.top, self.bottom = MODES[mode]
        self.w = self.right - self.left + 1
        self.h = self.bottom - self.top + 1
        self.px = bytearray(self.w * self.h)

    def to_pixel(self, x, y):
        # Nearest pixel, halves up, as the graphics layer rounds.
        col = math.floor((x + 180.0) * (self.w - 1) / 360.0 + 0.5)
        row = math.floor((90.0 - y) * (self.h - 1) / 180.0 + 0.5)
        return col, row

    def get(self, x, y):
        col, row = self.to_pixel(x, y)
        if 0 <= col < self.w and 0 <= row < self.h:
            return self.px[row * self.w + col]
        return -1

    def line(self, x1, y1, x2, y2, colour):
        w, h, px = self.w, self.h, self.px
        for c, r in line_pixels(self.to_pixel(x1, y1), self.to_pixel(x2, y2)):
            if 0 <= c < w and 0 <= r < h:
                px[r * w + c] = colour

    def fill(self, x, y, colour, border):
        col, row = self.to_pixel(x, y)
        w, h, px = self.w, self.h, self.px
        if not (0 <= col < w and 0 <= row < h):
            return 0
        start = px[row * w + col]
        if start == border or start == colour:
            return 0
        n = 0
        todo = deque([(col, row)])
        px[row * w + col] = colour
        while todo:
            c, r = todo.popleft()
            n += 1
            for cc, rr in ((c + 1, r), (c - 1, r), (c, r + 1), (c, r - 1)):
                if 0 <= cc < w and 0 <= rr < h:
                    v = px[rr * w + cc]
                    if v != border and v != colour:
                        px[rr * w + cc] = colour
                        todo.append((cc, rr))
        return n


def polyline(raster, colour, xs, ys):
    for i in range(1, len(xs)):
        if abs(xs[i] - xs[i - 1]) <= 108.0 and abs(ys[i] - ys[i - 1]) <= 54.0:
            raster.line(xs[i - 1], ys[i - 1], xs[i], ys[i], colour)


def draw_world(raster, records, home_lon):
    """The map build's stroke rules, record by record."""
    xs, ys = [], []
    colour = COLOUR_TABLE[1]
    strokes = 0

    def flush():
        nonlocal strokes
        polyline(raster, colour, xs, ys)
        strokes += 1

    for r, (code, lat, lon) in enumerate(records):
        phi = lat / 60.0
        x = lon_difference(lon / 60.0, home_lon)
        last_x = xs[-1] if xs else 0.0
        last_y = ys[-1] if ys else 0.0
        if code >= 1000:
            if r > 0:
                flush()
            xs, ys = [], []
            colour = COLOUR_TABLE[min(code // 1000, 7)]
        elif abs(phi - last_y) > 20:
            flush()
            xs, ys = [], []
        elif abs(x - last_x) > 20 and abs(last_x) < 170:
            flush()
            xs, ys = [], []
        elif abs(x - last_x) > 20:
            s = 1.0 if last_x > 0 else -1.0
            xs.append(s * 181.0)
            ys.append(phi)
            flush()
            xs, ys = [-s * 181.0], [phi]
        xs.append(x)
        ys.append(phi)
        if len(xs) > 1000:
            raise SystemExit(f"record {r + 1}: stroke of more than 1000 points")
    if xs:
        flush()
    return strokes


def read_world(path):
    data = open(path, "rb").read()
    n = len(data) // 6
    return [struct.unpack_from("<hhh", data, 6 * i) for i in range(n)]


def read_reference():
    rows = []
    with open(os.path.join(HERE, "sea_mask_1deg.txt"), encoding="ascii") as f:
        for line in f:
            if line.startswith("#"):
                continue
            rows.append(line.strip())
    return rows   # rows[r][c]: latitude r - 90, longitude c west; '1' sea, '0' land


def map_lon(lon, home_lon, width):
    d = lon_difference(lon, home_lon)
    return min(max(d, -180 + width / 360), 180 - width / 360)


def run(records, mode, home_lon, sea_map, reference, png=None):
    raster = Raster(mode)
    strokes = draw_world(raster, records, home_lon)
    problems = []
    on_coast = []
    for k, (lon, lat) in enumerate(SEA_SEEDS, 1):
        x = map_lon(lon, home_lon, 400)
        before = raster.get(x, lat)
        if before == COAST:
            on_coast.append((k, lon, lat, x))
            continue
        lon_w = round(-lon) % 360
        if reference[round(lat) + 90][lon_w] != "1":
            problems.append(f"seed {k} ({lon}, {lat}) is on land in the reference")
        n = raster.fill(x, lat, SEA, COAST)
        if n == 0 and before != SEA:
            problems.append(f"seed {k} ({lon}, {lat}) filled nothing")
    # A seed on a coastline pixel fills nothing; that does harm only when the sea next to it is
    # not reached by another seed.
    for k, lon, lat, x in on_coast:
        col, row = raster.to_pixel(x, lat)
        unfilled = 0
        for dc in (-1, 0, 1):
            for dr in (-1, 0, 1):
                c, r = col + dc, row + dr
                if 0 <= c < raster.w and 0 <= r < raster.h:
                    v = raster.px[r * raster.w + c]
                    unfilled += v not in (COAST, SEA)
        note = (f"{unfilled} of the pixels around it are not filled" if unfilled
                else "the sea around it is filled from another seed")
        problems.append(f"seed {k} ({lon}, {lat}) is on a coastline pixel; {note}")
    # Agreement at the one-degree points, in geographic terms.
    agree = total = 0
    wrong_sea = wrong_land = 0
    for r in range(181):
        lat = r - 90
        for c in range(361):
            x = lon_difference(-c, home_lon) if c != 360 else lon_difference(0, home_lon)
            if mode == "vga" and abs(home_lon + 180) < 1e-6:
                x = 180 - c   # exactly what the sea-mask build reads
            blue = raster.get(x, lat) == SEA
            ref = reference[r][c] == "1"
            total += 1
            if blue == ref:
                agree += 1
            elif blue:
                wrong_sea += 1
            else:
                wrong_land += 1
    if sea_map and mode == "vga" and abs(home_lon + 180) < 1e-6:
        write_sea_map(raster, sea_map)   # only this configuration makes a sea mask
    if png:
        write_png(raster, png)
    return strokes, problems, 100.0 * agree / total, wrong_sea, wrong_land


PALETTE = [(0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170),
           (170, 85, 0), (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85),
           (85, 255, 255), (255, 85, 85), (255, 85, 255), (255, 255, 85), (255, 255, 255)]


def write_png(raster, path):
    """The simulated viewport as a PNG, two screen pixels per raster pixel, for looking at."""
    import zlib
    w, h = raster.w * 2, raster.h * 2
    rows = bytearray()
    for r in range(h):
        rows.append(0)
        for c in range(w):
            rows += bytes(PALETTE[raster.px[(r // 2) * raster.w + c // 2]])

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
           + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(png)


def write_sea_map(raster, path):
    words = [0] * (181 * 26)
    for r in range(181):
        lat = r - 90
        for x in range(180, -181, -1):
            c = 180 - x
            if raster.get(x, lat) == SEA:
                words[r * 26 + c // 15] |= 1 << (c % 15)
    data = struct.pack("<BHHH", 0xFD, 0, 0, 9412) + struct.pack("<4706H", *words)
    with open(path + ".tmp", "wb") as f:
        f.write(data)
    os.replace(path + ".tmp", path)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("world")
    ap.add_argument("--mode", default="vga", choices=sorted(MODES))
    ap.add_argument("--home", type=float, nargs="*", default=[-180.0])
    ap.add_argument("--sea-map")
    ap.add_argument("--png", help="write the last simulated map to this PNG file")
    args = ap.parse_args()
    records = read_world(args.world)
    reference = read_reference()
    bad = False
    for home in args.home:
        strokes, problems, pct, ws, wl = run(records, args.mode, home, args.sea_map, reference, args.png)
        print(f"{args.mode} home {home:+.0f}: {strokes} strokes, agreement {pct:.2f} % "
              f"(blue on reference land {ws}, not blue on reference sea {wl})")
        for p in problems:
            print("  " + p)
        bad = bad or bool(problems)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
