// foE by the CCIR formula (ITU-R P.1239) and the basic MUF of ITU-R P.533 section 3.5 from the
// maps' foF2 and M(3000)F2.
//
// Notation: R = R12; Phi = 63.7 + 0.728 R + 0.00089 R^2 the solar flux it stands for; delta the
// sun's declination, chi_s its zenith angle, h the hours after sunset; x = foF2 / foE; M =
// M(3000)F2; d the hop length and D the path length, km.
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "engine/ccir.h"

namespace {

constexpr double DEG = std::numbers::pi / 180.0;
constexpr double HOUR_ANGLE_DEG_PER_H = 15.0;
// Days before each month's first in a common year.
constexpr std::array<int, 12> DAYS_BEFORE = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
// cos 73 degrees, where the twilight bend of the zenith angle begins.
constexpr double COS_73_DEG = 0.29237170472273677;
// P.533's dmax for foF2 / foE = 2 and M = 2 is about 2300 km; a hand-made map that gave a
// hop of a few km would make Z = 1 - 2d/dmax run to -1e6 and Cd overflow. dmax is held above this.
constexpr double DMAX_FLOOR_KM = 500.0;
// A hop no longer than this is one hop: a path of 0 km (both stations at one place) has d = 0.
constexpr double SHORTEST_PATH_KM = 1e-6;
// A path of more hops than this is not an HF path any more (the long way round is 40 000 km).
constexpr int MOST_CCIR_HOPS = 1000;
// M(3000)F2 of a map gone wrong: held where the mirror stays above the ground and below infinity
// (the maps give 2 to 4; M = 1 puts the mirror at infinity, M above 8.5 under the ground).
constexpr double MIRROR_M_FLOOR = 1.1;
constexpr double MIRROR_M_CEILING = 8.0;
// Half the angle of a 3000-km hop on P.533's sphere, its cosine and sine.
constexpr double HALF_3000_KM_RAD = 1500.0 / CCIR_EARTH_RADIUS_KM;
const double COS_HALF_3000_KM = std::cos(HALF_3000_KM_RAD);
const double SIN_HALF_3000_KM = std::sin(HALF_3000_KM_RAD);

}  // namespace

void ccir_season(const CcirMaps& maps, int month, double day, double ssn, CcirSeason& season) {
    ccir_season_maps(maps, month, ssn, season);
    // foE's sunspot terms. R is held to 0 below (a solar flux below 63.7 has no meaning here); the
    // engine holds it to 500 above.
    const double r = std::isnan(ssn) ? 0.0 : std::max(ssn, 0.0);
    const double phi_flux = 63.7 + 0.728 * r + 0.00089 * r * r;  // Phi = 63.7 + 0.728 R + 0.00089 R^2
    season.foe_a = 1.0 + 0.0094 * (phi_flux - 66.0);             // A = 1 + 0.0094 (Phi - 66)
    const double floor_root = 1.0 + 0.021 * phi_flux;
    season.foe_night_floor4 = 0.004 * floor_root * floor_root;  // foE^4 >= 0.004 (1 + 0.021 Phi)^2
    // The sun's declination and the equation of time (Spencer's Fourier series), on the day.
    const int mi = std::clamp(month, 1, 12) - 1;
    const double day_of_month = std::isnan(day) ? 15.0 : std::clamp(day, 1.0, 31.0);
    const double doy = DAYS_BEFORE[static_cast<std::size_t>(mi)] + day_of_month;
    const double gamma = 2.0 * std::numbers::pi * (doy - 1.0) / 365.0;
    // The multiples of gamma by the double- and triple-angle formulas.
    const double c1 = std::cos(gamma), s1 = std::sin(gamma);
    const double c2 = 2 * c1 * c1 - 1, s2 = 2 * s1 * c1;
    const double c3 = c1 * (4 * c1 * c1 - 3), s3 = s1 * (3 - 4 * s1 * s1);
    const double decl =
        0.006918 - 0.399912 * c1 + 0.070257 * s1 - 0.006758 * c2 + 0.000907 * s2 - 0.002697 * c3 + 0.00148 * s3;
    const double eot_min = 229.18 * (0.000075 + 0.001868 * c1 - 0.032077 * s1 - 0.014615 * c2 - 0.040849 * s2);
    season.decl_deg = decl / DEG;
    season.sin_decl = std::sin(decl);
    season.cos_decl = std::cos(decl);
    season.eot_h = eot_min / 60.0;
    season.sin_eot = std::sin(season.eot_h * HOUR_ANGLE_DEG_PER_H * DEG);
    season.cos_eot = std::cos(season.eot_h * HOUR_ANGLE_DEG_PER_H * DEG);
}

void ccir_map_point(const CcirSeason& season, double lat_deg, double lon_east_deg, bool m3000_only, CcirPoint& point) {
    point.lat_deg = lat_deg;
    point.lon_east_deg = lon_east_deg;
    const double cos_lat = std::cos(lat_deg * DEG);
    point.sin_lat = std::sin(lat_deg * DEG);
    point.cos_lat = cos_lat;
    point.sin_lon = std::sin(lon_east_deg * DEG);
    point.cos_lon = std::cos(lon_east_deg * DEG);
    // The field at 300 km: the dip, its modified latitude and the gyrofrequency.
    const GeomagneticField field = field_1960(point.sin_lat, cos_lat, point.sin_lon, point.cos_lon, 300.0);
    point.dip_deg = field.dip_rad / DEG;
    // sin chi of chi = arctan(u), u = I / sqrt(cos phi): u / sqrt(1 + u^2); +-1 at a pole.
    if (cos_lat > 0) {
        const double u = field.dip_rad / std::sqrt(cos_lat);
        point.sin_modip = u / std::sqrt(1.0 + u * u);
    } else {
        point.sin_modip = field.dip_rad >= 0 ? 1.0 : -1.0;
    }
    point.gyro_mhz = field.gyro_mhz;
    if (m3000_only) {
        point.fof2_time.fill(0);
        ccir_point_m3000_map(season, point);
    } else {
        ccir_point_maps(season, point);
    }
}

void ccir_point(const CcirSeason& season, double lat_deg, double lon_east_deg, CcirPoint& point) {
    ccir_map_point(season, lat_deg, lon_east_deg, false, point);
    // foE's terms of the place and the day.
    const double cos_lat = point.cos_lat;
    const double abs_lat = std::fabs(lat_deg);
    point.sin_decl = season.sin_decl;
    point.cos_decl = season.cos_decl;
    // B = cos^m N, N = |phi - delta| held to 80 degrees.
    const double n_deg = std::min(std::fabs(lat_deg - season.decl_deg), 80.0);
    const double m = abs_lat < 32.0 ? -1.93 + 1.92 * cos_lat : 0.11 - 0.49 * cos_lat;
    const double b = std::pow(std::cos(n_deg * DEG), m);
    // C = X + Y cos phi, the main latitude factor: the latitude's cosine, not N's (with cos N the
    // foE of a winter morning at 20 N came out 0.3 MHz below P.533's own figures).
    const double c = abs_lat < 32.0 ? 23.0 + 116.0 * cos_lat : 92.0 + 35.0 * cos_lat;
    point.foe_abc = season.foe_a * b * c;
    point.foe_p = abs_lat <= 12.0 ? 1.31 : 1.20;
    point.foe_night_floor4 = season.foe_night_floor4;
    point.solar_offset_h = lon_east_deg / HOUR_ANGLE_DEG_PER_H + season.eot_h;
    // The offset's angle is the longitude's plus the equation of time's: by the angle sum.
    point.sin_offset = point.sin_lon * season.cos_eot + point.cos_lon * season.sin_eot;
    point.cos_offset = point.cos_lon * season.cos_eot - point.sin_lon * season.sin_eot;
}

void ccir_point(const CcirMaps& maps, int month, double day, double ssn, double lat_deg, double lon_east_deg,
                CcirPoint& point) {
    const auto season = std::make_unique_for_overwrite<CcirSeason>();
    ccir_season(maps, month, day, ssn, *season);
    ccir_point(*season, lat_deg, lon_east_deg, point);
}

double ccir_foe(const CcirPoint& point, const CcirHour& hour) {
    // D = cos^p chi_s, chi_s the sun's zenith angle from the local apparent solar time. The hour
    // angle is T plus the point's offset, its cosine by the angle sum.
    const double p = point.foe_p;
    const double solar_h = hour.utc_h + point.solar_offset_h;
    const double cos_hour_angle = hour.cos_t * point.cos_offset - hour.sin_t * point.sin_offset;
    const double cos_zen =
        std::clamp(point.sin_lat * point.sin_decl + point.cos_lat * point.cos_decl * cos_hour_angle, -1.0, 1.0);
    double d = 0;
    if (cos_zen >= COS_73_DEG) {
        d = std::pow(cos_zen, p);
    } else if (cos_zen > 0) {
        const double zen = std::acos(cos_zen) / DEG;
        const double bent = zen - 6.27e-13 * std::pow(zen - 50.0, 8);  // chi' = chi - 6.27e-13 (chi - 50)^8
        d = std::pow(std::cos(bent * DEG), p);
    } else {
        // D = 0.072^p exp(-1.4 h), h the hours since the sun set at the point (chi_s = 90). In polar
        // night the sun set long ago: the floor below holds.
        // Sunset in local solar time: cos H0 = -tan phi tan delta; none in polar night.
        const double x = -(point.sin_lat * point.sin_decl) / (point.cos_lat * point.cos_decl + 1e-12);
        double hours_after = 24.0;
        if (x > -1.0 && x < 1.0) {
            const double sunset_h = 12.0 + std::acos(x) / DEG / HOUR_ANGLE_DEG_PER_H;
            hours_after = solar_h - sunset_h;
            hours_after -= 24.0 * std::floor(hours_after / 24.0);
        }
        d = std::pow(0.072, p) * std::exp(-1.4 * hours_after);
    }
    const double foe4 = std::max(point.foe_abc * d, point.foe_night_floor4);  // foE^4 = A B C D
    return std::sqrt(std::sqrt(foe4));
}

CcirValues ccir_at(const CcirPoint& point, const CcirHour& hour) {
    CcirValues v;
    ccir_map_values(point, hour, v.fof2, v.m3000);
    v.foe = ccir_foe(point, hour);
    return v;
}

CcirValues ccir_at(const CcirPoint& point, double utc_h) { return ccir_at(point, ccir_hour(utc_h)); }

double ccir_foe(const CcirPoint& point, double utc_h) { return ccir_foe(point, ccir_hour(utc_h)); }

namespace {

// x = foF2 / foE, held to at least 2; a vanishing foE (never from the formula) counts as x = 2.
double layer_ratio(const CcirValues& v) {
    const double x = v.foe > 0 ? v.fof2 / v.foe : 2.0;
    return std::isfinite(x) ? std::max(x, 2.0) : 2.0;
}

// B = M - 0.124 + (M^2 - 4) (0.0215 + 0.005 sin(7.854 / x - 1.9635))
double b_factor(const CcirValues& v, double x) {
    const double m = v.m3000;
    return m - 0.124 + (m * m - 4.0) * (0.0215 + 0.005 * std::sin(7.854 / x - 1.9635));
}

// Cd = 0.74 - 0.591 Z - 0.424 Z^2 - 0.090 Z^3 + 0.088 Z^4 + 0.181 Z^5 + 0.096 Z^6
double cd_factor(double z) {
    return 0.74 + z * (-0.591 + z * (-0.424 + z * (-0.090 + z * (0.088 + z * (0.181 + z * 0.096)))));
}

}  // namespace

double ccir_dmax_km(const CcirValues& mid) {
    const double x = layer_ratio(mid);
    const double b = b_factor(mid, x);
    const double x2 = x * x, x4 = x2 * x2, x6 = x4 * x2;
    // dmax = 4780 + (12610 + 2140/x^2 - 49720/x^4 + 688900/x^6) (1/B - 0.303), at most 4000.
    // A map that gave M near 0 (B near 0) would make dmax infinite: B is held positive.
    const double inv_b = 1.0 / std::max(b, 0.1);
    const double dmax = 4780.0 + (12610.0 + 2140.0 / x2 - 49720.0 / x4 + 688900.0 / x6) * (inv_b - 0.303);
    if (!std::isfinite(dmax)) return CCIR_DMAX_CEILING_KM;
    return std::clamp(dmax, DMAX_FLOOR_KM, CCIR_DMAX_CEILING_KM);
}

int ccir_hop_count(double path_km, double dmax_km) {
    if (!(path_km > dmax_km) || dmax_km <= 0) return 1;
    const double n0 = std::ceil(path_km / dmax_km);  // n0 = ceil(D / dmax)
    return n0 >= MOST_CCIR_HOPS ? MOST_CCIR_HOPS : std::max(1, static_cast<int>(n0));
}

double ccir_f2_dmuf(const CcirValues& point, double gyro_mhz, double d_km, double dmax_km) {
    const double x = layer_ratio(point);
    const double b = b_factor(point, x);
    const double d = std::max(d_km, SHORTEST_PATH_KM);
    const double cd = cd_factor(1.0 - 2.0 * d / dmax_km);          // Z = 1 - 2d / dmax
    const double c3000 = cd_factor(1.0 - 2.0 * 3000.0 / dmax_km);  // C3000 = Cd at d = 3000 km
    // F2(d)MUF = [1 + (Cd / C3000)(B - 1)] foF2 + (fH / 2)(1 - d / dmax)
    return (1.0 + (cd / c3000) * (b - 1.0)) * point.fof2 + 0.5 * gyro_mhz * (1.0 - d / dmax_km);
}

namespace {

// R / (R + h) of the mirror that M(3000)F2 gives: by the sine rule rho = sin i / sin(theta3 + i), and
// with cos i = 1 / M, cot i = 1 / sqrt(M^2 - 1): rho = 1 / (cos theta3 + sin theta3 cot i).
double mirror_ratio(double m3000) {
    const double m = std::isnan(m3000) ? MIRROR_M_FLOOR : std::clamp(m3000, MIRROR_M_FLOOR, MIRROR_M_CEILING);
    return 1.0 / (COS_HALF_3000_KM + SIN_HALF_3000_KM / std::sqrt(m * m - 1.0));
}

double ratio_of_height(double height_km) {
    return CCIR_EARTH_RADIUS_KM / (CCIR_EARTH_RADIUS_KM + std::max(height_km, 0.0));
}

}  // namespace

double ccir_mirror_height_km(double m3000) { return CCIR_EARTH_RADIUS_KM * (1.0 / mirror_ratio(m3000) - 1.0); }

double ccir_hop_elevation_deg(double hop_km, double height_km) {
    const double theta = 0.5 * std::max(hop_km, 0.0) / CCIR_EARTH_RADIUS_KM;
    // tan D = (cos theta - rho) / sin theta: straight up at theta = 0.
    return std::atan2(std::cos(theta) - ratio_of_height(height_km), std::sin(theta)) / DEG;
}

int ccir_mode_hops(double path_km, double height_km, double min_elevation_deg) {
    if (!(path_km > SHORTEST_PATH_KM)) return 1;
    const double min_elev = std::isnan(min_elevation_deg) ? 0.0 : std::clamp(min_elevation_deg, 0.0, 90.0) * DEG;
    // The longest hop at the minimum elevation D: the incidence i = asin(rho cos D), and the half
    // angle theta = 90 degrees - D - i = acos(rho cos D) - D.
    const double theta = std::acos(ratio_of_height(height_km) * std::cos(min_elev)) - min_elev;
    const double longest_hop_km = 2.0 * CCIR_EARTH_RADIUS_KM * theta;
    if (!(longest_hop_km > 0)) return MOST_CCIR_HOPS;
    const double n = std::ceil(path_km / longest_hop_km);
    return n >= MOST_CCIR_HOPS ? MOST_CCIR_HOPS : std::max(1, static_cast<int>(n));
}

double ccir_f2_mirror_muf(double fof2, double m3000, double gyro_mhz, double hop_km) {
    // The straight ray from the ground to the mirror: slant s^2 = R^2 + (R + h)^2 - 2 R (R + h) cos theta,
    // and cos i = ((R + h) - R cos theta) / s, so sec i = sqrt(1 + rho^2 - 2 rho cos theta) / (1 - rho cos theta),
    // finite for every hop (rho < 1).
    const double c = std::cos(0.5 * std::max(hop_km, 0.0) / CCIR_EARTH_RADIUS_KM);
    const double rho = mirror_ratio(m3000);
    return fof2 * std::sqrt(1.0 + rho * rho - 2.0 * rho * c) / (1.0 - rho * c) + 0.5 * gyro_mhz;
}
