// The sunspot number of a request that gives none: SUNSPOT.TBL's month, else SKYHOP.DEF's.
#include "core/setting_rules.h"
#include "serve/service.h"

namespace serve {

SsnChoice unrequested_ssn(const Service& service, int year, int month) {
    if (year == 0) {
        // A month without a year (the JSON API's, a HamClock request without YEAR): the occurrence
        // of that month nearest to today's UTC date.
        const platform::UtcDate today = service.today ? service.today() : platform::UtcDate{};
        year = nearest_year_of_month(month, today.year, today.month, today.day);
    }
    // SKYHOP.DEF's reader holds the number to its rule already; settings made otherwise are held
    // by the same rule, so the number a reply names is the one the engine gets.
    const auto settings_ssn = static_cast<real>(setting_rule::SUNSPOT_NUMBER.held(service.settings.sunspot_number));
    return sunspot_choice(service.sunspots, year, month, settings_ssn);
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
