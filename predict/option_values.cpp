// skyhop-predict's option values: the number, clock, coordinate and band forms, and a position.
#include "predict/option_values.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "core/locator.h"
#include "core/text.h"

namespace predict_values {

// Reads option text into numbers, clock hours, bands and positions, answering false instead of
// guessing at a malformed value. parse_number, parse_whole and split do the groundwork, and the
// larger forms cut the text up, convert the parts and then check the ranges. parse_position writes
// its results only on success, whereas parse_band fills the band as it goes, so a band is to be
// used only after true.
std::string lower(std::string_view text) {
    std::string t(text);
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF, which a plain char may hold.
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t;
}

// A whole decimal number and nothing else: no blanks, no hexadecimal, no "nan" or "inf".
bool parse_number(std::string_view text, real& value) {
    // The form is checked first because strtod by itself would take leading blanks, hexadecimal,
    // nan and inf.
    if (!plain_decimal_form(text)) return false;
    // strtod needs a terminated string, which a view does not promise.
    const std::string t(text);
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    // The whole text must be used up; a number too large for a double comes back infinite and is
    // refused here.
    if (end != t.c_str() + t.size() || !std::isfinite(v)) return false;
    // Keeps the narrowing to real well inside even a float's range of about 3.4e38.
    if (std::fabs(v) > 1e30) return false;
    value = static_cast<real>(v);
    return true;
}

bool parse_whole(std::string_view text, int& value) {
    // Four digits reach 9999 at most, so the sum below cannot overflow. Leading zeros pass, so 07
    // is 7; a sign does not.
    if (text.empty() || text.size() > 4) return false;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    value = v;
    return true;
}

// Empty parts are kept: "a,,b" gives three parts and an empty text gives one. The parts are views
// into text, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char at) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(at, start);
        parts.push_back(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) return parts;
        start = comma + 1;
    }
}

std::string stream_number(real value) {
    std::ostringstream t;
    t << value;
    return t.str();
}

bool in_range(real value, real low, real high) { return value >= low && value <= high; }

namespace {

// One coordinate with an optional hemisphere letter: "40", "-75.5", "40N", "75w".
bool parse_coordinate(std::string_view text, bool is_lat, real& value) {
    if (text.empty()) return false;
    const char last = static_cast<char>(std::toupper(static_cast<unsigned char>(text.back())));
    const char positive = is_lat ? 'N' : 'E', negative = is_lat ? 'S' : 'W';
    // The letter carries the sign, so 75w becomes -75 and both -75W and +75W are refused.
    if (last == positive || last == negative) {
        real v;
        if (!parse_number(text.substr(0, text.size() - 1), v) || v < 0 || text.front() == '+') return false;
        value = last == negative ? -v : v;
        return true;
    }
    // A letter still here does not belong to this axis, as in 40E given for a latitude.
    if (std::isalpha(static_cast<unsigned char>(text.back()))) return false;
    return parse_number(text, value);
}

bool parse_polarization(std::string_view text, bool& vertical) {
    const std::string t = lower(text);
    if (t == "h")
        vertical = false;
    else if (t == "v")
        vertical = true;
    else
        return false;
    return true;
}

}  // namespace

bool parse_clock(std::string_view text, real& hours) {
    const auto parts = split(text, ':');
    int h, m;
    // The count is tested first, so parts[1] exists when it is read. Minutes need two digits but
    // the hour does not: 7:30 passes.
    if (parts.size() != 2 || parts[1].size() != 2 || !parse_whole(parts[0], h) || !parse_whole(parts[1], m))
        return false;
    // 24:00 is allowed as the end of the day, 24:01 is not.
    if (h > 24 || m > 59 || (h == 24 && m != 0)) return false;
    // 18:45 becomes 18 + 45 / 60 = 18.75.
    hours = static_cast<real>(h) + static_cast<real>(m) / 60.0f;
    return true;
}

bool parse_band(std::string_view text, BandSpec& band, std::string& why) {
    // Field 0 is the frequency, 1 to 3 are home's height, polarization and gain, and 4 to 6 the DX
    // end's.
    const auto f = split(text, ',');
    if (f.size() != 7) {
        why = "expected FREQ,HOME_HT_M,HOME_POL,HOME_GAIN,DX_HT_M,DX_POL,DX_GAIN";
        return false;
    }
    if (!parse_number(f[0], band.freq_mhz) || !in_range(band.freq_mhz, BAND_LOW_MHZ, BAND_HIGH_MHZ)) {
        why = "frequency must be 1 to 100 MHz";
        return false;
    }
    if (!parse_number(f[1], band.home_height_m) || !in_range(band.home_height_m, 0, MAX_HEIGHT_M) ||
        !parse_number(f[4], band.dx_height_m) || !in_range(band.dx_height_m, 0, MAX_HEIGHT_M)) {
        why = "antenna heights must be 0 to 100 m";
        return false;
    }
    if (!parse_polarization(f[2], band.home_vertical) || !parse_polarization(f[5], band.dx_vertical)) {
        why = "polarization must be H or V";
        return false;
    }
    if (!parse_number(f[3], band.home_gain_dbi) || !in_range(band.home_gain_dbi, -MAX_GAIN_DBI, MAX_GAIN_DBI) ||
        !parse_number(f[6], band.dx_gain_dbi) || !in_range(band.dx_gain_dbi, -MAX_GAIN_DBI, MAX_GAIN_DBI)) {
        why = "gains must be numbers of dBi, -100 to 100";
        return false;
    }
    return true;
}

}  // namespace predict_values

using namespace predict_values;

bool parse_position(std::string_view text, real& lat, real& lon, std::string& error) {
    const auto parts = split(text, ',');
    real la = 0, lo = 0;
    // Without a comma the text can only be a locator; with one it must be a latitude and a
    // longitude.
    if (parts.size() == 1) {
        if (!parse_locator(text, la, lo)) {
            error = "not a position or Maidenhead locator: \"" + std::string(text) + "\"";
            return false;
        }
    } else if (parts.size() != 2 || !parse_coordinate(parts[0], true, la) || !parse_coordinate(parts[1], false, lo)) {
        error = "not a position LAT,LON: \"" + std::string(text) + "\"";
        return false;
    }
    // The coordinate forms set no limits of their own, so 95N gets as far as this and is refused
    // here.
    if (!in_range(la, -90, 90)) {
        error = "latitude " + stream_number(la) + " outside -90..90";
        return false;
    }
    if (!in_range(lo, -180, 180)) {
        error = "longitude " + stream_number(lo) + " outside -180..180";
        return false;
    }
    lat = la;
    lon = lo;
    return true;
}
