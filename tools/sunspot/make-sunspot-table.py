#!/usr/bin/env python3
"""Rebuilds data/SUNSPOT.TBL, the monthly smoothed sunspot number (R12), from the sources' own
published text files placed in this folder (or in the folder given with --sources). It does not
download anything: fetch the files yourself, put them here, run it, and commit data/SUNSPOT.TBL
(then rerun tools/make-manifest.sh).

The files it reads, each optional, by name:

  SN_ms_tot_V2.0.txt or SN_ms_tot_V2.0.csv
      WDC-SILSO's 13-month smoothed monthly total sunspot number (version 2), one line a month:
      YEAR MONTH DECIMAL-DATE R12 SIGMA OBSERVATIONS MARKER (the CSV with ';' between them).
      R12 -1 (the first and last six months) is no value. Every other month is "observed"
      (the provisional ones too, marked '*' in the text file, 0 in the CSV).
  mailtext*.txt
      SILSO's monthly bulletins ("MONTHLY TABLE OF THE INTERNATIONAL TOTAL SUNSPOT NUMBER AND
      12-MONTH PREDICTIONS"), as mailed or as published, any line layout: its ":Issued:" date,
      "calculated for MONTH YEAR : R12" (the newest smoothed value, "observed"), and the table of
      predictions of the smoothed number by the two methods, SM and CM, in three groups of columns
      ("YEAR MON SM CM", the year only where it starts or changes). One method's predictions are
      taken ("predicted"): --method, CM (the combined method) unless told.
  predicted-solar-cycle.json
      NOAA SWPC's predicted solar cycle: a list of {"time-tag": "YYYY-MM", "predicted_ssn": R12,
      ...}; predicted_ssn is taken ("predicted").

Each month takes the first of: the SILSO smoothed file; the newest bulletin's smoothed value; the
newest bulletin's prediction; SWPC's prediction. A month none of them gives is left out, and the
programs fall back to SKYHOP.DEF's number for it. The table's comment lines name the source and
issue of every stretch of months, and the months left out between the first and the last.
"""

import argparse
import json
import os
import re
import sys

MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]
MONTH_NAMES = ["January", "February", "March", "April", "May", "June", "July", "August",
               "September", "October", "November", "December"]
MAX_R12 = 300.0


def fail(text):
    print("make-sunspot-table: " + text, file=sys.stderr)
    sys.exit(1)


def key(year, month):
    return year * 12 + month - 1


def of_key(k):
    return k // 12, k % 12 + 1


def month_text(k):
    y, m = of_key(k)
    return "%04d-%02d" % (y, m)


def checked(value, where):
    if not (0.0 <= value <= MAX_R12):
        fail("%s: sunspot number %g outside 0..300" % (where, value))
    return value


def read_silso_smoothed(path):
    """{month key: R12} of the SN_ms_tot file, and its first and last month."""
    values = {}
    first = last = None
    with open(path, encoding="ascii", errors="strict") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line:
                continue
            fields = line.split(";") if ";" in line else line.split()
            if len(fields) < 4:
                fail("%s: line %d: expected YEAR MONTH DATE R12 ..., got %r" % (path, number, line))
            try:
                year, month, r12 = int(fields[0]), int(fields[1]), float(fields[3])
            except ValueError:
                fail("%s: line %d: not numbers: %r" % (path, number, line))
            if not 1 <= month <= 12:
                fail("%s: line %d: month %d" % (path, number, month))
            k = key(year, month)
            if last is not None and k != last + 1:
                fail("%s: line %d: %s does not follow %s" % (path, number, month_text(k), month_text(last)))
            first = k if first is None else first
            last = k
            if r12 >= 0:
                values[k] = checked(round(r12, 1), "%s line %d" % (path, number))
    if first is None:
        fail("%s: no months" % path)
    return values, first, last


def read_bulletin(path, method):
    """The bulletin's issue date text, its smoothed value {key: R12} and its predictions."""
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    issued = re.search(r":Issued:\s*(\d{4} [A-Z][a-z]{2} \d{2}(?: \d{2}:\d{2} UTC)?)", text)
    if not issued:
        fail("%s: no \":Issued:\" date: not a SILSO bulletin" % path)
    smoothed = {}
    calc = re.search(r"calculated for\s+([A-Z][a-z]+)\s+(\d{4})\s*:\s*(\d+(?:\.\d+)?)", text)
    if calc:
        if calc.group(1) not in MONTH_NAMES:
            fail("%s: month %r" % (path, calc.group(1)))
        k = key(int(calc.group(2)), MONTH_NAMES.index(calc.group(1)) + 1)
        smoothed[k] = checked(float(calc.group(3)), path)
    predicted = {}
    table = re.search(r"SM\s+CM\s+SM\s+CM\s+SM\s+CM\s+(.*?)\s+SM\s*:", text, re.S)
    if table:
        tokens = table.group(1).split()
        entries = []  # (year or None, month, SM, CM), in reading order
        i = 0
        while i < len(tokens):
            year = None
            if re.fullmatch(r"\d{4}", tokens[i]):
                year = int(tokens[i])
                i += 1
            if i + 2 >= len(tokens) or tokens[i] not in MONTHS:
                fail("%s: the prediction table: expected MON SM CM at %r" % (path, " ".join(tokens[i:i + 3])))
            try:
                sm, cm = float(tokens[i + 1]), float(tokens[i + 2])
            except ValueError:
                fail("%s: the prediction table: not numbers at %r" % (path, " ".join(tokens[i:i + 3])))
            entries.append((year, MONTHS.index(tokens[i]) + 1, sm, cm))
            i += 3
        # The table is three groups of columns read row by row: entry n belongs to group n % 3,
        # and each group carries its own year down its column.
        years = [None, None, None]
        previous = [None, None, None]
        for n, (year, month, sm, cm) in enumerate(entries):
            g = n % 3
            if year is not None:
                years[g] = year
            elif years[g] is None:
                fail("%s: the prediction table: the first month of a column has no year" % path)
            elif previous[g] is not None and month <= previous[g]:
                years[g] += 1  # a column running into January without writing the year
            previous[g] = month
            predicted[key(years[g], month)] = checked(cm if method == "CM" else sm, path)
    if not smoothed and not predicted:
        fail("%s: neither a smoothed value nor predictions found" % path)
    return issued.group(1), smoothed, predicted


def read_swpc(path):
    with open(path, encoding="utf-8") as f:
        try:
            rows = json.load(f)
        except json.JSONDecodeError as e:
            fail("%s: not JSON: %s" % (path, e))
    if not isinstance(rows, list):
        fail("%s: expected a list of months" % path)
    values = {}
    for row in rows:
        tag = row.get("time-tag") if isinstance(row, dict) else None
        value = row.get("predicted_ssn") if isinstance(row, dict) else None
        m = re.fullmatch(r"(\d{4})-(\d{2})", tag or "")
        if not m or not isinstance(value, (int, float)) or isinstance(value, bool):
            fail("%s: a month without \"time-tag\": \"YYYY-MM\" and a number \"predicted_ssn\": %r" % (path, row))
        values[key(int(m.group(1)), int(m.group(2)))] = checked(round(float(value), 1), path)
    return values


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--sources", default=here, help="the folder of the source files (this one)")
    parser.add_argument("--out", default=os.path.join(here, "..", "..", "data", "SUNSPOT.TBL"))
    parser.add_argument("--method", choices=["CM", "SM"], default="CM",
                        help="the bulletins' prediction method taken (CM, the combined method)")
    args = parser.parse_args()

    month_value = {}   # key -> R12
    month_kind = {}    # key -> "observed" | "predicted"
    month_source = {}  # key -> the comment naming its source
    def offer(values, kind, source):
        for k, v in values.items():
            if k not in month_value:
                month_value[k], month_kind[k], month_source[k] = v, kind, source

    names = sorted(os.listdir(args.sources))
    read_any = False
    for name in ("SN_ms_tot_V2.0.txt", "SN_ms_tot_V2.0.csv"):
        if name in names:
            values, first, last = read_silso_smoothed(os.path.join(args.sources, name))
            offer(values, "observed", "WDC-SILSO %s, the edition whose last month is %s (issued the month after)"
                  % (name, month_text(last)))
            read_any = True
            break
    bulletins = []
    for name in names:
        if re.fullmatch(r"mailtext.*\.txt", name):
            issued, smoothed, predicted = read_bulletin(os.path.join(args.sources, name), args.method)
            bulletins.append((issued, smoothed, predicted))
    # Newest first, by the issue date ("2026 Mar 01 09:17 UTC").
    def issue_key(b):
        y, mon, d = b[0].split()[:3]
        return (int(y), MONTHS.index(mon), int(d))
    bulletins.sort(key=issue_key, reverse=True)
    for issued, smoothed, _ in bulletins:
        offer(smoothed, "observed", "WDC-SILSO monthly bulletin issued %s: its smoothed value" % issued)
    for issued, _, predicted in bulletins:
        offer(predicted, "predicted", "WDC-SILSO monthly bulletin issued %s: its %s prediction"
              % (issued, "combined-method (CM)" if args.method == "CM" else "standard-curves (SM)"))
    read_any = read_any or bool(bulletins)
    if "predicted-solar-cycle.json" in names:
        swpc = read_swpc(os.path.join(args.sources, "predicted-solar-cycle.json"))
        if swpc:
            offer(swpc, "predicted", "NOAA SWPC predicted-solar-cycle.json (predicted_ssn), the edition"
                  " whose first month is %s" % month_text(min(swpc)))
        read_any = True
    if not read_any or not month_value:
        fail("no source files in %s (see the head of this script)" % args.sources)

    keys = sorted(month_value)
    stretches = []  # [first, last, source]
    for k in keys:
        if stretches and stretches[-1][1] == k - 1 and stretches[-1][2] == month_source[k]:
            stretches[-1][1] = k
        else:
            stretches.append([k, k, month_source[k]])
    gaps = []
    for a, b in zip(keys, keys[1:]):
        if b != a + 1:
            gaps.append(month_text(a + 1) if b == a + 2 else "%s .. %s" % (month_text(a + 1), month_text(b - 1)))

    lines = [
        "# SUNSPOT.TBL: the monthly smoothed (13-month running mean) total sunspot number R12, one",
        "# line a month: YEAR MONTH R12 KIND, KIND observed or predicted. Made by",
        "# tools/sunspot/make-sunspot-table.py from the sources named below; see NOTICE.sunspot.",
        "# Source: WDC-SILSO, Royal Observatory of Belgium, Brussels (CC BY-NC 4.0).",
        "# The months and where each stretch comes from:",
    ]
    for first, last, source in stretches:
        span = month_text(first) if first == last else "%s .. %s" % (month_text(first), month_text(last))
        lines.append("#   %s: %s" % (span, source))
    lines.append("# Left out, no source found: %s; and every month before %s and after %s."
                 % (", ".join(gaps) if gaps else "none between", month_text(keys[0]), month_text(keys[-1])))
    for k in keys:
        y, m = of_key(k)
        lines.append("%04d %02d %.1f %s" % (y, m, month_value[k], month_kind[k]))
    out = os.path.abspath(args.out)
    tmp = out + ".tmp-%d" % os.getpid()
    with open(tmp, "w", encoding="ascii", newline="\n") as f:
        f.write("\n".join(lines) + "\n")
    os.replace(tmp, out)
    print("wrote %s: %d months, %s .. %s" % (out, len(keys), month_text(keys[0]), month_text(keys[-1])))


if __name__ == "__main__":
    main()
