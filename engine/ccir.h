// The CCIR numerical maps of foF2 and M(3000)F2 (ITU-R P.1239), the field model they were fitted
// with, the CCIR formula for foE, and the basic MUF of a path that ITU-R P.533 (section 3.5) builds
// from them. The maps are read once by the caller (from the coefficient files' text) and handed to
// the engine read-only; nothing here holds state of its own.
//
// Notation: phi geographic latitude (north positive), L east longitude, I magnetic dip (downward
// positive), chi the modified dip latitude arctan(I / sqrt(cos phi)), R = R12 the smoothed sunspot
// number, T = (15 UT - 180) degrees the time angle, fH the electron gyrofrequency (MHz) at 300 km.
// Frequencies in MHz, distances in km along the ground. The sums run in double precision: the map
// series cancel strongly, and single precision would cost a few hundredths of a MHz.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "core/types.h"

constexpr int CCIR_MONTHS = 12;
constexpr int CCIR_FOF2_TIME_TERMS = 13;  // c0 and six sine/cosine pairs
constexpr int CCIR_FOF2_GEO_TERMS = 76;
constexpr int CCIR_M3000_TIME_TERMS = 9;  // c0 and four pairs
constexpr int CCIR_M3000_GEO_TERMS = 49;
constexpr int CCIR_SOLAR_LEVELS = 2;  // R12 = 0 and R12 = 100
constexpr int CCIR_FOF2_COUNT = CCIR_FOF2_TIME_TERMS * CCIR_FOF2_GEO_TERMS * CCIR_SOLAR_LEVELS;     // 1976
constexpr int CCIR_M3000_COUNT = CCIR_M3000_TIME_TERMS * CCIR_M3000_GEO_TERMS * CCIR_SOLAR_LEVELS;  // 882
// The sunspot number the maps take is held to 0..160: P.1239 has foF2 saturate at R12 = 160, and
// the linear blend of the R12 = 0 and 100 maps runs away far above it.
constexpr double CCIR_R12_CEILING = 160.0;
// P.533 measures its distances on a sphere of 6371 km.
constexpr double CCIR_EARTH_RADIUS_KM = 6371.0;
// P.533 section 3.5: the longest hop of the F2 layer.
constexpr double CCIR_DMAX_CEILING_KM = 4000.0;

// The coefficients are also held in single precision, each geographic term's time
// coefficients padded with zeros to a multiple of four so the fold runs four at a time; the
// rounding costs less than 0.001 MHz.
constexpr std::size_t CCIR_FOF2_STRIDE = 16;
constexpr std::size_t CCIR_M3000_STRIDE = 12;
constexpr std::size_t CCIR_FOF2_PADDED = CCIR_FOF2_STRIDE * CCIR_FOF2_GEO_TERMS;
constexpr std::size_t CCIR_M3000_PADDED = CCIR_M3000_STRIDE * CCIR_M3000_GEO_TERMS;

// The twelve months' maps, as the files hold them: array(time, geographic term, solar level) in
// column-major order (the time coefficient varies fastest). A parser fills it; the program then
// holds it const and shares it between threads.
struct CcirMaps {
    std::array<std::array<double, CCIR_FOF2_COUNT>, CCIR_MONTHS> fof2{};
    std::array<std::array<double, CCIR_M3000_COUNT>, CCIR_MONTHS> m3000{};
    std::array<bool, CCIR_MONTHS> fof2_read{}, m3000_read{};
    // The same in single precision, padded (see CCIR_FOF2_STRIDE): level 0, then level 100.
    std::array<std::array<float, 2 * CCIR_FOF2_PADDED>, CCIR_MONTHS> fof2_padded{};
    std::array<std::array<float, 2 * CCIR_M3000_PADDED>, CCIR_MONTHS> m3000_padded{};
    // Every month of both maps read: only then does the engine use them.
    [[nodiscard]] bool complete() const;
};

// Reads fof2CCIR.asc's text (a title line, then for each month `month= M` and 1976 numbers) into
// maps.fof2. False with a message naming what is wrong (a missing month, a short or cut block, a
// number that does not read); maps.fof2 may then be partly filled.
bool parse_ccir_fof2(std::string_view text, CcirMaps& maps, std::string& error);
// Reads one month's coeffMM.asc text: its block `XFM3CF(9,49,2)` (882 numbers) into maps.m3000.
bool parse_ccir_month(int month, std::string_view text, CcirMaps& maps, std::string& error);
// Both, for fof2CCIR.asc's text and the twelve months' (January first): true when maps is complete.
bool parse_ccir_texts(std::string_view fof2_text, std::span<const std::string> month_texts, CcirMaps& maps,
                      std::string& error);

// The geomagnetic field of the 1960 model (Jensen and Cain; the 6th-degree model that P.1239's
// maps were fitted with) at a height above a sphere of 6371.2 km: north, east and downward
// components and total in gauss, the dip (radians, downward positive) and fH = 2.8 F MHz.
struct GeomagneticField {
    double north = 0, east = 0, down = 0, total = 0;
    double dip_rad = 0;
    double gyro_mhz = 0;
};
GeomagneticField field_1960(double lat_deg, double lon_east_deg, double height_km);
// The same from the sines and cosines of the latitude and the east longitude.
GeomagneticField field_1960(double sin_lat, double cos_lat, double sin_lon, double cos_lon, double height_km);
// chi = arctan(I / sqrt(cos phi)), radians; at a pole (cos phi = 0) it is +-90 degrees.
double modified_dip_rad(double dip_rad, double lat_deg);

// What a month, a day and a sunspot number fix, the same at every point of a path: the two solar
// levels' coefficients blended for R, and the foE terms of the day (the sunspot term A, the night
// floor, the sun's declination and the equation of time).
struct CcirSeason {
    // Left unset: ccir_season sets every number (zeroing 7 kB first cost a tenth of a prediction).
    CcirSeason() {}  // NOLINT(modernize-use-equals-default): "= default" would zero the arrays
    std::array<float, CCIR_FOF2_PADDED> fof2;  // (j, k), j fastest, padded
    std::array<float, CCIR_M3000_PADDED> m3000;
    double foe_a = 1, foe_night_floor4 = 0;
    double sin_decl = 0, cos_decl = 1, decl_deg = 0, eot_h = 0;
    double sin_eot = 0, cos_eot = 1;  // of the equation of time as an angle (15 degrees an hour)
};
// month 1..12 (held), day 1..31 (held), ssn the engine's sunspot number.
void ccir_season(const CcirMaps& maps, int month, double day, double ssn, CcirSeason& season);

// What a control point adds, worked out once for every hour: the geographic terms folded with the
// season's coefficients into the 13 (foF2) and 9 (M(3000)F2) time coefficients, the field values,
// and foE's terms that do not change with the hour.
struct CcirPoint {
    double lat_deg = 0, lon_east_deg = 0;
    double dip_deg = 0, gyro_mhz = 0;
    std::array<double, CCIR_FOF2_TIME_TERMS> fof2_time{};
    std::array<double, CCIR_M3000_TIME_TERMS> m3000_time{};
    double foe_abc = 0, foe_p = 1.2, foe_night_floor4 = 0;  // A B C, the exponent p, the night floor
    double sin_lat = 0, cos_lat = 1, sin_lon = 0, cos_lon = 1, sin_modip = 0;
    double sin_decl = 0, cos_decl = 1;
    double solar_offset_h = 0;              // local apparent solar time minus UT
    double sin_offset = 0, cos_offset = 1;  // of that offset as an angle (15 degrees an hour)
};
void ccir_point(const CcirSeason& season, double lat_deg, double lon_east_deg, CcirPoint& point);
// The same with a season of its own (for one point; a path shares one season).
void ccir_point(const CcirMaps& maps, int month, double day, double ssn, double lat_deg, double lon_east_deg,
                CcirPoint& point);

// The maps' halves of ccir_season and ccir_point (a point whose place and modip are set).
void ccir_season_maps(const CcirMaps& maps, int month, double ssn, CcirSeason& season);
void ccir_point_maps(const CcirSeason& season, CcirPoint& point);  // its trig terms set too
// The M(3000)F2 map's half alone: fof2_time is left as it was.
void ccir_point_m3000_map(const CcirSeason& season, CcirPoint& point);
// A point's place, field and map coefficients without foE's terms, which ccir_point adds (the
// path MUF takes no foE); with m3000_only, of the M(3000)F2 map alone (fof2_time left 0). The
// season needs only its maps (ccir_season_maps).
void ccir_map_point(const CcirSeason& season, double lat_deg, double lon_east_deg, bool m3000_only, CcirPoint& point);

// An hour (UTC) with the sine and cosine of its time angle T = (15 UT - 180) degrees, the same at
// every point.
struct CcirHour {
    double utc_h = 0, sin_t = 0, cos_t = -1;
};
CcirHour ccir_hour(double utc_h);
// foF2 and M(3000)F2 at a point and an hour.
void ccir_map_values(const CcirPoint& point, const CcirHour& hour, double& fof2, double& m3000);

// The three layer values at a point and an hour.
struct CcirValues {
    double fof2 = 0, m3000 = 0, foe = 0;
};
CcirValues ccir_at(const CcirPoint& point, const CcirHour& hour);
CcirValues ccir_at(const CcirPoint& point, double utc_h);
// foE alone (ITU-R P.1239's CCIR formula) at the point and hour.
double ccir_foe(const CcirPoint& point, const CcirHour& hour);
double ccir_foe(const CcirPoint& point, double utc_h);

// The basic MUF of a path of ground length D (P.533 section 3.5). dmax comes from the mid-path
// values; a path no longer than dmax is one hop, d = D, at mid-path; a longer one takes
// n0 = ceil(D / dmax) hops of d = D / n0 and a control point d/2 from each end, each with its own
// values, and its basic MUF is the lower of the two F2(d)MUF; beyond 9000 km the lower of
// F2(4000)MUF at the points 2000 km from each end (P.533's rule there). The caller places the points.
double ccir_dmax_km(const CcirValues& mid);
int ccir_hop_count(double path_km, double dmax_km);
// F2(d)MUF of one control point: its values and fH, the hop length d and the path's dmax.
double ccir_f2_dmuf(const CcirValues& point, double gyro_mhz, double d_km, double dmax_km);

// The engine's path MUF: the lowest-order F2 mode's, with the layer as a mirror.
//
// M(3000)F2 is the secant of the angle of incidence of a 3000-km hop; it fixes the height of the
// mirror that gives that secant: cos i = 1 / M, theta = 1500 km / R, h = R (sin(theta + i) / sin i - 1).
// A hop of d km (half angle theta = d / 2R) from a mirror at h leaves the ground at the elevation
// tan D = (cos theta - R / (R + h)) / sin theta; its ordinary MUF is foF2 sec i = foF2 / sin(theta + D),
// and the path's is the extraordinary wave's, half the gyrofrequency higher: foF2 sec i + fH / 2 (the
// x-wave's critical frequency stands about fH / 2 above foF2's, the same term P.533 adds at short
// range). The mode is the one of fewest hops whose elevation at the mid-path mirror is at least the
// minimum elevation; up to 4000 km (the longest F2 hop) the mid-path point controls it, beyond, the
// lower of the MUFs at the points 2000 km from each end, each from its own mirror.
double ccir_mirror_height_km(double m3000);
// The ground elevation (degrees) of a hop of hop_km from a mirror at height_km.
double ccir_hop_elevation_deg(double hop_km, double height_km);
// The fewest hops of the path whose elevation from a mirror at height_km is at least
// min_elevation_deg (held to 0..90); 1 for a path of 0 km.
int ccir_mode_hops(double path_km, double height_km, double min_elevation_deg);
// foF2 sec i + fH / 2 of a hop of hop_km from the mirror that the point's M(3000)F2 gives.
double ccir_f2_mirror_muf(double fof2, double m3000, double gyro_mhz, double hop_km);
// Up to this length the mid-path point controls the mode's MUF; beyond, the points this far from
// each end.
constexpr double CCIR_MID_CONTROL_LIMIT_KM = CCIR_DMAX_CEILING_KM;
constexpr double CCIR_END_CONTROL_KM = CCIR_DMAX_CEILING_KM / 2;
