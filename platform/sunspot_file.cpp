// Reading SUNSPOT.TBL through the guarded whole-file read, and the UTC date of the system clock.
#include "platform/sunspot_file.h"

#include "platform/data_search.h"
#include "platform/files.h"
#include "platform/utc_clock.h"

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
    const UtcMoment now = utc_now();
    return {now.year, now.month, now.day};
}

}  // namespace platform
