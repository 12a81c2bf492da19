// The sunspot number of a run that gives none, from SUNSPOT.TBL.
#include "predict/sunspot_choice.h"

#include <cstdio>
#include <ostream>
#include <string>

#include "platform/sunspot_file.h"

namespace {

std::string month_text(int year, int month) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d", year % 10000, month % 100);
    return text;
}

}  // namespace

bool choose_sunspot_number(PredictOptions& o, Settings& state, const platform::SunspotLoad& load, std::ostream& err) {
    o.ssn_month.clear();
    o.ssn_kind.clear();
    if (o.ssn_set || o.flux_set) {
        o.ssn_source = "option";
        return true;
    }
    if (!load.fault.empty()) {
        err << "skyhop-predict: " << load.path << ": " << load.fault << " (give --ssn N, or mend or remove the file)\n";
        return false;
    }
    // --date names a month and a day but no year: the table is read for the occurrence of that
    // month nearest to today's UTC date.
    const platform::UtcDate today = platform::utc_today();
    const int year = nearest_year_of_month(o.month, today.year, today.month, today.day);
    const SsnChoice choice = sunspot_choice(load.table, year, o.month, state.sunspot_number);
    state.sunspot_number = choice.ssn;
    if (choice.source == SsnSource::table) {
        o.ssn_source = "table";
        o.ssn_month = month_text(year, o.month);
        o.ssn_kind = sunspot_kind_name(choice.kind);
    } else {
        o.ssn_source = o.defaults_file.empty() ? "built-in" : "SKYHOP.DEF";
    }
    return true;
}
