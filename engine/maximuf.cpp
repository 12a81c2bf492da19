// MAXIMUF 3.0: foF2 at a point from the corrected latitude, the local time, the season and the
// sunspot number, the F2 reflection height, and the MUF of a hop. Angles in degrees throughout;
// cos_deg and sin_deg take degrees.
#include <cmath>

#include "core/constants.h"
#include "engine/engine.h"

namespace {

// The earth's distance from the sun swings foF2 by 3.4 % over the year, most in early January.
constexpr real SUN_DISTANCE_SWING = 0.034f;
constexpr real DEG_PER_MONTH = 30.0f;  // the season's angle, a month at a time
// Above this corrected latitude the point lies in the polar cap, with terms of its own.
constexpr real POLAR_CAP_Z_DEG = 77.5f;
constexpr real DEG_PER_HOUR = 15.0f;  // of longitude, for the local time

real cos_deg(real x) { return std::cos(x * RAD_PER_DEG); }
real sin_deg(real x) { return std::sin(x * RAD_PER_DEG); }

// Even powers of a signed cosine, by squaring.
real pow16(real c) {
    const real c2 = c * c, c4 = c2 * c2, c8 = c4 * c4;
    return c8 * c8;
}
real pow24(real c) {
    const real c2 = c * c, c4 = c2 * c2, c8 = c4 * c4;
    return c8 * c8 * c8;
}
real pow48(real c) {
    const real c24 = pow24(c);
    return c24 * c24;
}
real pow64(real c) {
    const real c16 = pow16(c), c32 = c16 * c16;
    return c32 * c32;
}

// One term of the foF2 sum: A cos(X deg) F, the time argument clipped to the given value.
real term(real amplitude, real time_argument, real clip, real latitude_factor) {
    if (std::fabs(time_argument) > clip) time_argument = clip;
    return amplitude * cos_deg(time_argument) * latitude_factor;
}

}  // namespace

void corrected_latitude(const real& lat, const real& lon, real& z) {
    real u = lon;
    if (u < -160.0f) u += 360.0f;
    const real v = (20.0f - u) / 50.0f;
    const real k = 20.0f * v / (1.0f + v + v * v) + 5.0f * (1.0f - v / 7.0f) * (1.0f - v / 7.0f);
    z = lat - k;
}

void maximuf_point(const real& lat, const real& lon_west, const real& month, const real& ssn, MaximufPoint& p) {
    // The model's domain is R >= 0: below it (a solar flux entry of 0 gives -103.78) its terms
    // turn foF2 negative over much of the globe, so a negative sunspot number counts as none.
    const real r = ssn > 0 ? ssn : 0.0f;
    p.r = r;
    p.lat = lat;
    p.lon_west = lon_west;
    real z;
    corrected_latitude(lat, lon_west, z);
    p.distance_factor = 1.0f - SUN_DISTANCE_SWING * cos_deg((month - 6.25f) * DEG_PER_MONTH);
    real season_month = month;
    if (z < 0) {  // southern side: the seasons turn half a year
        z = -z;
        season_month = month + 6.0f;
    }
    p.z = z;
    const real cs = cos_deg((season_month - 6.5f) * DEG_PER_MONTH);
    const real s = (std::fabs(cs) + cs) / 2.0f;  // summer weight
    const real w = (std::fabs(cs) - cs) / 2.0f;  // winter weight
    p.s = s;
    p.w = w;
    auto& a = p.amplitude;
    auto& f = p.latitude_factor;

    p.polar_cap = z > POLAR_CAP_Z_DEG;
    if (p.polar_cap) {
        // Polar cap, on the geographic latitude.
        const real l = std::fabs(lat);
        p.polar_p1 = (1.1f * s - 0.3f * w + 3.0f) * (r / (230.0f * s - 5.0f * w + 150.0f) + 1.0f);
        p.polar_p2 = (3.1f * (1.0f - s) + 1.7f * w) * (1.0f - r / (40.0f * w + 210.0f)) / (95.0f - l) -
                     s * r / ((95.0f - l) * 100.0f);
        p.polar_p3_scale =
            (0.04f - 0.02f * s + 0.01f * w) * (r / (1185.0f * s - 100.0f * w + 315.0f) + 1.0f) * (90.0f - l);
        p.polar_p4_scale = (0.005f * s + 0.02f * w * (r / 150.0f + 1.0f)) * (90.0f - l);
        return;
    }
    a[0] = (6.5f - 0.5f * w) * (r / (200.0f * s + 170.0f + 15.0f * w) + 1.0f);
    f[0] = std::sqrt(cos_deg(z - 5.0f * s + 5.0f * w));
    a[1] = (2.3f - 1.1f * s + 0.2f * w) * (r / (400.0f - 320.0f * s - 225.0f * w) + 1.0f);
    f[1] = pow24(cos_deg(z - 4.0f + 4.0f * s - w - r * w / 30.0f));
    a[2] = (4.6f - 2.6f * s - 1.3f * w) * (1.0f - (1.0f - s - 7.0f * w / 5.0f) * r / 600.0f);
    f[2] = pow48(cos_deg(z - 15.0f + 3.0f * w - (s / 12.0f + w / 150.0f) * r));
    a[3] = (3.3f - 0.2f * s + 0.8f * w) * (r / (290.0f - 15.0f * s - 130.0f * w) + 1.0f);
    f[3] = pow48(cos_deg(z - 3.0f - 10.0f * s - (1.0f - 6.0f * s / 5.0f) * r / (5.0f * w + 15.0f)));
    a[4] = (2.6f - 4.7f * s - 1.6f * w) * ((1.0f - 17.0f * s / 5.0f) * r / (180.0f - 130.0f * w) + 1.0f);
    f[4] = pow64(cos_deg(z - 3.0f - 4.0f * s - w - r / (75.0f - 50.0f * s - 15.0f * w)));
    a[5] = -(1.1f * s + 1.3f + 0.2f * w) * (1.0f - r / (130.0f * s + 170.0f + 1490.0f * w));
    f[5] = pow16(cos_deg(z - 8.0f + 6.0f * s - 2.0f * w - (1.0f - 2.0f * s) * r / (75.0f - 65.0f * w)));
    a[6] = (0.1f * s - 0.1f * w + 1.3f) * ((1.0f - 4.0f * s / 3.0f) * r / (170.0f - 85.0f * w) + 1.0f);
    f[6] = pow64(sin_deg(z + 13.0f + 2.0f * s - 2.0f * w));
    a[7] = 0.8f * (1.0f - s - w) * (r / 70.0f + 1.0f);
    f[7] = pow24(cos_deg(z - 25.0f - r / 15.0f));
    a[8] = (1.0f - s - w) * r / 60.0f;
    f[8] = pow48(cos_deg(z - 18.0f));
    a[9] = -1.3f * s * (1.0f - r / 150.0f);
    f[9] = pow64(cos_deg(z));
    a[10] = r * w / 33.0f;
    f[10] = pow16(cos_deg(z - 52.0f));

    a[11] = -r * (1.0f - s) / 150.0f + 0.8f * w * (r / 175.0f + 1.0f);
    f[11] = pow48(cos_deg(z - 20.0f - 2.0f * w + (1.0f - 33.0f * w / 13.0f) * r / 20.0f));
    a[12] = -0.8f * s * (1.0f - r / 600.0f);
    f[12] = pow48(cos_deg(z - 47.0f - r / 40.0f));
    a[13] = 0.5f * s * (r / 300.0f + 1.0f) + r * w / 250.0f;
    f[13] = pow48(cos_deg(z - 27.0f + 7.0f * w + (1.0f - 11.0f * w / 6.0f) * r / 25.0f));
    a[14] = -r * (1.0f - s - 2.0f * w) / 160.0f;
    f[14] = pow48(cos_deg(z - 45.0f + 3.0f * w));
    a[15] = -r * (1.0f - s - w) / 150.0f;
    f[15] = pow64(cos_deg(z - 6.0f + r / 17.0f));
    a[16] = -0.4f * (1.0f - s + w / 4.0f) * (1.0f - r / (48.0f - 18.0f * w));
    f[16] = pow64(cos_deg(z - 15.0f - 5.0f * w + r / (25.0f - 10.0f * w)));
    a[17] = -0.6f * s + r * w / 100.0f;
    f[17] = pow64(cos_deg(z - 70.0f + 5.0f * w));
    a[18] = 0.3f * (1.0f - 13.0f * s / 3.0f - w) * ((1.0f - 8.0f * s / 5.0f) * r / 150.0f + 1.0f);
    f[18] = pow48(cos_deg(z - 32.0f - 6.0f * s - r * s / 15.0f));
    a[19] = -0.5f * (1.0f - s - w) * (1.0f - r / 65.0f);
    f[19] = pow48(cos_deg(z - 55.0f - r / 75.0f));

    if (w != 0) {  // winter terms: they carry weight w, so only a winter point works them out
        a[20] = -0.4f * (r / 250.0f + 1.0f);
        f[20] = pow64(cos_deg(z - 60.0f + r / 30.0f));
        a[21] = -0.5f * (r / 150.0f + 1.0f);
        f[21] = pow64(cos_deg(z - 68.0f));
        a[22] = 0.6f * (r / 175.0f + 1.0f);
        f[22] = pow64(cos_deg(z - 27.0f - r / 50.0f));
        a[23] = 0.2f * (r / 75.0f + 1.0f);
        f[23] = pow64(cos_deg(z - 70.0f));
        a[24] = -0.7f * (r / 450.0f + 1.0f);
        f[24] = pow24(cos_deg(z - 52.0f + r / 15.0f));
        a[25] = -0.6f * (r / 300.0f + 1.0f);
        f[25] = pow48(cos_deg(z - 57.0f + r / 15.0f));
    }
}

void maximuf_at(const MaximufPoint& p, const real& utc, const real& elevation, real& z_mag, real& f2_height, real& fv,
                real& hop_muf) {
    const real r = p.r, z = p.z, s = p.s, w = p.w;
    const auto& a = p.amplitude;
    const auto& f = p.latitude_factor;
    real t = utc - p.lon_west / DEG_PER_HOUR;  // local time at the point
    if (t > HOURS_PER_DAY) t -= HOURS_PER_DAY;
    if (t < 0.0f) t += HOURS_PER_DAY;
    z_mag = z;

    if (p.polar_cap) {
        const real p3 = p.polar_p3_scale *
                        sin_deg((t - 7.5f + 0.5f * s - 0.5f * w - (1.0f - w) * r / (50.0f * s + 100.0f)) * 15.0f);
        const real p4 = p.polar_p4_scale * sin_deg((t - 8.0f - 2.0f * w + r / 150.0f) * 30.0f);
        fv = (p.polar_p1 + p.polar_p2 + p3 + p4) * p.distance_factor;
    } else {
        const real t5 = t < 5.0f ? t + 24.0f : t;
        const real t15 = t < 15.0f + s - 3.0f * w ? t + 24.0f : t;
        const real u1 = term(a[0],
                             (7.0f - 3.0f * s + 4.0f * w - r / (150.0f - 75.0f * w)) *
                                 (t5 - 14.0f - 2.0f * s + 2.0f * w - r / (200.0f - 50.0f * s - 50.0f * w)),
                             60.0f, f[0]);
        const real u2 = term(a[1], (t5 - 8.5f - r * s / 125.0f) * (30.0f - r * s / 30.0f), 89.0f, f[1]);
        const real u3 = term(a[2],
                             (8.0f * s - w - (1.0f - 4.0f * w) * r / (150.0f - 138.0f * s) + 18.0f) *
                                 (t5 - 14.5f + 1.3f * s + 0.2f * w + r / (25.0f * s + 75.0f + 100.0f * w)),
                             89.0f, f[2]);
        const real u4 =
            term(a[3],
                 (8.0f * s - w - r / (50.0f - 35.0f * s + 100.0f * w) + 18.0f) *
                     (t5 - 19.0f + 2.2f * s + 0.2f * w - (1.0f - 5.0f * s / 3.0f) * r / (10.0f * w + 100.0f)),
                 89.0f, f[3]);
        const real u5 = term(a[4],
                             (10.0f * w - r / (75.0f - 35.0f * s - 57.0f * w) + 26.0f) *
                                 (t5 - 24.0f + 0.3f * s - 0.2f * w - (1.0f - 2.0f * s) * r / (200.0f - 100.0f * w)),
                             89.0f, f[4]);
        const real u6 = term(a[5],
                             (t15 - 28.9f + 0.2f * s + 0.2f * w - r * (1.0f - 7.0f * s / 3.0f - 2.0f * w) / 600.0f) *
                                 (9.0f * w + 36.0f + r * s / 25.0f),
                             89.0f, f[5]);
        const real u7 = term(a[6],
                             (7.0f - 0.5f * s - 2.0f * w + (1.0f - s) * r / (10.0f * w + 50.0f)) *
                                 (t15 - 26.5f - 1.5f * s + 3.5f * w - r * w / 75.0f),
                             89.0f, f[6]);
        const real u8 = term(a[7], (t5 - 12.0f) * 13.0f, 89.0f, f[7]);
        const real u9 = term(a[8], (t15 - 23.0f - r / 100.0f) * (r / 75.0f + 20.0f), 89.0f, f[8]);
        const real u10 = term(a[9], (t15 - 26.0f) * 36.0f, 89.0f, f[9]);
        const real u11 = term(a[10], (t5 - 13.0f + r / 300.0f) * (r / 75.0f + 15.0f), 89.0f, f[10]);
        const real g1 = u1 + u2 + u3 + u4 + u5 + u6 + u7 + u8 + u9 + u10 + u11;

        const real u12 = term(
            a[11],
            (60.0f - 24.0f * w - r / (20.0f * w + 10.0f)) * (t5 - 10.5f + 1.5f * w + (1.0f - 2.0f * w) * r / 300.0f),
            89.0f, f[11]);
        const real u13 = term(a[12], (t5 - 15.0f) * (18.0f - r / 75.0f), 89.0f, f[12]);
        const real u14 = term(a[13], (t5 - 18.5f - 0.5f * w - r * w / 150.0f) * (15.0f * w + 30.0f), 89.0f, f[13]);
        const real u15 = term(
            a[14], (t5 - 20.0f + w - (1.0f - 2.0f * w) * r / 100.0f) * (45.0f - (1.0f - w) * r / 15.0f), 89.0f, f[14]);
        const real u16 = term(a[15], (t5 - 20.5f) * 22.0f, 89.0f, f[15]);
        const real u17 = term(a[16], (t5 - 22.0f - w + r / 150.0f) * (45.0f - 27.0f * w + r * w / 10.0f), 89.0f, f[16]);
        const real u18 = term(
            a[17], (t5 - 22.0f - 2.0f * w - (1.0f - w) * r / 75.0f) * ((1.0f - w) * r / 30.0f + 20.0f), 89.0f, f[17]);
        const real u19 = term(a[18],
                              (30.0f - 8.0f * s - (7.0f * s / 5.0f + 1.0f) * r / 30.0f) *
                                  (t15 - 24.0f - 1.5f * s - (1.0f - 2.0f * s) * r / 75.0f),
                              89.0f, f[18]);
        const real u20 = term(a[19], (t15 - 26.5f + r / 150.0f) * (r / 15.0f + 22.0f), 89.0f, f[19]);
        const real g2 = u12 + u13 + u14 + u15 + u16 + u17 + u18 + u19 + u20;

        real g3 = 0;  // winter terms: they carry weight w, so only a winter point works them out
        if (w != 0) {
            const real u21 = term(a[20], (t5 - 8.5f) * 45.0f, 89.0f, f[20]);
            const real u22 = term(a[21], (t5 - 9.5f) * (r / 15.0f + 20.0f), 89.0f, f[21]);
            const real u23 = term(a[22], (t5 - 15.0f - r / 35.0f) * (22.0f - r / 50.0f), 89.0f, f[22]);
            const real u24 = term(a[23], (t5 - 17.5f - r / 100.0f) * 45.0f, 89.0f, f[23]);
            const real u25 = term(a[24], (t5 - 19.0f - r / 75.0f) * (r / 75.0f + 20.0f), 89.0f, f[24]);
            const real u26 = term(a[25], (t15 - 29.0f) * 45.0f, 89.0f, f[25]);
            g3 = u21 + u22 + u23 + u24 + u25 + u26;
        }
        fv = (g1 + g2 + w * g3) * p.distance_factor;
    }
    // The reflection height by corrected latitude and local time; later lines override.
    const real b = r / 2.0f + F2_HEIGHT_BASE_KM;
    f2_height = b;
    if (z <= 5.0f) {
        f2_height = b + 50.0f;
        if (t > 2.0f && t < 9.0f) f2_height = b + 25.0f;
        if (t > 4.0f && t < 7.0f) f2_height = b;
    } else if (z <= 10.0f) {
        f2_height = b + 25.0f + 25.0f * s;
        if (t > 2.0f && t < 9.0f) f2_height = b + 25.0f * s;
        if (t > 4.0f && t < 7.0f) f2_height = b;
    } else if (z >= 20.0f && z <= 60.0f) {
        if (t > 8.0f && t < 16.0f) f2_height = b + 50.0f * s - 25.0f * w;
        if (t > 23.0f || t < 3.0f) f2_height = b + 50.0f * w;
    }

    // The hop MUF: foF2 by the secant law at the ray's angle of incidence on the layer.
    const real q = cos_deg(elevation) * EARTH_RADIUS_KM / (f2_height + EARTH_RADIUS_KM);
    hop_muf = fv / std::sqrt(1.0f - q * q);
}

void maximuf_f2(const real& lat, const real& lon_west, const real& month, const real& utc, const real& ssn,
                const real& elevation, real& z_mag, real& f2_height, real& fv, real& hop_muf) {
    MaximufPoint point;
    maximuf_point(lat, lon_west, month, ssn, point);
    maximuf_at(point, utc, elevation, z_mag, f2_height, fv, hop_muf);
}
