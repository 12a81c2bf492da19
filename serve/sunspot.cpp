// The sunspot number of a request that gives none: SUNSPOT.TBL's month, else SKYHOP.DEF's.
#include <algorithm>

#include "serve/service.h"

namespace serve {

namespace {

// The span the engine is proven finite over.
constexpr real MAX_SSN = 300;

}  // namespace

SsnChoice unrequested_ssn(const Service& service, int year, int month) {
    if (year == 0) {
        // A month without a year (the JSON API's, a HamClock request without YEAR): the occurrence
        // of that month nearest to today's UTC date.
        const platform::UtcDate today = service.today ? service.today() : platform::UtcDate{};
        year = nearest_year_of_month(month, today.year, today.month, today.day);
    }
    return sunspot_choice(service.sunspots, year, month, std::clamp(service.settings.sunspot_number, 0.0f, MAX_SSN));
}

const char* ssn_source_name(SsnSource source) {
    switch (source) {
        case SsnSource::request:
            return "request";
        case SsnSource::table:
            return "table";
        case SsnSource::settings:
            break;
    }
    return "SKYHOP.DEF";
}

}  // namespace serve
