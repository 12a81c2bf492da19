// MINIMUF 3.5 at a hop's control point: the sun's times there, the solar-activity factor of the F2
// layer, the F2 critical frequency with its corrections, the MUF factor and the hop MUF.
#include <cmath>

#include "core/constants.h"
#include "core/numeric.h"
#include "engine/engine.h"

// Notation: y the year angle (rad), delta the sun's declination (rad), phi and lambda the control
// point's latitude and longitude WEST (rad); times are hours UTC, t_sun the length of the sunlit
// day (h), t_relax the F2 layer's relaxation time (h), cosx the effective solar-activity factor
// (0 at night's end, up to the noon cosine of the zenith angle); frequencies are MHz.
namespace {

// The year angle, the declination and the equation of time: core/constants.h. The equation of
// time's second term, 1.2 sin 2y.
constexpr real EQUATION_OF_TIME_SECOND_TERM = 1.2f;

// The MUF factor: 1 + 2.5 (sin a)^1.5, a = 2.5 times the hop's share of the path angle, at most a
// quarter turn (so 3.5 from about 4000 km on).
constexpr real M_FACTOR_ANGLE_SCALE = 2.5f;
constexpr real M_FACTOR_GAIN = 2.5f;

constexpr real NOON_H = 12.0f;
// Local noon moves 3.82 h per radian of longitude west (12 / pi, rounded as the model has it).
constexpr real NOON_HOURS_PER_RAD = 3.82f;
// The sunlit day is 12 h plus 24 / pi hours a radian of the sun's turn from the equinox day.
constexpr real DAY_HOURS_PER_RAD = 7.639437f;  // 24 / pi
// The model's sun times are reckoned at 0.26, the cosine of about 75 degrees; where cos(phi +
// delta) is -0.26 or less there are none (no sun all day).
constexpr real SUN_TIMES_COS = 0.26f;
// Keeps the sun times' divisor off 0 at the poles.
constexpr real POLE_DIVISOR_GUARD = 0.0009999999f;
// The relaxation time, 9.7 h (cos zenith)^9.6, at least 0.1 h.
constexpr real RELAX_H = 9.7f;
constexpr real RELAX_EXPONENT = 9.600001f;
constexpr real RELAX_FLOOR_H = 0.1f;
// After sunset the factor decays with a time constant of 2 h.
constexpr real NIGHT_DECAY_H = 2.0f;

// foF2 = (1 + SSN / 250) sqrt(6 + 58 sqrt(cosx)), MHz.
constexpr real SSN_SCALE = 250.0f;
constexpr real FOF2_NIGHT_MHZ2 = 6.0f;
constexpr real FOF2_SUN_MHZ2 = 58.0f;
// Its corrections, each a share of foF2: 10 % off for short sunlit days (fading over 3 h from a
// day of 24 h), 10 % on a path across the equator, 10 % off beyond 45 degrees of latitude.
constexpr real SHORT_DAY_SHARE = 0.1f;
constexpr real SHORT_DAY_H = 3.0f;
constexpr real CROSS_EQUATOR_SHARE = 0.1f;
constexpr real HIGH_LATITUDE_SHARE = 0.1f;

}  // namespace

SunSeason sun_season(const int16& month, const real& day) {
    SunSeason season;
    // The year angle and the sun's declination.
    const real y =
        YEAR_ANGLE_PER_DAY_RAD * ((static_cast<real>(month) - 1.0f) * DAYS_PER_MONTH + SOLSTICE_DAYS_BEFORE_YEAR + day);
    season.year_angle = y;
    season.tilt_angle = TILT_RAD * std::cos(y);
    season.sin_tilt = std::sin(season.tilt_angle);
    season.cos_tilt = std::cos(season.tilt_angle);
    // The equation of time, which moves local noon.
    season.noon_shift_h = EQUATION_OF_TIME_H * (std::sin(y) + EQUATION_OF_TIME_SECOND_TERM * std::sin(2.0f * y));
    return season;
}

real minimuf_m_factor(const real& path_angle, const int16& hops) {
    // The MUF factor of the hop length (3.5 from about 4000 km on).
    real a = M_FACTOR_ANGLE_SCALE * path_angle / static_cast<real>(hops);
    if (a > HALF_PI) a = HALF_PI;
    const real s = std::sin(a);
    return 1.0f + M_FACTOR_GAIN * s * std::sqrt(s);
}

void minimuf_hop(const int16& month, const real& day, const real& utc, const real& ssn, const real& path_angle,
                 const int16& hops, const real& tx_lat_rad, const real& rx_lat_rad, HopRecord& hop) {
    minimuf_hop(sun_season(month, day), utc, ssn, minimuf_m_factor(path_angle, hops), tx_lat_rad, rx_lat_rad, hop);
}

void minimuf_hop(const SunSeason& season, const real& utc, const real& ssn, const real& m_factor,
                 const real& tx_lat_rad, const real& rx_lat_rad, HopRecord& hop) {
    SunAtPoint& sun = hop.sun;
    const real phi = hop.control_lat_deg * RAD_PER_DEG;
    const real lambda = hop.control_lon_west_deg * RAD_PER_DEG;

    // Local noon at the point, UTC.
    sun.year_angle = season.year_angle;
    sun.tilt_angle = season.tilt_angle;
    const real delta = sun.tilt_angle;
    sun.t_noon = positive_mod(NOON_H + NOON_HOURS_PER_RAD * lambda + season.noon_shift_h, HOURS_PER_DAY);

    const real cos_phi_delta = std::cos(phi + delta);
    bool polar_night = cos_phi_delta <= -SUN_TIMES_COS;
    if (!polar_night) {
        // The sun times: the length of the sunlit day, sunrise and sunset.
        const real x =
            (season.sin_tilt * std::sin(phi) - SUN_TIMES_COS) / (season.cos_tilt * std::cos(phi) + POLE_DIVISOR_GUARD);
        const real root = std::sqrt(std::fabs(1.0f - x * x));
        // At x = +-1 the quotient has no divisor; its limit is a quarter turn either way.
        const real turn = root > 0 ? std::atan(x / root) : sign_of(x) * HALF_PI;
        real t_sun = NOON_H - DAY_HOURS_PER_RAD * turn;
        // x = +1 is a day of no length (t_sun = 12 - 12): it is polar night, and the day-phase
        // divisions below must not see it.
        if (t_sun <= 0) {
            t_sun = 0;
            polar_night = true;
        }
        sun.t_sun = t_sun;
        if (!polar_night) {
            const real r = sun.t_noon - t_sun / 2.0f;
            sun.t_rise = r < 0 ? r + HOURS_PER_DAY : r;
            const real v = sun.t_noon + t_sun / 2.0f;
            sun.t_set = v > HOURS_PER_DAY ? v - HOURS_PER_DAY : v;
            sun.cos_zen = std::fabs(cos_phi_delta);
            sun.t_relax = RELAX_H * std::pow(sun.cos_zen, RELAX_EXPONENT);
            if (sun.t_relax < RELAX_FLOOR_H) sun.t_relax = RELAX_FLOOR_H;

            // Day or night at the moment (the sunlit day may span midnight UTC).
            bool daylight;
            if (sun.t_set >= sun.t_rise) {
                daylight = (utc - sun.t_rise) * (sun.t_set - utc) > 0;
            } else {
                daylight = !((utc - sun.t_set) * (sun.t_rise - utc) > 0);
            }

            // The effective solar-activity factor: rising through the day from the night's floor,
            // decaying after sunset.
            const real k = PI * sun.t_relax / t_sun;
            const real kk = k * k + 1.0f;
            const real night_fall = (std::exp(-t_sun / sun.t_relax) + 1.0f) * k * sun.cos_zen;
            if (!daylight) {
                sun.t_since = sun.t_set > utc ? utc + HOURS_PER_DAY : utc;
                sun.cosx = night_fall * std::exp((sun.t_set - sun.t_since) / NIGHT_DECAY_H) / kk;
                sun.day_phase = 0;
            } else {
                sun.t_since = sun.t_rise > utc ? utc + HOURS_PER_DAY : utc;
                sun.day_phase = (sun.t_since - sun.t_rise) * PI / t_sun;
                real cosx = (std::sin(sun.day_phase) +
                             (std::exp((sun.t_rise - sun.t_since) / sun.t_relax) - std::cos(sun.day_phase)) * k) *
                            sun.cos_zen / kk;
                const real floor_c3 = night_fall * std::exp((t_sun - HOURS_PER_DAY) / NIGHT_DECAY_H) / kk;
                if (cosx < floor_c3) cosx = floor_c3;
                sun.cosx = cosx;
            }
        }
    }
    if (polar_night) {
        // No sun all day. The other sun times keep their last values.
        sun.t_sun = 0;
        sun.cosx = 0;
    }

    // The MUF factor, the same for every hop of the path (minimuf_m_factor).
    hop.m_factor = m_factor;

    // The F2 critical frequency and its corrections, in this order.
    hop.fv1 = (1.0f + ssn / SSN_SCALE) * std::sqrt(FOF2_NIGHT_MHZ2 + FOF2_SUN_MHZ2 * std::sqrt(sun.cosx));
    real f = hop.fv1;
    f = f * (1.0f - SHORT_DAY_SHARE * std::exp((sun.t_sun - HOURS_PER_DAY) / SHORT_DAY_H));     // short sunlit days
    f = f * (1.0f + CROSS_EQUATOR_SHARE * (1.0f - sign_of(tx_lat_rad) * sign_of(rx_lat_rad)));  // across the equator
    f = f * (1.0f - HIGH_LATITUDE_SHARE * (sign_of(std::fabs(std::sin(phi)) - std::cos(phi)) + 1.0f));  // beyond 45 deg
    hop.fv = f;
    hop.hop_muf = hop.m_factor * hop.fv;
}
