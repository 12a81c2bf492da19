// SUNSPOT.TBL, the shipped table of the monthly smoothed sunspot number, read from where the data
// search finds it; and today's UTC date, which picks the year of a question that names only a month.
#pragma once

#include <string>

#include "core/sunspot_table.h"

namespace platform {

inline constexpr const char* SUNSPOT_TABLE_NAME = "SUNSPOT.TBL";

struct SunspotLoad {
    SunspotTable table;  // empty when not found or not usable
    std::string path;    // the file read; empty when none was found
    std::string fault;   // why a file found could not be used ("line 3: ..."), else empty
};
// The first SUNSPOT.TBL of the data search (the current folder first), read when it is a regular
// file of at most 1 MB and parsed whole. Not found is no fault: the table is then empty.
SunspotLoad load_sunspot_table();
// The table of one named file; a missing file is a fault here.
SunspotLoad load_sunspot_table(const std::string& path);

struct UtcDate {
    int year = 2000, month = 1, day = 1;
};
UtcDate utc_today();  // the system clock's date in UTC (utc_now())

}  // namespace platform
