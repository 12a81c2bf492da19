// The guarded inverse trigonometry, the time and longitude wraps, decibels and the rounding of
// the original's integer conversion.
#include "core/numeric.h"

#include <cmath>

namespace {
real quarter_turn() { return 2.0f * std::atan(1.0f); }
}  // namespace

real arc_sine(real x) {
    // Values a hair outside [-1, 1] from rounding are accepted as the poles of the sine.
    if (std::fabs(x) >= 0.999999f) return sign_of(x) * quarter_turn();
    return std::atan(x / std::sqrt(1.0f - x * x));
}

real arc_cosine(real x) { return quarter_turn() - arc_sine(x); }

real arc_tangent2(real x, real y) {
    constexpr real GUARD = 0.00001f;
    const real q = quarter_turn();
    if (std::fabs(x) < GUARD) return sign_of(y) * q;
    if (std::fabs(y) < GUARD) return (1.0f - sign_of(x)) * q;
    if (y >= 0 && x > 0) return std::atan(y / x);
    if (y >= 0 && x < 0) return q - std::atan(x / y);
    if (x > 0) return std::atan(y / x);
    return -q - std::atan(x / y);
}

real positive_mod(real a, real period) {
    if (!(period > 0) || !std::isfinite(a)) return 0;  // guard: callers pass 24 and finite hours
    // A quotient past 16 bits (a hand-edited home longitude of 1e30 degrees in SKYHOP.DEF) would
    // not fit the count below: the remainder is taken in floating point first, the same result.
    if (std::fabs(a) / period >= 32767.0f) a = std::fmod(a, period);
    if (a < 0) a += period * std::ceil(-a / period);  // "add the period as often as needed"
    const auto n = static_cast<int16>(std::trunc(a / period));
    real r = a - static_cast<real>(n) * period;
    if (r >= period) r -= period;  // a hair below a whole turn rounding up in single precision
    if (r < 0) r = 0;
    return r;
}

real lon_difference(real a, real b) {
    real d = a - b;
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}

real to_decibels(real x) {
    if (!(x > 0) || !std::isfinite(x)) return -999.0f;
    return 10.0f * std::log(x) / std::log(10.0f);
}

long round_half_even(double x) {
    if (!std::isfinite(x)) return 0;
    if (x > 2147483647.0) return 2147483647L;
    if (x < -2147483648.0) return -2147483647L - 1;
    return static_cast<long>(std::nearbyint(x));  // default rounding mode: halves to even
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
