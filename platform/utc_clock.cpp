// The system clock as the programs read "now", and the calendar arithmetic of UTC moments. No
// screen and no SDL: the library and the server link it as the window program does.
#include "platform/utc_clock.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "core/calendar.h"

namespace platform {

long days_from_civil(long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long>(doe) - 719468;
}

void civil_from_days(long z, long& y, unsigned& m, unsigned& d) {
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

// The system's time is counted from 1970-01-01 00:00 UTC whatever the zone (TZ) says. Every "now"
// of the programs comes from here: the window's clock at start, skyhop-predict's, the library's
// and the server's default moment, and the sunspot table's "today".
double system_utc_seconds() {
    static const std::optional<double> fixed = []() -> std::optional<double> {
        const char* text = std::getenv(NOW_VARIABLE);
        if (text == nullptr || *text == '\0') return std::nullopt;
        const std::optional<double> moment = parse_utc_moment(text);
        if (!moment)
            std::fprintf(stderr, "skyhop: %s=%s is not YYYY-MM-DDTHH:MMZ; the system clock is used\n", NOW_VARIABLE,
                         text);
        return moment;
    }();
    return fixed ? *fixed : static_cast<double>(std::time(nullptr));
}

std::optional<double> parse_utc_moment(std::string_view text) {
    // "YYYY-MM-DDTHH:MMZ", seconds optional ("...THH:MM:SSZ")
    unsigned mo = 0, d = 0, h = 0, mi = 0, sec = 0;
    long y = 0;
    char zulu = 0, tail = 0;
    const std::string t(text);
    int n = std::sscanf(t.c_str(), "%4ld-%2u-%2uT%2u:%2u%c%c", &y, &mo, &d, &h, &mi, &zulu, &tail);
    if (n == 7 && zulu == ':') {
        n = std::sscanf(t.c_str(), "%4ld-%2u-%2uT%2u:%2u:%2u%c%c", &y, &mo, &d, &h, &mi, &sec, &zulu, &tail);
        if (n != 7) return std::nullopt;
    } else if (n != 6) {
        return std::nullopt;
    }
    if (zulu != 'Z' || y < 1 || y > 9999 || h > 23 || mi > 59 || sec > 59) return std::nullopt;
    if (!date_exists(static_cast<int>(y), static_cast<int>(mo), static_cast<int>(d))) return std::nullopt;
    return days_from_civil(y, mo, d) * 86400.0 + h * 3600.0 + mi * 60.0 + sec;
}

UtcMoment utc_moment_of(double seconds) {
    UtcMoment m;
    if (!std::isfinite(seconds) || std::fabs(seconds) > 3e11) return m;
    const long secs = static_cast<long>(std::floor(seconds));
    long y;
    unsigned mo, d;
    civil_from_days(secs >= 0 ? secs / 86400 : (secs - 86399) / 86400, y, mo, d);
    const long in_day = ((secs % 86400) + 86400) % 86400;
    m.year = static_cast<int>(y);
    m.month = static_cast<int>(mo);
    m.day = static_cast<int>(d);
    m.hour = static_cast<int>(in_day / 3600);
    m.minute = static_cast<int>(in_day / 60 % 60);
    return m;
}

UtcMoment utc_now() { return utc_moment_of(system_utc_seconds()); }

std::string moment_text(const UtcMoment& m) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02dZ", m.year % 10000, m.month % 100, m.day % 100,
                  m.hour % 100, m.minute % 100);
    return text;
}

}  // namespace platform
