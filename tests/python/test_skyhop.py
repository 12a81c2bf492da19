#!/usr/bin/env python3
"""The Python module `skyhop` held against skyhop-predict: the same rows for the same query (every
column to the 4 decimals of its CSV), the same message for the same fault as a ValueError, and the
area grid and day_table() as NumPy arrays of the same values; without NumPy the import fails
saying so.

Usage: test_skyhop.py SKYHOP_PREDICT (the module on PYTHONPATH, SKYHOP_TEST_DATA the data folder)."""
import json
import os
import subprocess
import sys
import unittest

PREDICT = sys.argv.pop(1)
DATA = os.environ["SKYHOP_TEST_DATA"]
# The data search begins with the current folder: the defaults (atlas, sea mask) come from there.
os.chdir(DATA)
# "Now" fixed for the module and for skyhop-predict alike, before either reads the clock.
NOW = "2027-01-02T15:30Z"
os.environ["SKYHOP_NOW"] = NOW

import skyhop  # noqa: E402

COLUMNS = ["gmt", "local_time", "utc", "hops", "muf", "luf", "e_cutoff", "elevation"]
BAND_COLUMNS = ["f", "ltx", "lrx", "lref", "labs", "prcv", "open"]


def cli(*args):
    run = subprocess.run([PREDICT, *args], capture_output=True, text=True)
    return run.returncode, run.stdout, run.stderr


def text(value):
    if isinstance(value, bool) or isinstance(value, int):
        return str(int(value))
    return "%.4f" % (0.0 if abs(value) < 0.00005 else value)


def csv_row(row):
    cells = [text(row[c]) for c in COLUMNS]
    for band in row["bands"]:
        cells += [text(band[c]) for c in BAND_COLUMNS]
    return ",".join(cells)


def csv_rows(status_out_err):
    status, out, err = status_out_err
    assert status == 0, err
    return out.splitlines()[1:]


FLAGS = ["--home", "FN20", "--dx", "VP8LP", "--long", "--date", "12-01", "--flux", "150", "--method", "-2",
         "--power", "400", "--min-elev", "5", "--band", "7.1,10,H,2,10,H,2", "--band", "14.2,15,H,6,10,V,0",
         "--format", "csv"]
KWARGS = dict(long_path=True, flux=150, method=-2, power=400, min_elev=5,
              bands=[(7.1, 10, "H", 2, 10, "H", 2), (14.2, 15, "H", 6, 10, "V", 0)])


class SameAsSkyhopPredict(unittest.TestCase):
    def test_day_table(self):
        rows = skyhop.day("FN20", "VP8LP", 12, 1, **KWARGS)
        self.assertEqual(len(rows), 25)
        self.assertEqual([csv_row(r) for r in rows], csv_rows(cli(*FLAGS)))

    def test_day_table_holds_the_days_rows(self):
        rows = skyhop.day("FN20", "VP8LP", 12, 1, **KWARGS)
        table = skyhop.day_table("FN20", "VP8LP", 12, 1, **KWARGS)
        self.assertEqual(table.shape, (25,))
        for hour, row in enumerate(rows):
            record = table[hour]
            for column in COLUMNS:
                self.assertEqual(record[column], row[column], (hour, column))
            for b, band in enumerate(row["bands"]):
                for column in BAND_COLUMNS:
                    self.assertEqual(record[column][b], band[column], (hour, b, column))
            self.assertEqual(skyhop.reliability(record, 1, "FT8"), skyhop.reliability(row, 1, "FT8"))

    def test_one_moment(self):
        for flag, kwarg in (("--utc", "utc"), ("--local", "local")):
            row = skyhop.predict("FN20", "VP8LP", 12, 1, **{kwarg: 14.5}, **KWARGS)
            self.assertEqual([csv_row(row)], csv_rows(cli(*FLAGS, flag, "14:30")), flag)

    def test_positions_as_numbers_calls_and_locators(self):
        by_call = skyhop.day("DL1ABC", "JA1ABC", 6, 15, sea="all-sea")
        ja1 = skyhop.locate("JA1")
        self.assertEqual(ja1["prefix"], "JA1")
        self.assertEqual(by_call, skyhop.day((51.0, 10.0), (ja1["lat"], ja1["lon"]), 6, 15, sea="all-sea"))
        self.assertEqual(skyhop.locate("DR1ABC")["prefix"], "DA-DR")
        self.assertTrue(skyhop.locate("DR1ABC")["from_range"])
        bouvet = skyhop.locate("3Y0J")  # ALIAS.ATL's exact call: Bouvet, not Norway
        self.assertEqual((bouvet["prefix"], bouvet["name"]), ("3Y0J", "Bouvet"))
        self.assertAlmostEqual(bouvet["lat"], -54.42, places=4)
        self.assertAlmostEqual(bouvet["lon"], 3.38, places=4)
        path = skyhop.path((40, -75), (51.5, 0))
        status, out, err = cli("--home", "40,-75", "--dx", "51.5,0", "--date", "06-15", "--all-sea", "--format", "json")
        self.assertEqual(status, 0, err)
        printed = json.loads(out)["path"]
        for key in ("range_km", "range_nm", "azimuth_deg"):
            self.assertEqual(text(path[key]), text(printed[key]), key)

    def test_without_a_moment_now(self):
        kwargs = dict(sea="all-sea", ssn=100)
        cases = [
            ("predict", skyhop.predict, ((40, -75), (51.5, 0)), {}, (1, 2), dict(utc=15.5)),
            ("predict, utc given", skyhop.predict, ((40, -75), (51.5, 0)), dict(utc=9), (1, 2), dict(utc=9)),
            ("day", skyhop.day, ((40, -75), (51.5, 0)), {}, (1, 2), {}),
            ("area", skyhop.area, ((40, -75),), dict(step=10), (1, 2), dict(step=10, utc=15.5)),
        ]
        for label, call, positions, extra, date, typed in cases:
            by_clock = call(*positions, **extra, **kwargs)
            given = call(*positions, *date, **typed, **kwargs)
            first = by_clock[0] if isinstance(by_clock, list) else by_clock
            self.assertEqual(first.pop("now"), NOW, label)
            for row in by_clock[1:] if isinstance(by_clock, list) else []:
                self.assertEqual(row.pop("now"), NOW, label)
            self.assertNotIn("now", given[0] if isinstance(given, list) else given, label)
            if label == "area":
                self.assertEqual(str(by_clock["muf"]), str(given["muf"]), label)
            else:
                self.assertEqual(by_clock, given, label)
        # The same moment as skyhop-predict's without --date and --utc.
        row = skyhop.predict((40, -75), (51.5, 0), **kwargs)
        row.pop("now")
        printed = cli("--home", "40,-75", "--dx", "51.5,0", "--all-sea", "--ssn", "100", "--format", "csv")
        self.assertEqual([csv_row(row)], csv_rows(printed))

    def test_faults_carry_skyhop_predicts_message(self):
        base = {"home": (40, -75), "dx": (51.5, 0), "month": 6, "day": 15}
        cases = [
            (["--home", "95,0"], dict(home=(95, 0))),
            (["--dx", "QQ1ABC"], dict(dx="QQ1ABC")),
            (["--date", "02-30"], dict(month=2, day=30)),
            (["--ssn", "301"], dict(ssn=301)),
            (["--min-elev", "61"], dict(min_elev=61)),
            (["--method", "4"], dict(method=4)),
        ]
        for flags, change in cases:
            args = {**base, **change}
            line = ["--home", "40,-75", "--dx", "51.5,0", "--date", "06-15"]
            if flags[0] in line:
                line[line.index(flags[0]) + 1] = flags[1]
            else:
                line += flags
            status, _, err = cli(*line, "--all-sea")
            self.assertEqual(status, 2)
            with self.assertRaises(ValueError) as caught:
                skyhop.day(args.pop("home"), args.pop("dx"), args.pop("month"), args.pop("day"), sea="all-sea",
                           **args)
            field, _, rest = str(caught.exception).partition(":")
            self.assertEqual("skyhop-predict: --" + field.replace("_", "-") + ":" + rest + "\n", err, flags)
        with self.assertRaises(skyhop.Error):
            skyhop.predict((40, -75), (51.5, 0), 6, 15, sea="all-sea")  # no moment given
        with self.assertRaisesRegex(ValueError, "damaged: not a sea mask image"):
            skyhop.load_sea_mask(os.path.join(DATA, "SKYHOP.ATL"))


class BadCallsRaiseSkyhopError(unittest.TestCase):
    # A value of the wrong type for pybind11 to convert raised RuntimeError, which a caller
    # catching skyhop.Error (a ValueError) did not catch.
    def test_each_wrong_value_is_named(self):
        base = dict(sea="all-sea")
        cases = [
            (lambda: skyhop.predict((40, -75), (51.5, 0), 6, 15, utc="12:00", **base), "utc: expected a number, got str"),
            (lambda: skyhop.predict((40, -75), (51.5, 0), 6, 15, local=[9], **base), "local: expected a number, got list"),
            (lambda: skyhop.day((40, -75), (51.5, 0), 6, 15, ssn="100", **base), "ssn: expected a number, got str"),
            (lambda: skyhop.day((40, -75), (51.5, 0), 6, 15, flux=b"150", **base), "flux: expected a number, got bytes"),
            (lambda: skyhop.day((40, -75), (51.5, 0), 6, 15, bands=[(7.1, "10", "H", 2, 10, "H", 2)], **base),
             "band: expected a number, got str"),
            (lambda: skyhop.day((40, -75), (51.5, 0), 6, 15, bands=[(7.1, 10, 1, 2, 10, "H", 2)], **base),
             "band: expected a text, got int"),
            (lambda: skyhop.day((40, -75), (51.5, 0), 6, 15, bands=7.1, **base), "bands: expected a list of bands, got float"),
            (lambda: skyhop.day((40, -75), (51.5, 0), 6, 15, sea=1), "sea: expected a text, got int"),
            (lambda: skyhop.load_atlas(1), "folder: expected a text, got int"),
            (lambda: skyhop.load_sea_mask(2.5), "path: expected a text, got float"),
            (lambda: skyhop.day((40, -75), "\ud800", 6, 15, **base), "dx: not a text that UTF-8 can hold (a lone surrogate)"),
            (lambda: skyhop.day((40, -75), "VP8LP", 6, 15, atlas="SKYHOP.ATL", **base), "atlas: expected an Atlas, got str"),
            (lambda: skyhop.sunspot_number(6, year="2026"), "year: expected a whole number, got str"),
        ]
        for call, message in cases:
            with self.assertRaises(skyhop.Error) as caught:
                call()
            self.assertEqual(str(caught.exception), message)


class SunspotNumbers(unittest.TestCase):
    def test_without_ssn_the_tables_month_as_skyhop_predict_takes_it(self):
        for month in (1, 6, 10):
            rows = skyhop.day((40, -75), (51.5, 0), month, 15, sea="all-sea")
            flags = ["--home", "40,-75", "--dx", "51.5,0", "--date", "%02d-15" % month, "--all-sea", "--format", "csv"]
            self.assertEqual([csv_row(r) for r in rows], csv_rows(cli(*flags)), month)
        observed = skyhop.sunspot_number(10, 2024)
        self.assertEqual((observed["source"], observed["kind"]), ("table", "observed"))
        row = skyhop.predict((40, -75), (51.5, 0), 10, 15, utc=12, sea="all-sea", ssn=observed["ssn"])
        self.assertNotEqual(row, skyhop.predict((40, -75), (51.5, 0), 10, 15, utc=12, sea="all-sea", ssn=100))
        outside = skyhop.sunspot_number(6, 2100)
        self.assertEqual((outside["source"], outside["ssn"], outside["kind"]), ("built-in", 100.0, None))
        with self.assertRaisesRegex(ValueError, "SKYHOP.ATL: line 1: expected"):
            skyhop.load_sunspot_table(os.path.join(DATA, "SKYHOP.ATL"))


class AreaGrid(unittest.TestCase):
    def test_cell_is_the_path_to_its_centre(self):
        grid = skyhop.area((40, -75), 6, 15, step=10, utc=18, bands=[7.1, 14.2])
        try:
            import numpy  # noqa: F401
            self.assertEqual(grid["muf"].shape, (19, 36))
            self.assertEqual(grid["prcv"].shape, (2, 19, 36))
        except ImportError:
            self.assertEqual((len(grid["muf"]), len(grid["muf"][0])), (19, 36))
        for row, column in ((9, 18), (14, 3)):
            lat, lon = float(grid["lat"][row]), float(grid["lon"][column])
            one = skyhop.predict((40, -75), (lat, lon), 6, 15, utc=18, bands=[7.1, 14.2])
            self.assertEqual(float(grid["muf"][row][column]), one["muf"])
            self.assertEqual(float(grid["prcv"][1][row][column]), one["bands"][1]["prcv"])
            self.assertEqual(bool(grid["open"][1][row][column]), one["bands"][1]["open"])

    def test_without_numpy_the_import_says_what_to_install(self):
        script = "import sys; sys.modules['numpy'] = None; import skyhop"
        run = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True)
        self.assertNotEqual(run.returncode, 0)
        self.assertIn("ImportError: skyhop needs NumPy", run.stderr)
        self.assertIn("python3-numpy", run.stderr)

    def test_same_cells_on_any_thread_count(self):
        kwargs = dict(step=10, utc=18, bands=[7.1, 14.2])
        one = skyhop.area((40, -75), 6, 15, threads=1, **kwargs)
        every = skyhop.area((40, -75), 6, 15, **kwargs)
        for key in ("muf", "luf", "prcv", "open", "hops"):
            self.assertTrue((one[key] == every[key]).all(), key)


class Reliability(unittest.TestCase):
    def test_same_as_skyhop_predicts_rel_columns(self):
        rows = skyhop.day("FN20", "VP8LP", 12, 1, **KWARGS)
        for mode, noise in (("SSB", "residential"), ("ft8", "quiet-rural")):
            printed = csv_rows(cli(*FLAGS, "--mode", mode, "--noise", noise))
            for row, line in zip(rows, printed):
                rel = line.split(",")[-len(row["bands"]):]
                got = [skyhop.reliability(row, b, mode, noise) for b in range(len(row["bands"]))]
                self.assertEqual(["%.2f" % r["reliability"] for r in got], rel, (mode, line))
                for r in got:
                    self.assertAlmostEqual(r["reliability"], r["p_below_muf"] * r["p_snr"], places=6)
        self.assertEqual(skyhop.reliability(rows[0], 1), skyhop.reliability(rows[0], 1, mode="SSB", noise="residential"))

    def test_faults(self):
        row = skyhop.predict((40, -75), (51.5, 0), 6, 15, utc=12, sea="all-sea")
        for args, message in (((row, 0, "PSK31"), "mode: must be CW, SSB, AM, RTTY, FT8, FT4 or WSPR"),
                              ((row, 0, "SSB", "town"), "noise: must be city, residential, rural or quiet-rural"),
                              ((row, 1), "band: 1 is not a band of the result (it has 1, numbered from 0)"),
                              ((row, -1), "band: -1 is not a band of the result (numbered from 0)"),
                              (({"muf": 10}, 0), "result: expected a row of predict() or day()")):
            with self.assertRaises(ValueError) as caught:
                skyhop.reliability(*args)
            self.assertEqual(str(caught.exception), message)


if __name__ == "__main__":
    unittest.main(verbosity=1)
