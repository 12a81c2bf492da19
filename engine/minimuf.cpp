// MINIMUF 3.5 at a hop's control point: the sun's times there, the solar-activity factor of the F2
// layer, the F2 critical frequency with its corrections, the MUF factor and the hop MUF.
#include <cmath>

#include "core/constants.h"
#include "core/numeric.h"
#include "engine/engine.h"

SunSeason sun_season(const int16& month, const real& day) {
    SunSeason season;
    // Steps 1-2: the year angle and the sun's declination.
    const real y = 0.0172f * ((static_cast<real>(month) - 1.0f) * 30.4f + 10.0f + day);
    season.year_angle = y;
    season.tilt_angle = 0.409f * std::cos(y);
    season.sin_tilt = std::sin(season.tilt_angle);
    season.cos_tilt = std::cos(season.tilt_angle);
    // Step 3's equation of time.
    season.noon_shift_h = 0.13f * (std::sin(y) + 1.2f * std::sin(2.0f * y));
    return season;
}

real minimuf_m_factor(const real& path_angle, const int16& hops) {
    // Step 8: MUF factor of the hop length (3.5 from about 4000 km on).
    real a = 2.5f * path_angle / static_cast<real>(hops);
    if (a > HALF_PI) a = HALF_PI;
    const real s = std::sin(a);
    return 1.0f + 2.5f * s * std::sqrt(s);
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

    // Step 3: local noon (3.82 h per radian of longitude west).
    sun.year_angle = season.year_angle;
    sun.tilt_angle = season.tilt_angle;
    const real delta = sun.tilt_angle;
    sun.t_noon = positive_mod(12.0f + 3.82f * lambda + season.noon_shift_h, 24.0f);

    const real cos_phi_delta = std::cos(phi + delta);
    bool polar_night = cos_phi_delta <= -0.26f;
    if (!polar_night) {
        // Step 5: sun times.
        const real x = (season.sin_tilt * std::sin(phi) - 0.26f) / (season.cos_tilt * std::cos(phi) + 0.0009999999f);
        const real root = std::sqrt(std::fabs(1.0f - x * x));
        // At x = +-1 the quotient has no divisor; its limit is a quarter turn either way.
        const real turn = root > 0 ? std::atan(x / root) : sign_of(x) * HALF_PI;
        real t_sun = 12.0f - 7.639437f * turn;
        // x = +1 is a day of no length (t_sun = 12 - 12): it is polar night, and the day-phase
        // divisions below must not see it.
        if (t_sun <= 0) {
            t_sun = 0;
            polar_night = true;
        }
        sun.t_sun = t_sun;
        if (!polar_night) {
            const real r = sun.t_noon - t_sun / 2.0f;
            sun.t_rise = r < 0 ? r + 24.0f : r;
            const real v = sun.t_noon + t_sun / 2.0f;
            sun.t_set = v > 24.0f ? v - 24.0f : v;
            sun.cos_zen = std::fabs(cos_phi_delta);
            sun.t_relax = 9.7f * std::pow(sun.cos_zen, 9.600001f);
            if (sun.t_relax < 0.1f) sun.t_relax = 0.1f;

            // Step 6: day or night (the sunlit day may span midnight UTC).
            bool daylight;
            if (sun.t_set >= sun.t_rise) {
                daylight = (utc - sun.t_rise) * (sun.t_set - utc) > 0;
            } else {
                daylight = !((utc - sun.t_set) * (sun.t_rise - utc) > 0);
            }

            // Step 7: the effective solar-activity factor.
            const real k = PI * sun.t_relax / t_sun;
            const real kk = k * k + 1.0f;
            const real night_fall = (std::exp(-t_sun / sun.t_relax) + 1.0f) * k * sun.cos_zen;
            if (!daylight) {
                sun.t_since = sun.t_set > utc ? utc + 24.0f : utc;
                sun.cosx = night_fall * std::exp((sun.t_set - sun.t_since) / 2.0f) / kk;
                sun.day_phase = 0;
            } else {
                sun.t_since = sun.t_rise > utc ? utc + 24.0f : utc;
                sun.day_phase = (sun.t_since - sun.t_rise) * PI / t_sun;
                real cosx = (std::sin(sun.day_phase) +
                             (std::exp((sun.t_rise - sun.t_since) / sun.t_relax) - std::cos(sun.day_phase)) * k) *
                            sun.cos_zen / kk;
                const real floor_c3 = night_fall * std::exp((t_sun - 24.0f) / 2.0f) / kk;
                if (cosx < floor_c3) cosx = floor_c3;
                sun.cosx = cosx;
            }
        }
    }
    if (polar_night) {
        // Step 4: no sun all day. The other sun times keep their last values.
        sun.t_sun = 0;
        sun.cosx = 0;
    }

    // Step 8, the same for every hop of the path (minimuf_m_factor).
    hop.m_factor = m_factor;

    // Steps 9-11: F2 critical frequency and its corrections, in this order.
    hop.fv1 = (1.0f + ssn / 250.0f) * std::sqrt(6.0f + 58.0f * std::sqrt(sun.cosx));
    real f = hop.fv1;
    f = f * (1.0f - 0.1f * std::exp((sun.t_sun - 24.0f) / 3.0f));                        // short sunlit days
    f = f * (1.0f + 0.1f * (1.0f - sign_of(tx_lat_rad) * sign_of(rx_lat_rad)));          // across the equator
    f = f * (1.0f - 0.1f * (sign_of(std::fabs(std::sin(phi)) - std::cos(phi)) + 1.0f));  // beyond 45 deg
    hop.fv = f;
    hop.hop_muf = hop.m_factor * hop.fv;
}
