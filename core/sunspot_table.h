// The monthly smoothed sunspot number (R12) of SUNSPOT.TBL, observed and predicted, as a value:
// the parse of the file's text, the lookup of one month, and the choice of the sunspot number a
// prediction runs with when none is given (the table's month, else the settings' number).
//
// The text: '#' comment lines (the sources and their issue dates) and blank lines, and one line a
// month "YYYY MM R12 KIND", the fields separated by blanks, KIND "observed" or "predicted", the
// months in increasing order, each once. Any other line makes the whole table unusable: a table
// cut short mid-line or mangled by an edit must not hand out a wrong month's number.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/types.h"

enum class SunspotKind { observed, predicted };

struct SunspotMonth {
    int year = 0;
    int month = 0;  // 1..12
    real r12 = 0;   // 0..SUNSPOT_TABLE_MAX_R12
    SunspotKind kind = SunspotKind::observed;
};

struct SunspotTable {
    std::vector<SunspotMonth> months;  // in increasing order of (year, month), each month once
    bool empty() const { return months.empty(); }
};

// The span of the sunspot number the engine is proven finite over, which every table value is in.
inline constexpr real SUNSPOT_TABLE_MAX_R12 = 300;
inline constexpr int SUNSPOT_TABLE_FIRST_YEAR = 1700, SUNSPOT_TABLE_LAST_YEAR = 9999;

// The table of the text. False with the 1-based line at fault and why ("line 12: expected
// \"YYYY MM R12 observed|predicted\", got \"2026 03 1\""); the table is then left empty.
bool parse_sunspot_table(std::string_view text, SunspotTable& table, std::string& why);

// The table's R12 and its kind for a month. False (r12 and kind untouched) outside the table, for
// a month the table leaves out, and for a month outside 1..12.
bool sunspot_for_month(const SunspotTable& table, int year, int month, real& r12, SunspotKind& kind);

const char* sunspot_kind_name(SunspotKind kind);  // "observed", "predicted"

// The year of the occurrence of `month` nearest to the date given (today's UTC date, for a
// question that names a month but no year): the one of the year before, the same year and the year
// after whose middle (its 15th) lies fewest days from that date; of two as near, the later.
int nearest_year_of_month(int month, int year, int month_now, int day_now);

// Where the sunspot number of a prediction came from: the question itself, the table's month, or
// the fallback of the settings (SKYHOP.DEF's number) outside the table.
enum class SsnSource { request, table, settings };

struct SsnChoice {
    real ssn = 0;
    SsnSource source = SsnSource::settings;
    SunspotKind kind = SunspotKind::observed;  // the table's kind, when the source is the table
    int year = 0, month = 0;                   // the month looked up
};
// The table's R12 for the month, else `fallback` (the settings' number) with the source settings.
SsnChoice sunspot_choice(const SunspotTable& table, int year, int month, real fallback);
