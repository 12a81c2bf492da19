// The module's results: a prediction's row as a dict of skyhop-predict's columns (and back, for
// the reliability), the area's grids as NumPy arrays, and the 24-hour table as a structured array.
#include "skyhop_rows.h"

#include <pybind11/numpy.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace skyhop_python {

namespace {

[[noreturn]] void fail(const std::string& text) { throw skyhop::Error(text); }

}  // namespace

namespace {

// The row dicts' keys, made once as interned strings: a dict of a row was mostly the making and
// hashing of its 16 key strings (predict() is one row, day() 25).
enum RowKey {
    GMT,
    LOCAL_TIME,
    UTC,
    HOPS,
    MUF,
    LUF,
    E_CUTOFF,
    ELEVATION,
    BANDS,
    F,
    LTX,
    LRX,
    LREF,
    LABS,
    PRCV,
    OPEN,
    KEY_COUNT
};
PyObject* row_key(RowKey k) {
    static PyObject* const* const keys = [] {
        static const char* const names[KEY_COUNT] = {"gmt",      "local_time", "utc",   "hops", "muf", "luf",
                                                     "e_cutoff", "elevation",  "bands", "f",    "ltx", "lrx",
                                                     "lref",     "labs",       "prcv",  "open"};
        auto* made = new PyObject*[KEY_COUNT];  // kept for the life of the interpreter
        for (int i = 0; i < KEY_COUNT; ++i) made[i] = PyUnicode_InternFromString(names[i]);
        return made;
    }();
    return keys[k];
}

// Sets d[key] to value, which it takes over; a value that could not be made is the error set.
void set_item(PyObject* d, RowKey key, PyObject* value) {
    if (value == nullptr) throw py::error_already_set();
    const int fault = PyDict_SetItem(d, row_key(key), value);
    Py_DECREF(value);
    if (fault != 0) throw py::error_already_set();
}

}  // namespace

// The 24-hour table of a query, the interpreter left free while the engine works.
std::vector<skyhop::Result> day_rows(const skyhop::Query& q) {
    py::gil_scoped_release unlocked;
    return skyhop::day(q);
}

py::dict row(const skyhop::Result& r, const std::string& now) {
    py::list bands(r.bands.size());
    for (std::size_t i = 0; i < r.bands.size(); ++i) {
        const skyhop::BandResult& b = r.bands[i];
        py::dict d;
        set_item(d.ptr(), F, PyFloat_FromDouble(b.freq_mhz));
        set_item(d.ptr(), LTX, PyFloat_FromDouble(b.ltx));
        set_item(d.ptr(), LRX, PyFloat_FromDouble(b.lrx));
        set_item(d.ptr(), LREF, PyFloat_FromDouble(b.lref));
        set_item(d.ptr(), LABS, PyFloat_FromDouble(b.labs));
        set_item(d.ptr(), PRCV, PyFloat_FromDouble(b.prcv));
        set_item(d.ptr(), OPEN, PyBool_FromLong(b.open ? 1 : 0));
        bands[i] = std::move(d);
    }
    py::dict d;
    set_item(d.ptr(), GMT, PyFloat_FromDouble(r.gmt));
    set_item(d.ptr(), LOCAL_TIME, PyFloat_FromDouble(r.local_time));
    set_item(d.ptr(), UTC, PyFloat_FromDouble(r.utc));
    set_item(d.ptr(), HOPS, PyLong_FromLong(r.hops));
    set_item(d.ptr(), MUF, PyFloat_FromDouble(r.muf));
    set_item(d.ptr(), LUF, PyFloat_FromDouble(r.luf));
    set_item(d.ptr(), E_CUTOFF, PyFloat_FromDouble(r.e_cutoff));
    set_item(d.ptr(), ELEVATION, PyFloat_FromDouble(r.elevation_deg));
    set_item(d.ptr(), BANDS, bands.release().ptr());
    if (!now.empty()) d["now"] = now;  // the clock's reading, where it gave the date or the moment
    return d;
}

// A row dict back into the library's result, as far as the reliability reads it: the MUF, the LUF
// and each band's frequency and received power. A dict that is not a row is a fault, not a crash.
skyhop::Result result_of_row(const py::object& row) {
    try {
        skyhop::Result r;
        if (!py::isinstance<py::dict>(row)) {
            // A record of day_table(): the band columns are arrays over the bands.
            r.muf = row["muf"].cast<double>();
            r.luf = row["luf"].cast<double>();
            const py::object freqs = row["f"], prcv = row["prcv"];
            const auto n = py::len(freqs);
            for (std::size_t b = 0; b < n; ++b) {
                skyhop::BandResult band;
                band.freq_mhz = freqs[py::int_(b)].cast<double>();
                band.prcv = prcv[py::int_(b)].cast<double>();
                r.bands.push_back(band);
            }
            return r;
        }
        const auto d = row.cast<py::dict>();
        r.muf = d["muf"].cast<double>();
        r.luf = d["luf"].cast<double>();
        for (const py::handle item : d["bands"]) {
            const auto band = item.cast<py::dict>();
            skyhop::BandResult b;
            b.freq_mhz = band["f"].cast<double>();
            b.prcv = band["prcv"].cast<double>();
            r.bands.push_back(b);
        }
        return r;
    } catch (const py::error_already_set&) {
        fail("result: expected a row of predict() or day()");
    } catch (const py::cast_error&) {
        fail("result: expected a row of predict() or day()");
    }
}

namespace {

// One value of every cell as a rows x columns grid (bands x rows x columns for a per-band value).
template <typename T, typename Value>
py::object grid(const skyhop::Area& a, int planes, Value value) {
    const auto rows = static_cast<std::size_t>(a.rows), columns = static_cast<std::size_t>(a.columns);
    const auto depth = static_cast<std::size_t>(planes);
    std::vector<py::ssize_t> shape{a.rows, a.columns};
    if (planes > 0) shape.insert(shape.begin(), planes);
    py::array_t<T> out(shape);
    T* data = out.mutable_data();
    for (std::size_t p = 0; p < std::max<std::size_t>(depth, 1); ++p)
        for (std::size_t i = 0; i < rows * columns; ++i) data[p * rows * columns + i] = value(a.cells[i], p);
    return py::object(std::move(out));
}

}  // namespace

py::dict area_dict(const skyhop::Area& a) {
    py::array_t<double> lat(a.rows), lon(a.columns);
    for (int r = 0; r < a.rows; ++r) lat.mutable_data()[r] = a.lat_deg(r);
    for (int c = 0; c < a.columns; ++c) lon.mutable_data()[c] = a.lon_deg(c);
    py::dict d;
    d["step"] = a.step_deg, d["utc"] = a.utc;
    d["lat"] = lat;
    d["lon"] = lon;
    using Cell = const skyhop::AreaCell&;
    d["muf"] = grid<double>(a, 0, [](Cell c, std::size_t) { return c.muf; });
    d["luf"] = grid<double>(a, 0, [](Cell c, std::size_t) { return c.luf; });
    d["e_cutoff"] = grid<double>(a, 0, [](Cell c, std::size_t) { return c.e_cutoff; });
    d["elevation"] = grid<double>(a, 0, [](Cell c, std::size_t) { return c.elevation_deg; });
    d["range_km"] = grid<double>(a, 0, [](Cell c, std::size_t) { return c.range_km; });
    d["azimuth"] = grid<double>(a, 0, [](Cell c, std::size_t) { return c.azimuth_deg; });
    d["hops"] = grid<int>(a, 0, [](Cell c, std::size_t) { return c.hops; });
    d["prcv"] = grid<double>(a, a.band_count, [](Cell c, std::size_t b) { return c.prcv_db[b]; });
    d["open"] = grid<bool>(a, a.band_count, [](Cell c, std::size_t b) { return ((c.open_bands >> b) & 1U) != 0; });
    return d;
}

namespace {

// day_table()'s rows: one record a row, the row's columns by their CSV names and each band
// column an array over the bands (table["prcv"][hour][band]). The layout is packed, as the dtype
// built from the list is, so the rows are written straight into the array's memory; the dtype of
// each band count is built once and kept on the module.
constexpr const char* ROW_FIELDS[] = {"gmt", "local_time", "utc", "hops", "muf", "luf", "e_cutoff", "elevation"};
constexpr const char* BAND_FIELDS[] = {"f", "ltx", "lrx", "lref", "labs", "prcv"};

py::dtype day_dtype(std::size_t bands) {
    py::module_ self = py::module_::import("skyhop");
    if (!py::hasattr(self, "_day_dtypes")) self.attr("_day_dtypes") = py::dict();
    py::dict cache = self.attr("_day_dtypes");
    const py::int_ key(bands);
    if (cache.contains(key)) return cache[key].cast<py::dtype>();
    py::list fields;
    for (const char* name : ROW_FIELDS)
        fields.append(py::make_tuple(name, std::string(name) == "hops" ? "<i8" : "<f8"));
    for (const char* name : BAND_FIELDS) fields.append(py::make_tuple(name, "<f8", py::make_tuple(bands)));
    fields.append(py::make_tuple("open", "?", py::make_tuple(bands)));
    py::dtype dtype = py::module_::import("numpy").attr("dtype")(fields);
    cache[key] = dtype;
    return dtype;
}

template <typename T>
std::byte* put(std::byte* at, T value) {
    std::memcpy(at, &value, sizeof value);
    return at + sizeof value;
}

}  // namespace

py::array day_table(const std::vector<skyhop::Result>& rows, std::size_t bands) {
    py::array table(day_dtype(bands), std::vector<py::ssize_t>{static_cast<py::ssize_t>(rows.size())});
    auto* at = static_cast<std::byte*>(table.mutable_data());
    for (const skyhop::Result& r : rows) {
        at = put(at, r.gmt), at = put(at, r.local_time), at = put(at, r.utc);
        at = put(at, static_cast<std::int64_t>(r.hops));
        at = put(at, r.muf), at = put(at, r.luf), at = put(at, r.e_cutoff), at = put(at, r.elevation_deg);
        for (double skyhop::BandResult::*field :
             {&skyhop::BandResult::freq_mhz, &skyhop::BandResult::ltx, &skyhop::BandResult::lrx,
              &skyhop::BandResult::lref, &skyhop::BandResult::labs, &skyhop::BandResult::prcv})
            for (std::size_t b = 0; b < bands; ++b) at = put(at, r.bands[b].*field);
        for (std::size_t b = 0; b < bands; ++b) at = put(at, r.bands[b].open);
    }
    return table;
}

}  // namespace skyhop_python
