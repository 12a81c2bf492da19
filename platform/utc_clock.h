// The system clock as every program reads "now" (UTC), and UTC moments as dates.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The system clock, since 1970-01-01 00:00 UTC: the one place every program reads "now". For
// tests, $SKYHOP_NOW (YYYY-MM-DDTHH:MMZ, e.g. 2027-01-02T15:30Z) fixes it for the whole process;
// a value of another form is said on stderr once and the system clock is used.
constexpr const char* NOW_VARIABLE = "SKYHOP_NOW";
double system_utc_seconds();
// "YYYY-MM-DDTHH:MMZ" or "YYYY-MM-DDTHH:MM:SSZ" as seconds since 1970-01-01 00:00 UTC.
std::optional<double> parse_utc_moment(std::string_view text);
struct UtcMoment {
    int year = 2000, month = 1, day = 1, hour = 0, minute = 0;
};
UtcMoment utc_moment_of(double seconds);      // 2000-01-01 00:00 for a value no calendar holds
UtcMoment utc_now();                          // system_utc_seconds() as a date and time
std::string moment_text(const UtcMoment& m);  // 2027-01-02T15:30Z
// Days since 1970-01-01 of a civil date (proleptic Gregorian), and back.
long days_from_civil(long y, unsigned m, unsigned d);
void civil_from_days(long z, long& y, unsigned& m, unsigned& d);

}  // namespace platform
