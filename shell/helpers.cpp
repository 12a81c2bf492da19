// Text helpers and the small conversions of the program: two-digit fields, the solar flux entry,
// the map longitude and upper case. The numeric core is in core/numeric.cpp.
#include "shell/helpers.h"

#include <cmath>

std::string two_digit_text(real x) {
    const long n = round_half_even(x);
    std::string t = std::to_string(n < 0 ? -n : n);
    if (t.size() == 1) t = "0" + t;
    return t;
}

real sunspot_number_of(real x) {
    // A sunspot number of 0 is a real value at solar minimum, so only a negative entry is a flux
    // (-0 too counts as the sunspot number 0).
    if (!(x < 0)) return x == 0 ? 0.0f : x;
    return sunspot_number_of_flux(-x);
}

real sunspot_number_of_flux(real flux) {
    const real f = std::fabs(flux);
    const real s = -103.7767f + 1.797429f * f - 0.003384356f * f * f + 0.000004525515f * f * f * f;
    return std::floor(s * 100.0f + 0.5f) / 100.0f;
}

real map_lon(const ProgramState& state, real lon) {
    real d = lon - state.home_lon;
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    if (d < state.lon_min) d = state.lon_min;
    if (d > state.lon_max) d = state.lon_max;
    return d;
}

void upper_case(std::string& text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
}
