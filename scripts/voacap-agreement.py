#!/usr/bin/env python3
"""How close skyhop serve's band matrix comes to VOACAP's reliability on reference circuits.

Starts the built `skyhop serve` on loopback in a scratch folder seeded from data/, asks it
`fetchBandConditions.pl` for every circuit, month and sunspot number of the reference runs at 100 W,
TOA 3, residential noise, with HamClock's SSB and CW codes (MODE=38 and MODE=19), and compares each
band-hour with VOACAP's REL for the same need at man-made noise 145 (residential). Prints, per mode
and over all band-hours, the RMS difference, the share of the band-hours VOACAP has open
(REL >= 0.5) where we print 0.00, the same beyond 10 000 km, and the MUF's RMS difference.

The reference is the folder of VOACAP runs (voacapl 16.1207W, method 30, CCIR maps, isotropic
antennas, 100 W, 3 degrees): circuits.csv and voacap-rel.csv.gz, found by default in
../shared/data/voacap-reference beside the source tree (or one level further up, from a worktree).

    scripts/voacap-agreement.py [--build build/release] [--reference DIR] [--ccir DIR] [--method N]
                                [--half A|B] [--json OUT]

--ccir hands the CCIR coefficient folder to the server (default: ../shared/data/ccir when it exists);
--method 1, 2 or 3 sets SKYHOP.DEF's method in the scratch folder (the server's own default
otherwise; 1 and 2 start it without the CCIR maps, which it would take where they are found); --half A or B scores only every other circuit (the even or odd rows of circuits.csv), to
check that figures fitted on one half hold on the other. --check exits with status 1 when a figure
misses its target (RMS 0.115 for SSB and 0.19 for CW, 0.00 on at most 1 % of the open band-hours,
and with the CCIR maps the MUF within 1.5 MHz RMS), and with status 77 (skipped) when the reference
runs or the CCIR coefficient files are not there.
"""
import argparse
import csv
import gzip
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile
import urllib.request

TARGETS = {"SSB": 0.115, "CW": 0.19}
ZERO_TARGET_PCT = 1.0
# The CCIR maps' path MUF (the lowest-order mode's, the layer as M(3000)F2's mirror) within 1.5 MHz
# RMS of VOACAP's on these circuits (1.41 reached: see the README's Accuracy).
MUF_GUARD_MHZ = 1.5
SKIPPED = 77

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FREQS = [3.6, 5.3, 7.1, 10.1, 14.1, 18.1, 21.1, 24.9, 28.2]
MODES = [("SSB", 38), ("CW", 19)]
DATA_FILES = ["SKYHOP.DEF", "SKYHOP.ATL", "PREFIX.ATL", "SEA-MAP.DAT", "WORLD.ALL"]


def shared_data(name):
    # ../shared/data/NAME beside the source tree; a worktree one folder deeper looks one level further up.
    beside = os.path.join(ROOT, "..", "shared", "data", name)
    above = os.path.join(ROOT, "..", "..", "shared", "data", name)
    return above if not os.path.isdir(beside) and os.path.isdir(above) else beside


def great_circle_km(lat1, lon1, lat2, lon2):
    p1, p2 = math.radians(lat1), math.radians(lat2)
    c = math.sin(p1) * math.sin(p2) + math.cos(p1) * math.cos(p2) * math.cos(math.radians(lon1 - lon2))
    return 6371.0 * math.acos(max(-1.0, min(1.0, c)))


def set_method(defaults_path, method):
    # SKYHOP.DEF's last line: power, minimum elevation, method (CR LF lines).
    with open(defaults_path, "rb") as f:
        lines = f.read().split(b"\r\n")
    last = next(i for i in range(len(lines) - 1, -1, -1) if lines[i].strip())
    head = lines[last].rsplit(b",", 1)[0]
    lines[last] = head + b",              " + str(method).encode()
    with open(defaults_path, "wb") as f:
        f.write(b"\r\n".join(lines))


def start_server(build, folder, ccir):
    exe = os.path.join(build, "skyhop")
    args = [exe, "serve", "--listen", "127.0.0.1:0"]
    if ccir:
        args += ["--ccir", ccir]
    env = dict(os.environ, HOME=folder, XDG_DATA_HOME=os.path.join(folder, "xdg"))
    proc = subprocess.Popen(args, cwd=folder, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    line = proc.stdout.readline()
    marker = "listening on "
    if marker not in line:
        proc.kill()
        sys.exit("skyhop serve did not start: " + line + proc.stderr.read())
    return proc, line.split(marker, 1)[1].strip().rstrip("/")


def matrix(base, home, dx, month, ssn, code):
    url = (f"{base}/ham/HamClock/fetchBandConditions.pl?YEAR=2024&MONTH={month}&RXLAT={dx[0]}&RXLNG={dx[1]}"
           f"&TXLAT={home[0]}&TXLNG={home[1]}&UTC=0&PATH=0&POW=100&MODE={code}&TOA=3&SSN={ssn}")
    with urllib.request.urlopen(url, timeout=30) as reply:
        text = reply.read().decode("latin-1")
    rows = {}
    for line in text.splitlines()[2:]:
        hour, values = line.split(" ", 1)
        rows[int(hour)] = [float(v) for v in values.split(",")]
    return rows


def hourly_muf(base, home, dx, month, ssn):
    url = (f"{base}/api/predict/hourly?txLat={home[0]}&txLon={home[1]}&rxLat={dx[0]}&rxLon={dx[1]}"
           f"&ssn={ssn}&month={month}")
    with urllib.request.urlopen(url, timeout=30) as reply:
        hours = json.loads(reply.read().decode("utf-8"))["hourly"]
    return {int(h["hour"]): float(h["muf"]) for h in hours}


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--build", default=os.path.join(ROOT, "build", "release"))
    ap.add_argument("--reference", default=shared_data("voacap-reference"))
    default_ccir = shared_data("ccir")
    ap.add_argument("--ccir", default=default_ccir if os.path.isdir(default_ccir) else None)
    ap.add_argument("--method", type=int, choices=[1, 2, 3, -1, -2, -3])
    ap.add_argument("--half", choices=["A", "B"])
    ap.add_argument("--json")
    ap.add_argument("--check", action="store_true")
    a = ap.parse_args()
    if a.method is not None and abs(a.method) != 3:
        a.ccir = None
    if a.check and not (os.path.isfile(os.path.join(a.reference, "voacap-rel.csv.gz")) and a.ccir):
        print("skipped: the VOACAP reference runs or the CCIR coefficient files are not beside the source tree")
        sys.exit(SKIPPED)

    circuits = list(csv.DictReader(open(os.path.join(a.reference, "circuits.csv"))))
    if a.half:
        circuits = circuits[0 if a.half == "A" else 1::2]
    names = {c["name"]: c for c in circuits}

    folder = tempfile.mkdtemp(prefix="skyhop-agreement-")
    try:
        for name in DATA_FILES:
            shutil.copy(os.path.join(ROOT, "data", name), folder)
        if a.method is not None:
            set_method(os.path.join(folder, "SKYHOP.DEF"), a.method)
        proc, base = start_server(a.build, folder, a.ccir)
        try:
            ours, mufs = {}, {}
            for c in circuits:
                home = (float(c["lat1"]), float(c["lon1"]))
                dx = (float(c["lat2"]), float(c["lon2"]))
                for month in (3, 6, 9, 12):
                    for ssn in (10, 100, 150):
                        for hour, muf in hourly_muf(base, home, dx, month, ssn).items():
                            mufs[(c["name"], month, ssn, hour)] = muf
                        for mode, code in MODES:
                            for hour, values in matrix(base, home, dx, month, ssn, code).items():
                                for freq, rel in zip(FREQS, values):
                                    ours[(c["name"], month, ssn, hour, freq, mode)] = rel
        finally:
            proc.terminate()
            proc.wait(timeout=10)
    finally:
        shutil.rmtree(folder, ignore_errors=True)

    muf_sq, muf_diff, muf_n, seen = 0.0, 0.0, 0, set()
    stats = {mode: {"n": 0, "sq": 0.0, "open": 0, "zero": 0, "far_open": 0, "far_zero": 0} for mode, _ in MODES}
    with gzip.open(os.path.join(a.reference, "voacap-rel.csv.gz"), "rt") as f:
        for r in csv.DictReader(f):
            c = names.get(r["circuit"])
            if c is None:
                continue
            hour_key = (r["circuit"], int(r["month"]), int(r["ssn"]), int(r["hour"]))
            if hour_key not in seen:
                seen.add(hour_key)
                d = mufs[hour_key] - float(r["muf"])
                muf_sq, muf_diff, muf_n = muf_sq + d * d, muf_diff + d, muf_n + 1
            far = great_circle_km(float(c["lat1"]), float(c["lon1"]), float(c["lat2"]), float(c["lon2"])) > 10000
            for mode, code in MODES:
                key = (r["circuit"], int(r["month"]), int(r["ssn"]), int(r["hour"]), float(r["freq"]), mode)
                ref = float(r[f"rel{code}_145"])
                got = ours[key]
                s = stats[mode]
                s["n"] += 1
                s["sq"] += (got - ref) ** 2
                if ref >= 0.5:
                    s["open"] += 1
                    s["zero"] += got < 0.005
                    if far:
                        s["far_open"] += 1
                        s["far_zero"] += got < 0.005
    result = {}
    print(f"{len(circuits)} circuits x months 3/6/9/12 x SSN 10/100/150 x 24 h x 9 bands")
    print("mode  need   band-hours   RMS vs REL   0.00 where REL >= 0.5   the same beyond 10 000 km")
    for mode, code in MODES:
        s = stats[mode]
        rms = math.sqrt(s["sq"] / s["n"])
        zero = 100.0 * s["zero"] / max(1, s["open"])
        far = 100.0 * s["far_zero"] / max(1, s["far_open"])
        result[mode] = {"need_db_hz": code, "band_hours": s["n"], "rms": round(rms, 4), "zero_where_open_pct": round(zero, 2),
                        "zero_where_open_far_pct": round(far, 2)}
        print(f"{mode:4}  {code:4}   {s['n']:10}   {rms:10.3f}   {zero:20.1f} %   {far:22.1f} %")
    muf_rms = math.sqrt(muf_sq / max(1, muf_n))
    result["muf"] = {"hours": muf_n, "rms_mhz": round(muf_rms, 3), "mean_mhz": round(muf_diff / max(1, muf_n), 3)}
    print(f"MUF: {muf_n} path-hours, RMS {muf_rms:.2f} MHz, mean difference {muf_diff / max(1, muf_n):+.2f} MHz")
    if a.json:
        with open(a.json, "w") as f:
            json.dump(result, f, indent=1)
    if a.check:
        missed = [f"{m} RMS {result[m]['rms']} above {t}" for m, t in TARGETS.items() if result[m]["rms"] > t]
        missed += [f"{m} 0.00 on {result[m]['zero_where_open_pct']} % of the open band-hours"
                   for m in TARGETS if result[m]["zero_where_open_pct"] > ZERO_TARGET_PCT]
        if muf_rms > MUF_GUARD_MHZ:
            missed.append(f"MUF RMS {muf_rms:.2f} MHz above {MUF_GUARD_MHZ}")
        for line in missed:
            print("missed: " + line)
        sys.exit(1 if missed else 0)


if __name__ == "__main__":
    main()
