// Reading SUNSPOT.TBL through the guarded whole-file read, and the UTC date of the system clock.
#include "platform/sunspot_file.h"

#include <ctime>

#include "platform/console.h"
#include "platform/data_search.h"

namespace platform {

SunspotLoad load_sunspot_table(const std::string& path) {
    SunspotLoad load;
    load.path = path;
    std::string text, why;
    if (!read_regular_file(path, TEXT_FILE_MAX_BYTES, text, why)) {
        load.fault = "cannot be read: " + why;
        return load;
    }
    if (!parse_sunspot_table(text, load.table, why)) load.fault = why;
    return load;
}

SunspotLoad load_sunspot_table() {
    const DataSearch search = find_data_file(SUNSPOT_TABLE_NAME);
    if (search.found.empty()) return {};
    return load_sunspot_table(search.found);
}

UtcDate utc_today() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    UtcDate date;
    if (now == static_cast<std::time_t>(-1) || gmtime_r(&now, &utc) == nullptr) return date;
    date.year = utc.tm_year + 1900;
    date.month = utc.tm_mon + 1;
    date.day = utc.tm_mday;
    return date;
}

}  // namespace platform
