// The module's results (python/skyhop_rows.cpp): each comes as skyhop-predict's columns name it.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstddef>
#include <string>
#include <vector>

#include "skyhop/skyhop.h"

namespace skyhop_python {

namespace py = pybind11;

// The 24-hour table of a query, the interpreter left free while the engine works.
std::vector<skyhop::Result> day_rows(const skyhop::Query& q);
// A row as a dict of skyhop-predict's CSV columns, its bands a list of dicts; "now" when the clock
// gave the date or the moment.
py::dict row(const skyhop::Result& r, const std::string& now = "");
// A row dict (or a day_table() record) back into the library's result, as far as the reliability
// reads it; anything else raises skyhop.Error.
skyhop::Result result_of_row(const py::object& row);
// The area as a dict of NumPy grids, rows (lat, from the south pole) x columns (lon).
py::dict area_dict(const skyhop::Area& a);
// The rows as a NumPy structured array, one record a row (day_table()).
py::array day_table(const std::vector<skyhop::Result>& rows, std::size_t bands);

}  // namespace skyhop_python
