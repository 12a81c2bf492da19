// One rule for each number the operator sets: its range, inclusive at both ends, and its start
// value. SKYHOP.DEF's reader, the option screens, skyhop-predict's flags, the server's requests, the
// library and the Python module all take a value by these, so one value means the same to each:
// a sunspot number of 1000 in SKYHOP.DEF was once held to 300 by the HamClock endpoints, named as
// 1000 by the JSON API while the engine used 500, refused by skyhop-predict --defaults and printed
// as it stood by the window.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>

struct SettingRule {
    const char* name;  // as messages name it: "sunspot number"
    const char* unit;  // after a number: " W", " degrees", "" for none
    double low, high;  // inclusive
    double start;      // the value of a setting never given, and of one that does not read

    // In double precision: a bound kept in single precision (0.001f is 0.00100000005) once refused
    // the lowest power the server documents, 0.001, itself. Not a number is outside.
    bool contains(double value) const { return value >= low && value <= high; }
    // The nearer end for a value outside; the start value for one that is not a number.
    double held(double value) const {
        if (std::isnan(value)) return start;
        return value < low ? low : value > high ? high : value;
    }
    // "0..300", "-90..90"
    std::string range_text() const {
        char text[64];
        std::snprintf(text, sizeof text, "%g..%g", low, high);
        return text;
    }
    // "sunspot number 1000 held to 300 (range -103.78..300)"
    std::string held_text(double value) const {
        char text[160];
        std::snprintf(text, sizeof text, "%s %g%s held to %g%s (range %s)", name, value, unit, held(value), unit,
                      range_text().c_str());
        return text;
    }
};

namespace setting_rule {

// Positions: degrees, longitude EAST positive.
inline constexpr SettingRule HOME_LAT{"home latitude", " degrees", -90, 90, 40};
inline constexpr SettingRule HOME_LON{"home longitude", " degrees", -180, 180, -75};
// A sunspot number: the models are proven finite from the number of a solar flux of 0 (-103.78,
// which the option screen's flux entry of 0 gives) to 300. The requests and flags that take a
// sunspot number itself, not a flux, start at 0 (SSN_GIVEN_LOW).
inline constexpr SettingRule SUNSPOT_NUMBER{"sunspot number", "", -103.78, 300, 100};
inline constexpr double SSN_GIVEN_LOW = 0;
inline constexpr SettingRule TX_POWER_W{"power", " W", 0, 10000, 100};
// The server's requests ask for a power with figures to show: from 1 mW (0 W has no signal).
inline constexpr double POWER_ASKED_LOW_W = 0.001;
// A launch angle below 0 points into the ground; above 60 degrees the hops grow so short that
// every path has thousands of them.
inline constexpr SettingRule MIN_ELEVATION_DEG{"minimum elevation", " degrees", 0, 60, 3};
inline constexpr SettingRule BAND_MHZ{"band frequency", " MHz", 1, 100, 14.2};
inline constexpr SettingRule ANTENNA_HEIGHT_M{"antenna height", " m", 0, 100, 10};
inline constexpr SettingRule ANTENNA_GAIN_DBI{"antenna gain", " dBi", -100, 100, 2.1};

}  // namespace setting_rule
