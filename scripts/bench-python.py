#!/usr/bin/env python3
"""The Python module's calls against libskyhop's own, in one run: bench_library_calls (Google
Benchmark: skyhop::day and skyhop::predict, one path, three bands) and the module's day_table(),
day() and predict() over the same query, in turn three times; prints each median and the ratios
(the targets: day_table within 1.5x of skyhop::day, predict within 2x of skyhop::predict).

Usage: scripts/bench-python.py [BUILD_DIR]   (default build/release; Debian's /usr/bin/python3)"""
import json
import os
import statistics
import subprocess
import sys
import timeit

here = os.path.dirname(os.path.abspath(__file__))
build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "build", "release"))
sys.path.insert(0, os.path.join(build, "python"))
import skyhop  # noqa: E402

sea = skyhop.load_sea_mask(os.path.join(here, "..", "data", "SEA-MAP.DAT"))
QUERY = dict(ssn=100, method=1, bands=[7.1, 14.2, 28.5], sea=sea)
HOME, DX = (40.5, -75.0), (-51.7, -57.85)
CALLS = {
    "day_table": lambda: skyhop.day_table(HOME, DX, 12, 1, **QUERY),
    "day": lambda: skyhop.day(HOME, DX, 12, 1, **QUERY),
    "predict": lambda: skyhop.predict(HOME, DX, 12, 1, utc=12, **QUERY),
}


def library():
    out = subprocess.run([os.path.join(build, "bench_library_calls"), "--benchmark_format=json"],
                         capture_output=True, text=True, check=True).stdout
    return {b["name"]: b["real_time"] for b in json.loads(out)["benchmarks"]}  # microseconds


def module(call, number=3000):
    return min(timeit.repeat(call, number=number, repeat=3)) / number * 1e6


figures = {}
for _ in range(3):
    for name, us in library().items():
        figures.setdefault(name, []).append(us)
    for name, call in CALLS.items():
        figures.setdefault(name, []).append(module(call))
median = {name: statistics.median(values) for name, values in figures.items()}
for name, us in median.items():
    print(f"{name:20s} {us:8.2f} us")
print(f"day_table / skyhop::day    {median['day_table'] / median['BM_LibraryDay']:.2f}x")
print(f"day / skyhop::day          {median['day'] / median['BM_LibraryDay']:.2f}x")
print(f"predict / skyhop::predict  {median['predict'] / median['BM_LibraryPredict']:.2f}x")
