#!/usr/bin/env python3
"""Turns the GMT dumps of GSHHG (shorelines, borders, rivers) into WORLD.ALL.

Usage: world_all.py DUMP_DIR OUTPUT

DUMP_DIR holds shore.txt (gmt coast -W -M), borders.txt (-N1 -M), states.txt (-N2 -M) and
rivers.txt (-I1 -M). GMT hands out its data cut into pieces at the edges of its internal bins;
the pieces are joined again where their ends meet, so that each coastline is one continuous
stroke and the map build has no breaks (and no progress line) at every bin edge.

WORLD.ALL: 6-byte records of three little-endian int16: code, latitude and longitude in minutes
of arc (north and east positive). code = class * 1000 starts a feature, 0 continues it.
Only the standard library is used, and every step is in file order, so a rerun gives the same
bytes.
"""

import math
import os
import struct
import sys

# Feature classes of the map build.
COASTLINE = 1
COUNTRY = 2
STATE = 4
ISLAND = 5
LAKE = 6
RIVER = 7

# Polygons of at least this area (km^2) are continents and large islands (class 1); smaller
# ones are the small islands (class 5). Both are drawn in the coastline colour, so the limit only
# sorts them; 5000 km^2 is about one VGA map pixel at mid latitudes.
LARGE_ISLAND_KM2 = 5000.0

# The map build keeps at most 1000 points per stroke.
MAX_POINTS = 1000

# The map build treats a step of more than 20 degrees as a break or an edge crossing; a real
# coastline step must stay well below that, so longer steps are cut into pieces of this size.
MAX_STEP_DEG = 5.0

EARTH_RADIUS_KM = 6371.0

# Islands under 20 km^2 (about the size of the low resolution's own 5 km tolerance) and lakes
# under 100 km^2 are left out: on the 400-column map each is a one-pixel dot, the islands cost
# sea-mask agreement (their dot covers a one-degree point of open sea) and the lakes clutter the
# land; together they are a third of the records.
MIN_ISLAND_KM2 = 20.0
MIN_LAKE_KM2 = 100.0


def read_dump(path):
    """Segments of a GMT multisegment dump: list of (header, [(lon, lat), ...])."""
    segments = []
    header = None
    points = []
    with open(path, encoding="ascii") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            if line.startswith(">"):
                if points:
                    segments.append((header, points))
                header = line
                points = []
                continue
            fields = line.split()
            points.append((float(fields[0]), float(fields[1])))
    if points:
        segments.append((header, points))
    return segments


def shore_level(header):
    # "> Shore Bin # 12, Level 2"
    return int(header.rsplit("Level", 1)[1].strip())


def node_key(point):
    """End-point identity: 1e-6 degree, with longitude 180 the same place as -180."""
    lon, lat = point
    lon_key = round(lon * 1e6)
    if lon_key == 180_000_000:
        lon_key = -180_000_000
    return (lon_key, round(lat * 1e6))


def join_pieces(pieces):
    """Joins pieces whose ends meet. An end joins only where exactly two piece ends meet, so a
    junction of three borders, or two polygons that touch at one point, stay apart. Pieces may be
    reversed to fit. The result keeps the order of each chain's first piece."""
    ends = {}
    for i, piece in enumerate(pieces):
        for side in (0, 1):
            point = piece[0] if side == 0 else piece[-1]
            ends.setdefault(node_key(point), []).append((i, side))
    partner = {}
    for refs in ends.values():
        if len(refs) == 2 and refs[0][0] != refs[1][0]:
            partner[refs[0]] = refs[1]
            partner[refs[1]] = refs[0]

    used = [False] * len(pieces)
    chains = []
    for start in range(len(pieces)):
        if used[start]:
            continue
        used[start] = True
        # Walk backwards from the start piece's head to find the chain's first piece, so an open
        # chain is not cut in the middle; a ring comes back to the start piece.
        first, first_side = start, 0
        while True:
            nxt = partner.get((first, first_side))
            if nxt is None or nxt[0] == start or used[nxt[0]]:
                break
            # The partner end touches our head: walk on from the partner's other end.
            first, first_side = nxt[0], 1 - nxt[1]
            used[first] = True
        # (first, first_side) is the chain's head end. Walk forward from it, turning each piece so
        # that it starts where the one before ends.
        chain_pieces = []
        piece, head_side = first, first_side
        visited = {piece}
        while True:
            pts = pieces[piece] if head_side == 0 else pieces[piece][::-1]
            chain_pieces.append(pts)
            tail = (piece, 1 - head_side)
            nxt = partner.get(tail)
            if nxt is None or nxt[0] in visited:
                break
            piece, head_side = nxt
            visited.add(piece)
            used[piece] = True
        chain = list(chain_pieces[0])
        for pts in chain_pieces[1:]:
            chain.extend(pts[1:])
        chains.append(chain)
    return chains


def unwrap(points):
    """Longitudes made continuous (no 360 degree steps), for areas and step checks."""
    out = [points[0]]
    for lon, lat in points[1:]:
        prev = out[-1][0]
        while lon - prev > 180.0:
            lon -= 360.0
        while lon - prev < -180.0:
            lon += 360.0
        out.append((lon, lat))
    return out


def ring_area_km2(points):
    """Area of a closed ring on the sphere; a ring that goes once round the pole (Antarctica)
    counts as huge."""
    pts = unwrap(points)
    if abs(pts[-1][0] - pts[0][0]) > 180.0:
        return math.inf
    total = 0.0
    for (lon1, lat1), (lon2, lat2) in zip(pts, pts[1:] + pts[:1]):
        total += math.radians(lon2 - lon1) * (
            2.0 + math.sin(math.radians(lat1)) + math.sin(math.radians(lat2)))
    return abs(total) * EARTH_RADIUS_KM ** 2 / 2.0


def is_ring(points):
    return len(points) > 2 and node_key(points[0]) == node_key(points[-1])


def densify(points):
    """Cuts steps longer than MAX_STEP_DEG into equal parts."""
    pts = unwrap(points)
    out = [pts[0]]
    for (lon1, lat1), (lon2, lat2) in zip(pts, pts[1:]):
        n = math.ceil(max(abs(lon2 - lon1), abs(lat2 - lat1)) / MAX_STEP_DEG)
        for k in range(1, n):
            out.append((lon1 + (lon2 - lon1) * k / n, lat1 + (lat2 - lat1) * k / n))
        out.append((lon2, lat2))
    return out


def to_minutes(points):
    """Arc-minute points, longitude folded into -180..180, repeats after rounding dropped."""
    out = []
    for lon, lat in points:
        lon = math.fmod(lon, 360.0)
        if lon > 180.0:
            lon -= 360.0
        elif lon < -180.0:
            lon += 360.0
        p = (round(lat * 60.0), round(lon * 60.0))
        if not out or out[-1] != p:
            out.append(p)
    return out


def as_written(points):
    """The points in degrees as WORLD.ALL will hold them."""
    return [(lon / 60.0, lat / 60.0) for lat, lon in to_minutes(densify(points))]


def split_stroke(points):
    """Strokes of at most MAX_POINTS points; each piece starts at the last point of the one before,
    so no gap opens in the line."""
    if len(points) <= MAX_POINTS:
        return [points]
    out = []
    i = 0
    while i < len(points) - 1:
        out.append(points[i:i + MAX_POINTS])
        i += MAX_POINTS - 1
    return out


# The sea-fill seeds (longitude east, latitude) of the map display. A fill that starts on a
# coastline pixel paints nothing, so no small island may put a pixel where a seed falls.
SEA_SEEDS = [
    (6, 0), (45, -5), (60, 0), (75, 0), (90, 0), (105, -15), (120, -15), (135, 15), (150, 0),
    (180, 88), (90, 88), (0, 88), (-90, 88), (-180, 88), (165, 0), (180, 0), (-165, 0),
    (-150, 0), (-135, 0), (-120, 0), (-105, 0), (-90, 0), (-45, 5), (-30, 0), (-15, 0),
    (58, -5), (-124, 34), (-70, 32), (5, 40), (51, 40), (31, 43), (50, 28), (59, 24), (37, 23),
    (40, 18), (138, 40), (133, 36), (-4, 54), (-90, 60), (20, 58), (20, 62.5), (7, 55),
    (-90, 23),
]

# Map height in pixel rows (view_top - view_bottom) of the two modes that draw the sea fills,
# and the map width in degrees of one pixel column (360 degrees over 400 columns).
FILL_MODE_ROWS = (380, 280)
COLUMN_DEG = 360.0 / 400.0


def map_row(lat, rows):
    return round((90.0 - lat) / 180.0 * rows)


def covers_a_seed(points):
    """True when a stroke through these points puts a pixel on a seed's pixel in a fill mode, for
    some home longitude: the same pixel row, and less than one column apart (the home longitude
    shifts the columns, not the rows)."""
    pts = []
    for (lon1, lat1), (lon2, lat2) in zip(points, points[1:] + points[:1]):
        n = max(1, math.ceil(max(abs(lon2 - lon1), abs(lat2 - lat1)) / 0.05))
        pts += [(lon1 + (lon2 - lon1) * k / n, lat1 + (lat2 - lat1) * k / n) for k in range(n)]
    for seed_lon, seed_lat in SEA_SEEDS:
        for lon, lat in pts:
            d = abs(lon - seed_lon) % 360.0
            if min(d, 360.0 - d) >= COLUMN_DEG - 1e-6:   # a whole column apart never shares one
                continue
            if any(map_row(lat, rows) == map_row(seed_lat, rows) for rows in FILL_MODE_ROWS):
                return True
    return False


# Small islands that, one pixel each on the 400-column map, close a strait the sea fills rely on:
# with them the seas behind stay unfilled (black on the map, land in the sea mask). Each entry is
# a point inside the island's bounding box; the island there is left out.
STRAIT_ISLETS = [
    (11.98, 36.78, "closes the Strait of Sicily (the eastern Mediterranean)"),   # Pantelleria
    (108.89, -1.60, "closes the Karimata Strait (the Java Sea)"),
    (117.00, 7.95, "closes the Balabac Strait (the Sulu Sea)"),
    (117.31, 8.27, "closes the Balabac Strait (the Sulu Sea)"),
    (121.03, 10.85, "closes the Mindoro Strait (the Sulu Sea)"),
    (120.54, 6.32, "closes the Sulu Archipelago (the Sulu and Celebes Seas)"),
    (125.37, 5.40, "closes the Celebes Sea"),
    (-65.00, 61.50, "closes Hudson Strait"),
    (-78.00, 63.30, "closes Hudson Strait"),
    (-78.46, 60.77, "closes Hudson Strait"),
    (-79.78, 57.57, "closes Hudson Bay"),
]

# The sea-mask build reads one pixel per seed, in VGA with home at 180 W; a coastline there makes
# the seed land in SEA-MAP.DAT and its fill paints nothing. The graphics layer maps map x to the
# column view_left + (x + 180) * 400 / 360 and latitude to the row view_top + (90 - lat) * 380
# / 180, each rounded to the nearest pixel, halves up.
VGA_COLUMNS, VGA_ROWS = 400, 380


def sea_mask_pixel(lat_min, lon_min):
    x = (lon_min / 60.0) + 180.0        # map x with home at 180 W
    if x > 180.0:
        x -= 360.0
    return (math.floor((x + 180.0) * VGA_COLUMNS / 360.0 + 0.5),
            math.floor((90.0 - lat_min / 60.0) * VGA_ROWS / 180.0 + 0.5))


def line_pixels(p, q):
    (c0, r0), (c1, r1) = p, q
    dc, dr = abs(c1 - c0), -abs(r1 - r0)
    sc, sr = (1 if c0 < c1 else -1), (1 if r0 < r1 else -1)
    err = dc + dr
    while True:
        yield c0, r0
        if c0 == c1 and r0 == r1:
            return
        e2 = 2 * err
        if e2 >= dr:
            err += dr
            c0 += sc
        if e2 <= dc:
            err += dc
            r0 += sr


def clear_seed_pixels(coast_strokes):
    """Moves coastline points out of each seed's sea-mask pixel, east or west by whole arc minutes
    to the next column (a few km at most; the map cannot show the difference). Checks that no
    segment passes through the pixel afterwards."""
    moved = []
    for k, (seed_lon, seed_lat) in enumerate(SEA_SEEDS, 1):
        target = sea_mask_pixel(round(seed_lat * 60), round(seed_lon * 60))
        for pts in coast_strokes:
            for i, (lat, lon) in enumerate(pts):
                if sea_mask_pixel(lat, lon) != target:
                    continue
                step = 1 if lon >= seed_lon * 60 else -1
                new_lon = lon
                while sea_mask_pixel(lat, new_lon) == target:
                    new_lon += step
                moved.append((k, (lat, lon), (lat, new_lon)))
                pts[i] = (lat, new_lon)
            for (a, b) in zip(pts, pts[1:]):
                pa, pb = sea_mask_pixel(*a), sea_mask_pixel(*b)
                if abs(pa[0] - pb[0]) > 100:
                    continue   # a step across the map edge is drawn as two edge strokes
                if target in line_pixels(pa, pb):
                    raise SystemExit(f"world_all: a coastline crosses the pixel of seed {k}")
    return moved


def contains(box, point):
    lon, lat = point
    return box[0] <= lon <= box[1] and box[2] <= lat <= box[3]


def bounding_box(points):
    lons = [p[0] for p in points]
    lats = [p[1] for p in points]
    return (min(lons), max(lons), min(lats), max(lats))


def main():
    if len(sys.argv) != 3:
        sys.stderr.write("usage: world_all.py DUMP_DIR OUTPUT\n")
        return 2
    dump_dir, output = sys.argv[1], sys.argv[2]

    # Shorelines, by GSHHG level: 1 land, 2 lake, 3 island in a lake, 4 pond in such an island.
    by_level = {}
    for header, pts in read_dump(os.path.join(dump_dir, "shore.txt")):
        by_level.setdefault(shore_level(header), []).append(pts)
    shore = {level: join_pieces(pieces) for level, pieces in sorted(by_level.items())}

    # The Caspian Sea is GSHHG's largest lake. The sea fills treat it as a sea, so it takes the
    # coastline class and colour and its islands count as islands.
    lakes = shore.get(2, [])
    caspian = max(range(len(lakes)), key=lambda i: ring_area_km2(lakes[i]) if is_ring(lakes[i]) else 0)
    caspian_box = bounding_box(lakes[caspian])
    if not contains(caspian_box, (51.0, 40.0)):
        sys.stderr.write("world_all: the largest lake is not the Caspian Sea\n")
        return 1

    # Drawing order: on the two-colour modes states and rivers are drawn in black, so they go
    # first and cannot cut gaps into the borders, lakes and coasts drawn over them.
    features = []   # (class, points), in drawing order
    for name, cls in (("states.txt", STATE), ("rivers.txt", RIVER), ("borders.txt", COUNTRY)):
        pieces = [pts for _, pts in read_dump(os.path.join(dump_dir, name))]
        features += [(cls, chain) for chain in join_pieces(pieces)]
    for level in (2, 3, 4):
        for i, chain in enumerate(shore.get(level, [])):
            if level == 2 and i == caspian:
                continue
            if level == 3 and all(contains(caspian_box, p) for p in chain):
                continue
            if ring_area_km2(chain) < MIN_LAKE_KM2:
                continue
            features.append((LAKE, chain))
    # The shorelines come last: where a border, river or lake shares a pixel with a coast, the
    # coastline colour wins and the sea fills still stop there.
    coasts = []
    dropped = []
    strait_hits = {}
    for chain in shore.get(1, []):
        area = ring_area_km2(chain) if is_ring(chain) else math.inf
        if area < MIN_ISLAND_KM2:
            continue
        if area < LARGE_ISLAND_KM2:
            written = as_written(chain)
            islet = next((s for s in STRAIT_ISLETS if contains(bounding_box(written), s[:2])), None)
            if islet:
                strait_hits[islet] = strait_hits.get(islet, 0) + 1
                dropped.append((chain, islet[2]))
                continue
            if covers_a_seed(written):
                dropped.append((chain, "on a sea-fill seed"))
                continue
        coasts.append((COASTLINE if area >= LARGE_ISLAND_KM2 else ISLAND, chain))
    coasts.append((COASTLINE, lakes[caspian]))
    for chain in shore.get(3, []):
        if all(contains(caspian_box, p) for p in chain):
            if covers_a_seed(as_written(chain)):
                dropped.append((chain, "on a sea-fill seed"))
            else:
                coasts.append((ISLAND, chain))
    for islet in STRAIT_ISLETS:
        if strait_hits.get(islet) != 1:
            sys.stderr.write(f"world_all: {strait_hits.get(islet, 0)} islands at {islet[:2]} "
                             f"({islet[2]}); the data changed, check the strait table\n")
            return 1

    open_chains = sum(1 for _, chain in coasts if not is_ring(chain))
    strokes = [(cls, to_minutes(densify(chain))) for cls, chain in features + coasts]
    moved = clear_seed_pixels([pts for cls, pts in strokes if cls in (COASTLINE, ISLAND)])

    records = bytearray()
    counts = {}
    for cls, pts in strokes:
        if len(pts) < 2:
            continue   # an island smaller than an arc minute draws nothing
        for stroke in split_stroke(pts):
            for k, (lat, lon) in enumerate(stroke):
                records += struct.pack("<hhh", cls * 1000 if k == 0 else 0, lat, lon)
            counts[cls] = counts.get(cls, 0) + 1

    tmp = output + ".tmp"
    with open(tmp, "wb") as f:
        f.write(records)
    os.replace(tmp, output)
    names = {1: "coastlines", 2: "countries", 4: "states", 5: "islands", 6: "lakes", 7: "rivers"}
    summary = ", ".join(f"{names[c]} {counts[c]}" for c in sorted(counts))
    print(f"{output}: {len(records) // 6} records, {len(records)} bytes; strokes: {summary}; "
          f"open shorelines: {open_chains}")
    for chain, why in dropped:
        box = bounding_box(unwrap(chain))
        print(f"  left out, {why}: island {box[0]:.2f}..{box[1]:.2f} E, "
              f"{box[2]:.2f}..{box[3]:.2f} N, {ring_area_km2(chain):.0f} km2")
    for seed, before, after in moved:
        print(f"  moved out of the pixel of seed {seed}: coast point "
              f"{before[1] / 60:.2f} E {before[0] / 60:.2f} N to {after[1] / 60:.2f} E")
    return 0


if __name__ == "__main__":
    sys.exit(main())
