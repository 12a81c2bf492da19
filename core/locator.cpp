// Maidenhead locators: the square or subsquare a text names, as the position of its centre.
#include "core/locator.h"

#include <cctype>
#include <string>

bool parse_locator(std::string_view text, real& lat, real& lon) {
    if (text.size() != 4 && text.size() != 6) return false;
    std::string t(text);
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto letter = [&](std::size_t i, char last) { return t[i] >= 'a' && t[i] <= last; };
    auto digit = [&](std::size_t i) { return t[i] >= '0' && t[i] <= '9'; };
    if (!letter(0, 'r') || !letter(1, 'r') || !digit(2) || !digit(3)) return false;
    // Field 20 x 10 degrees, square 2 x 1, subsquare 5' x 2.5'; the centre of the last one given.
    double lon_d = (t[0] - 'a') * 20.0 - 180.0 + (t[2] - '0') * 2.0;
    double lat_d = (t[1] - 'a') * 10.0 - 90.0 + (t[3] - '0') * 1.0;
    if (t.size() == 6) {
        if (!letter(4, 'x') || !letter(5, 'x')) return false;
        lon_d += (t[4] - 'a') / 12.0 + 1.0 / 24.0;
        lat_d += (t[5] - 'a') / 24.0 + 1.0 / 48.0;
    } else {
        lon_d += 1.0;
        lat_d += 0.5;
    }
    lat = static_cast<real>(lat_d);
    lon = static_cast<real>(lon_d);
    return true;
}
