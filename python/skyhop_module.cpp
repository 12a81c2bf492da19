// The Python module `skyhop` over libskyhop: the same calls with skyhop-predict's names (the row
// keys are its CSV columns), positions as (lat, lon) or as a text read as --home reads it, and
// every fault a ValueError (skyhop.Error) carrying skyhop-predict's message for it. The area grid
// and day_table() come as NumPy arrays; NumPy is a dependency of the module, and importing the
// module without it fails with the package to install.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "skyhop/skyhop.h"
#include "skyhop_rows.h"

namespace py = pybind11;

namespace {

[[noreturn]] void fail(const std::string& text) { throw skyhop::Error(text); }

std::string type_name(const py::handle& value) { return py::str(py::type::of(value).attr("__name__")); }

// A Python value as a number, a whole number or a text, each fault a skyhop.Error naming the
// field (a text where a number belongs raised RuntimeError, pybind11's own exception).
double number(const char* field, const py::handle& value) {
    try {
        if (!py::isinstance<py::str>(value) && !py::isinstance<py::bytes>(value)) return value.cast<double>();
    } catch (const py::cast_error&) {
    }
    fail(std::string(field) + ": expected a number, got " + type_name(value));
}
int whole_number(const char* field, const py::handle& value) {
    try {
        if (py::isinstance<py::int_>(value)) return value.cast<int>();
    } catch (const py::cast_error&) {
        fail(std::string(field) + ": out of range");
    }
    fail(std::string(field) + ": expected a whole number, got " + type_name(value));
}
std::string text(const char* field, const py::handle& value) {
    if (!py::isinstance<py::str>(value)) fail(std::string(field) + ": expected a text, got " + type_name(value));
    try {
        return value.cast<std::string>();
    } catch (const py::cast_error&) {
        fail(std::string(field) + ": not a text that UTF-8 can hold (a lone surrogate)");
    }
}
template <typename T>
T object_of(const char* field, const py::handle& value, const char* expected) {
    try {
        return value.cast<T>();
    } catch (const py::cast_error&) {
        fail(std::string(field) + ": expected " + expected + ", got " + type_name(value));
    }
}

// The atlas and the sea mask that calls without one of their own use: found by the data search on
// first need and kept on the module, so a script's loop does not read them each time.
template <typename T>
T module_default(const char* attribute, T (*load)()) {
    py::module_ self = py::module_::import("skyhop");
    if (py::hasattr(self, attribute)) return self.attr(attribute).cast<T>();
    T value = load();
    self.attr(attribute) = py::cast(value);
    return value;
}
skyhop::Atlas default_atlas() {
    return module_default<skyhop::Atlas>("_default_atlas", [] { return skyhop::load_atlas(); });
}
skyhop::SeaMask default_sea_mask() {
    return module_default<skyhop::SeaMask>("_default_sea_mask", [] { return skyhop::load_sea_mask(); });
}

// SUNSPOT.TBL as the data search finds it, kept on the module as the atlas is; none found is an
// empty table (the queries then take skyhop-predict's 100), one that does not read raises. Handed
// out by reference into the module's copy: every query without a sunspot number reads it.
const skyhop::SunspotTable& default_sunspot_table() {
    constexpr const char* ATTRIBUTE = "_default_sunspot_table";
    py::module_ self = py::module_::import("skyhop");
    if (!py::hasattr(self, ATTRIBUTE)) {
        skyhop::SunspotTable table;
        try {
            table = skyhop::load_sunspot_table();
        } catch (const skyhop::Error& e) {
            if (std::string(e.what()).rfind("SUNSPOT.TBL not found", 0) != 0) throw;
        }
        self.attr(ATTRIBUTE) = py::cast(std::move(table));
    }
    return self.attr(ATTRIBUTE).cast<const skyhop::SunspotTable&>();
}

// The sunspot number of a month given neither ssn nor flux, as skyhop-predict takes it: the table's
// month in the year given (none: the year of that month nearest today's UTC date), else 100.
constexpr double BUILT_IN_SSN = 100;
struct TableSsn {
    int year = 0;
    std::optional<skyhop::SunspotMonth> month;
};
TableSsn table_ssn(int month, const py::object& year, const py::object& table) {
    const skyhop::SunspotTable& t = table.is_none()
                                        ? default_sunspot_table()
                                        : object_of<const skyhop::SunspotTable&>("table", table, "a SunspotTable");
    TableSsn found;
    found.year = year.is_none() ? skyhop::year_nearest_today(month) : whole_number("year", year);
    found.month = skyhop::sunspot_month(t, found.year, month);
    return found;
}

py::dict sunspot_number(int month, const py::object& year, const py::object& table) {
    const TableSsn found = table_ssn(month, year, table);
    py::dict d;
    d["year"] = found.year, d["month"] = month;
    d["ssn"] = found.month ? found.month->r12 : BUILT_IN_SSN;
    d["source"] = found.month ? "table" : "built-in";
    d["kind"] =
        found.month ? py::object(py::str(found.month->predicted ? "predicted" : "observed")) : py::object(py::none());
    return d;
}

skyhop::Station locate(const std::string& call, const py::object& atlas) {
    const skyhop::Atlas tables =
        atlas.is_none() ? default_atlas() : object_of<skyhop::Atlas>("atlas", atlas, "an Atlas");
    const std::optional<skyhop::Station> station = skyhop::locate(tables, call);
    if (!station) fail("unknown call sign or prefix \"" + call + "\" (not in SKYHOP.ATL or PREFIX.ATL)");
    return *station;
}

// A station as --home and --dx take it: (lat, lon) east positive, a locator (which wins), or a call
// sign or prefix placed by the atlas.
std::pair<double, double> position(const char* field, const py::object& value, const py::object& atlas) {
    if (py::isinstance<py::str>(value)) {
        const std::string given = text(field, value);
        if (const auto centre = skyhop::locator(given)) return {centre->lat, centre->lon};
        if (!atlas.is_none()) (void)object_of<skyhop::Atlas>("atlas", atlas, "an Atlas");  // its own fault
        try {
            const skyhop::Station s = locate(given, atlas);
            return {s.lat, s.lon};
        } catch (const skyhop::Error& e) {
            fail(std::string(field) + ": " + e.what());
        }
    }
    try {
        return value.cast<std::pair<double, double>>();
    } catch (const py::cast_error&) {
        fail(std::string(field) + ": expected (lat, lon), a Maidenhead locator or a call sign");
    }
}

bool vertical(const char* field, const std::string& pol) {
    if (pol == "H" || pol == "h") return false;
    if (pol == "V" || pol == "v") return true;
    fail(std::string(field) + ": polarization must be H or V");
}

// A band as a frequency alone (skyhop-predict's antennas: 10 m, horizontal, 0 dBi) or as the seven
// items of --band: (freq, home_ht_m, home_pol, home_gain, dx_ht_m, dx_pol, dx_gain).
skyhop::Band band(const py::handle& item) {
    skyhop::Band b;
    if (py::isinstance<py::float_>(item) || py::isinstance<py::int_>(item)) {
        b.freq_mhz = item.cast<double>();
        return b;
    }
    constexpr const char* FORM = "band: expected FREQ,HOME_HT_M,HOME_POL,HOME_GAIN,DX_HT_M,DX_POL,DX_GAIN";
    if (!py::isinstance<py::tuple>(item) && !py::isinstance<py::list>(item)) fail(FORM);
    const auto t = item.cast<py::sequence>();
    if (t.size() != 7) fail(FORM);
    b.freq_mhz = number("band", t[0]);
    b.home_height_m = number("band", t[1]);
    b.home_vertical = vertical("band", text("band", t[2]));
    b.home_gain_dbi = number("band", t[3]);
    b.dx_height_m = number("band", t[4]);
    b.dx_vertical = vertical("band", text("band", t[5]));
    b.dx_gain_dbi = number("band", t[6]);
    return b;
}

struct Settings {
    py::object utc, local, ssn, flux, bands, sea, atlas;
    bool long_path = false;
    int method = 0;  // the CCIR maps (3) where found, else 1, as the library's Query
    double power = 100, min_elev = 3;
};

// A month or a day as given: a whole number, else the named fault.
int whole_number(const char* field, const py::object& value) {
    if (!py::isinstance<py::int_>(value) || py::isinstance<py::bool_>(value))
        fail(std::string(field) + ": must be a whole number");
    return value.cast<int>();
}

// The ground at the bounces: the module's sea mask (none given), a SeaMask, a SEA-MAP.DAT path,
// or "all-sea" or "all-land".
void take_ground(const py::object& sea, skyhop::Query& q) {
    if (sea.is_none()) {
        q.sea_mask = default_sea_mask();
    } else if (py::isinstance<skyhop::SeaMask>(sea)) {
        q.sea_mask = sea.cast<skyhop::SeaMask>();
    } else {
        const std::string name = text("sea", sea);
        if (name == "all-sea")
            q.ground = skyhop::Ground::ALL_SEA;
        else if (name == "all-land")
            q.ground = skyhop::Ground::ALL_LAND;
        else
            q.sea_mask = skyhop::load_sea_mask(name);
    }
}

// The query of a call. Without a month the date is the clock's (UTC), and without utc and local
// too the moment; `now` is then the clock's reading ("2027-01-02T15:30Z"), else left empty.
skyhop::Query query(const py::object& home, const py::object& dx, const py::object& month, const py::object& day,
                    const Settings& s, bool needs_moment, std::string& now) {
    skyhop::Query q;
    std::tie(q.home_lat, q.home_lon) = position("home", home, s.atlas);
    if (!dx.is_none()) std::tie(q.dx_lat, q.dx_lon) = position("dx", dx, s.atlas);
    q.long_path = s.long_path;
    if (!s.utc.is_none() && !s.local.is_none()) fail("local: give one of local and utc");
    // A month without a moment is refused as before: the clock gives the moment only with the date.
    const bool clock_date = month.is_none(),
               clock_time = clock_date && needs_moment && s.utc.is_none() && s.local.is_none();
    if (needs_moment && !clock_date && s.utc.is_none() && s.local.is_none())
        fail("utc: give the moment as utc= or local= hours");
    const skyhop::Moment moment = clock_date || clock_time ? skyhop::now() : skyhop::Moment{};
    if (clock_date || clock_time) now = moment.text;
    q.month = clock_date ? moment.month : whole_number("month", month);
    q.day = day.is_none() ? (clock_date ? moment.day : 1) : whole_number("day", day);
    q.local_time = !s.local.is_none();
    if (needs_moment)
        q.time_h = clock_time ? moment.utc_h : (q.local_time ? number("local", s.local) : number("utc", s.utc));
    const int month_number = q.month;
    if (!s.ssn.is_none() && !s.flux.is_none()) fail("ssn: give one of ssn and flux");
    if (!s.ssn.is_none()) q.ssn = number("ssn", s.ssn);
    if (!s.flux.is_none()) q.flux = number("flux", s.flux);
    if (s.ssn.is_none() && s.flux.is_none() && month_number >= 1 && month_number <= 12) {
        const TableSsn found = table_ssn(month_number, py::none(), py::none());
        q.ssn = found.month ? found.month->r12 : BUILT_IN_SSN;
    }
    q.method = s.method;
    q.power_w = s.power;
    q.min_elev_deg = s.min_elev;
    if (!s.bands.is_none()) {
        q.bands.clear();
        if (py::isinstance<py::str>(s.bands) || !py::isinstance<py::iterable>(s.bands))
            fail("bands: expected a list of bands, got " + type_name(s.bands));
        for (const py::handle item : s.bands) q.bands.push_back(band(item));
    }
    take_ground(s.sea, q);
    return q;
}

using skyhop_python::area_dict;
using skyhop_python::day_rows;
using skyhop_python::day_table;
using skyhop_python::result_of_row;
using skyhop_python::row;

}  // namespace

PYBIND11_MODULE(skyhop, m) {
    m.doc() = "SKYHOP's HF propagation engine: one path, the 24-hour table, the area map, the DX atlas";
    // NumPy is the module's: without it the area came back as nested lists, 2.4 times slower,
    // and nothing said so (the first python3 on a PATH may be one without Debian's packages).
    try {
        py::module_::import("numpy");
    } catch (const py::error_already_set&) {
        const std::string python = py::module_::import("sys").attr("executable").cast<std::string>();
        throw py::import_error("skyhop needs NumPy, which this Python (" + python +
                               ") cannot import: install Debian's python3-numpy (apt-get install python3-numpy), "
                               "or run the Python it is installed for, /usr/bin/python3");
    }
    m.attr("__version__") = skyhop::version();
    m.def(
        "ccir_folder",
        []() -> py::object {
            const std::string folder = skyhop::ccir_folder();
            return folder.empty() ? py::none() : py::object(py::str(folder));
        },
        "The folder of the CCIR maps that method 3 (the default where found) reads, or None");
    static py::exception<skyhop::Error> error(m, "Error", PyExc_ValueError);
    // A value pybind11 cannot convert, anywhere a helper above does not catch it first, is the
    // caller's fault like any other: skyhop.Error, not RuntimeError.
    // The translator's type is pybind11's, a function of the exception_ptr by value.
    // NOLINTNEXTLINE(performance-unnecessary-value-param)
    py::register_exception_translator([](std::exception_ptr thrown) {
        try {
            if (thrown) std::rethrow_exception(thrown);
        } catch (const skyhop::Error& e) {
            error(e.what());
        } catch (const py::cast_error& e) {
            error(e.what());
        }
    });

    py::class_<skyhop::SeaMask>(m, "SeaMask")
        .def("is_sea", &skyhop::SeaMask::is_sea, py::arg("lat"), py::arg("lon"),
             "Sea at a point (degrees, north and EAST positive)");
    // Made for their registration alone: the classes have no methods of their own.
    [[maybe_unused]] const py::class_<skyhop::Atlas> atlas_class(m, "Atlas");
    [[maybe_unused]] const py::class_<skyhop::SunspotTable> sunspot_table_class(m, "SunspotTable");
    m.def(
        "load_sunspot_table",
        [](const py::object& path) {
            return path.is_none() ? skyhop::load_sunspot_table() : skyhop::load_sunspot_table(text("path", path));
        },
        py::arg("path") = py::none(), "SUNSPOT.TBL from a path, or found as skyhop-predict finds it");
    m.def("sunspot_number", &sunspot_number, py::arg("month"), py::arg("year") = py::none(),
          py::arg("table") = py::none(),
          "The sunspot number a call without ssn or flux takes for a month: a dict of ssn, source "
          "(\"table\" or \"built-in\"), year, month and kind (\"observed\", \"predicted\" or None)");
    m.def(
        "load_sea_mask",
        [](const py::object& path) {
            return path.is_none() ? skyhop::load_sea_mask() : skyhop::load_sea_mask(text("path", path));
        },
        py::arg("path") = py::none(), "SEA-MAP.DAT from a path, or found as skyhop-predict finds it");
    m.def(
        "load_atlas",
        [](const py::object& folder) {
            return folder.is_none() ? skyhop::load_atlas() : skyhop::load_atlas(text("folder", folder));
        },
        py::arg("folder") = py::none(),
        "SKYHOP.ATL and PREFIX.ATL from a folder, or found as skyhop-predict finds them");
    m.def(
        "locate",
        [](const std::string& call, const py::object& atlas) {
            const skyhop::Station s = locate(call, atlas);
            py::dict d;
            d["prefix"] = s.prefix, d["name"] = s.name, d["lat"] = s.lat, d["lon"] = s.lon;
            d["from_range"] = s.from_range;
            return d;
        },
        py::arg("call"), py::arg("atlas") = py::none(),
        "A call sign or prefix's atlas record, as skyhop's F1 finds it");

#define SKYHOP_SETTINGS_ARGS                                                                                 \
    py::kw_only(), py::arg("utc") = py::none(), py::arg("local") = py::none(), py::arg("long_path") = false, \
                   py::arg("ssn") = py::none(), py::arg("flux") = py::none(), py::arg("method") = 0,         \
                   py::arg("power") = 100.0, py::arg("min_elev") = 3.0, py::arg("bands") = py::none(),       \
                   py::arg("sea") = py::none(), py::arg("atlas") = py::none()
    auto settings = [](const py::object& utc, const py::object& local, bool long_path, const py::object& ssn,
                       const py::object& flux, int method, double power, double min_elev, const py::object& bands,
                       const py::object& sea, const py::object& atlas) {
        return Settings{utc, local, ssn, flux, bands, sea, atlas, long_path, method, power, min_elev};
    };
    m.def(
        "predict",
        [settings](const py::object& home, const py::object& dx, const py::object& month, const py::object& day,
                   const py::object& utc, const py::object& local, bool long_path, const py::object& ssn,
                   const py::object& flux, int method, double power, double min_elev, const py::object& bands,
                   const py::object& sea, const py::object& atlas) {
            std::string now;
            const skyhop::Query q = query(
                home, dx, month, day,
                settings(utc, local, long_path, ssn, flux, method, power, min_elev, bands, sea, atlas), true, now);
            skyhop::Result r;
            {
                py::gil_scoped_release unlocked;
                r = skyhop::predict(q);
            }
            return row(r, now);
        },
        py::arg("home"), py::arg("dx"), py::arg("month") = py::none(), py::arg("day") = py::none(),
        SKYHOP_SETTINGS_ARGS,
        "One moment (utc= or local= hours; without them and a month, now): a dict of skyhop-predict's "
        "columns, with \"now\" where the clock gave the date or the moment");
    m.def(
        "day",
        [settings](const py::object& home, const py::object& dx, const py::object& month, const py::object& day,
                   const py::object& utc, const py::object& local, bool long_path, const py::object& ssn,
                   const py::object& flux, int method, double power, double min_elev, const py::object& bands,
                   const py::object& sea, const py::object& atlas) {
            std::string now;
            const skyhop::Query q = query(
                home, dx, month, day,
                settings(utc, local, long_path, ssn, flux, method, power, min_elev, bands, sea, atlas), false, now);
            const std::vector<skyhop::Result> rows = day_rows(q);
            py::list out;
            for (const skyhop::Result& r : rows) out.append(row(r, now));
            return out;
        },
        py::arg("home"), py::arg("dx"), py::arg("month") = py::none(), py::arg("day") = py::none(),
        SKYHOP_SETTINGS_ARGS, "The 24-hour table: 25 dicts, GMT 0 to 24 (without a month, today's)");
    m.def(
        "day_table",
        [settings](const py::object& home, const py::object& dx, const py::object& month, const py::object& day,
                   const py::object& utc, const py::object& local, bool long_path, const py::object& ssn,
                   const py::object& flux, int method, double power, double min_elev, const py::object& bands,
                   const py::object& sea, const py::object& atlas) {
            std::string now;
            const skyhop::Query q = query(
                home, dx, month, day,
                settings(utc, local, long_path, ssn, flux, method, power, min_elev, bands, sea, atlas), false, now);
            const std::vector<skyhop::Result> rows = day_rows(q);
            return day_table(rows, q.bands.size());
        },
        py::arg("home"), py::arg("dx"), py::arg("month") = py::none(), py::arg("day") = py::none(),
        SKYHOP_SETTINGS_ARGS,
        "The 24-hour table as day() computes it, as a NumPy structured array of 25 records, GMT 0 to 24: "
        "table[\"muf\"] the 25 MUFs, table[\"prcv\"][hour][band] (the band columns f, ltx, lrx, lref, labs, "
        "prcv and open are arrays over the bands)");
    m.def(
        "area",
        [settings](const py::object& home, const py::object& month, const py::object& day, double step,
                   const py::object& utc, const py::object& local, bool long_path, const py::object& ssn,
                   const py::object& flux, int method, double power, double min_elev, const py::object& bands,
                   const py::object& sea, const py::object& atlas, unsigned threads) {
            std::string now;
            const skyhop::Query q = query(
                home, py::none(), month, day,
                settings(utc, local, long_path, ssn, flux, method, power, min_elev, bands, sea, atlas), true, now);
            skyhop::Area a;
            {
                py::gil_scoped_release unlocked;
                a = skyhop::area(q, step, threads);
            }
            py::dict d = area_dict(a);
            if (!now.empty()) d["now"] = now;
            return d;
        },
        py::arg("home"), py::arg("month") = py::none(), py::arg("day") = py::none(), py::arg("step") = 1.0,
        SKYHOP_SETTINGS_ARGS, py::arg("threads") = 0U,
        "The area map from home at one moment: grids of rows (lat, from the south pole) x columns (lon); "
        "threads 0: one a CPU the process may run on");
#undef SKYHOP_SETTINGS_ARGS
    m.def(
        "reliability",
        [](const py::object& result, py::ssize_t band, const std::string& mode, const std::string& noise) {
            const skyhop::Result r = result_of_row(result);
            if (band < 0) fail("band: " + std::to_string(band) + " is not a band of the result (numbered from 0)");
            const skyhop::Reliability rel = skyhop::reliability(r, static_cast<std::size_t>(band), mode, noise);
            py::dict d;
            d["p_below_muf"] = rel.p_below_muf, d["noise_dbw"] = rel.noise_dbw, d["snr_db"] = rel.snr_db;
            d["p_snr"] = rel.p_snr, d["reliability"] = rel.reliability;
            return d;
        },
        py::arg("result"), py::arg("band"), py::arg("mode") = "SSB", py::arg("noise") = "residential",
        "One band of a row of predict(), day() or day_table() (band from 0): its reliability for the mode at the "
        "site's "
        "noise, as skyhop-predict's --mode prints it");
    m.def(
        "path",
        [](const py::object& home, const py::object& dx, bool long_path, const py::object& atlas) {
            skyhop::Query q;
            std::tie(q.home_lat, q.home_lon) = position("home", home, atlas);
            std::tie(q.dx_lat, q.dx_lon) = position("dx", dx, atlas);
            q.long_path = long_path;
            const skyhop::Path p = skyhop::path(q);
            py::dict d;
            d["range_km"] = p.range_km, d["range_nm"] = p.range_nm, d["azimuth_deg"] = p.azimuth_deg;
            return d;
        },
        py::arg("home"), py::arg("dx"), py::kw_only(), py::arg("long_path") = false, py::arg("atlas") = py::none(),
        "Range and azimuth of the great circle");
}
