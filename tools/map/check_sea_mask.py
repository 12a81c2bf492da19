#!/usr/bin/env python3
"""Compares a SEA-MAP.DAT with the independent 1-degree reference mask sea_mask_1deg.txt (made
from the same GSHHG data with GMT's grdlandmask by make_world_all.sh).

Usage: check_sea_mask.py [SEA-MAP.DAT] [--min PERCENT]

Prints the share of the 181 x 361 cells on which the two agree, the cells where they differ, and
whether every sea-fill seed reads as sea through the program's own lookup rule. Exits 1 when the
file is damaged, the agreement is below --min (95 unless told) or a seed reads as land.
"""

import argparse
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

ROWS, COLS, WORDS = 181, 361, 26
DATA_BYTES = ROWS * WORDS * 2   # 9412

# The sea-fill seeds, kept in one place with the data tool that keeps them clear.
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from world_all import SEA_SEEDS  # noqa: E402


def read_sea_map(path):
    """The mask words, or an error text."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError as e:
        return None, f"cannot read {path}: {e.strerror}"
    if len(data) < 7 or data[0] != 0xFD:
        return None, f"{path}: no 0xFD marker, not a SEA-MAP.DAT"
    length = struct.unpack_from("<H", data, 5)[0]
    if length != DATA_BYTES or len(data) < 7 + length:
        return None, f"{path}: data length {length}, file {len(data)} bytes; expected {DATA_BYTES} + 7"
    return list(struct.unpack_from(f"<{ROWS * WORDS}H", data, 7)), None


def read_reference(path):
    rows = [line.strip() for line in open(path, encoding="ascii") if not line.startswith("#")]
    if len(rows) != ROWS or any(len(r) != COLS or set(r) - {"0", "1"} for r in rows):
        raise SystemExit(f"{path}: not a {ROWS} x {COLS} mask of 0 and 1")
    return rows


def bit(words, r, c):
    return bool(words[r * WORDS + c // 15] & (1 << (c % 15)))


def half_even(x):
    return round(x)   # Python rounds halves to the even integer, as the lookup does


def lookup(words, lon_w, lat):
    """The program's lookup rule: nearest column and row, one wrap of the longitude."""
    c = half_even(lon_w)
    if c < 0:
        c += 360
    elif c > 360:
        c -= 360
    r = min(max(half_even(lat + 90), 0), 180)
    return bit(words, r, c)


def describe(lat, lon_w):
    lon_e = -lon_w if lon_w <= 180 else 360 - lon_w
    return f"({lon_e:+d} E, {lat:+d} N)"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("sea_map", nargs="?", default=os.path.join(ROOT, "data", "SEA-MAP.DAT"))
    ap.add_argument("--reference", default=os.path.join(HERE, "sea_mask_1deg.txt"))
    ap.add_argument("--min", type=float, default=95.0)
    ap.add_argument("--list", action="store_true", help="list every cell that differs")
    args = ap.parse_args()

    words, error = read_sea_map(args.sea_map)
    if error:
        print(error)
        return 1
    reference = read_reference(args.reference)

    stray = [w for i, w in enumerate(words) if w & 0x8000 or (i % WORDS == 25 and w)]
    agree = 0
    sea_on_land, land_on_sea = [], []
    for r in range(ROWS):
        for c in range(COLS):
            mine, ref = bit(words, r, c), reference[r][c] == "1"
            if mine == ref:
                agree += 1
            elif mine:
                sea_on_land.append((r - 90, c))
            else:
                land_on_sea.append((r - 90, c))
    pct = 100.0 * agree / (ROWS * COLS)
    print(f"{args.sea_map}: agrees with the reference on {agree} of {ROWS * COLS} cells: {pct:.2f} %")
    print(f"  sea where the reference has land: {len(sea_on_land)} cells")
    print(f"  land where the reference has sea: {len(land_on_sea)} cells "
          f"(coastline pixels and seas no fill reached)")
    if args.list:
        for name, cells in (("sea on land", sea_on_land), ("land on sea", land_on_sea)):
            for lat, c in cells:
                print(f"    {name} {describe(lat, c)}")
    bad_seeds = []
    for k, (lon, lat) in enumerate(SEA_SEEDS, 1):
        if not lookup(words, (-lon) % 360, lat):
            bad_seeds.append(f"seed {k} ({lon} E, {lat} N)")
    if bad_seeds:
        print("  seeds that read as land: " + ", ".join(bad_seeds))
    else:
        print(f"  all {len(SEA_SEEDS)} sea-fill seeds read as sea")
    if stray:
        print(f"  {len(stray)} words have bit 15 or word 25 set")
    ok = pct >= args.min and not bad_seeds and not stray
    print("PASS" if ok else f"FAIL (needs at least {args.min:.0f} %, every seed sea)")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
