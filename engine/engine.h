// The propagation engine: one prediction for a path and a moment. The driver walks the hops from
// the receiver, runs the F2 model (MINIMUF 3.5, or MAXIMUF 3.0 when chosen) at each hop's control
// point, the E-layer and absorption steps and the signal budget, and returns the path and band
// results (engine/predict.h). Single precision throughout, as the program always computed it.
//
// Notation: latitudes north positive; the query's longitudes are EAST positive, every longitude
// inside the engine is WEST positive ([0, 2 pi) radians or [0, 360) degrees). Re = EARTH_RADIUS_KM.
#pragma once

#include "core/constants.h"
#include "core/types.h"
#include "engine/ccir.h"
#include "engine/predict.h"
#include "engine/sea_lookup.h"

constexpr real E_HEIGHT_KM = 110.0f;  // E-layer height
// The F2 reflection height at sunspot number 0; it rises half a kilometre a sunspot (R / 2 + 275).
constexpr real F2_HEIGHT_BASE_KM = 275.0f;
constexpr real D_HEIGHT_KM = 90.0f;   // height of the absorbing layer
constexpr real POLE_LAT_DEG = 78.3f;  // geomagnetic north pole ...
constexpr real POLE_LON_DEG = 69.0f;  // ... longitude WEST
constexpr real PATH_MUF_CEILING_MHZ = 100.0f;
constexpr real E_RAY_ELEVATION_FLOOR_DEG = 18.0f;
constexpr real REFERENCE_POWER_W = 5e-15f;  // 0.5 microvolt across 50 ohms

using BandInputs = std::array<BandInput, BAND_SLOTS>;
using BandResults = std::array<BandResult, BAND_SLOTS>;

// ---- the path and the models, one hop at a time (also used by the tests) ------------------------

// The great circle a path takes, as unit vectors: the receiver and the tangent at the receiver that
// points along the path (towards the transmitter on the short path, away from it on the long one).
struct PathArc {
    real rx_x = 0, rx_y = 0, rx_z = 1;
    real dir_x = 1, dir_y = 0, dir_z = 0;
};
// Radians, longitudes WEST positive. Coincident and antipodal stations have no one great circle
// through them; the arc then leaves the receiver due north (along its meridian from a pole).
void make_path_arc(const real& tx_lat, const real& tx_lon_west, const real& rx_lat, const real& rx_lon_west,
                   bool long_path, PathArc& arc);
// The point at central angle a (radians) from the receiver along the arc; lon WEST in [0, 2 pi).
void path_point(const PathArc& arc, const real& a, real& lat, real& lon_west);
// The same point in degrees, the longitude WEST in [0, 360).
void path_point_deg(const PathArc& arc, const real& a, real& lat_deg, real& lon_west_deg);

// The sun's season on a date, the same at every control point of a prediction: the year angle, the
// declination (tilt) with its sine and cosine, and the equation-of-time shift of local noon (hours).
struct SunSeason {
    real year_angle = 0, tilt_angle = 0;
    real sin_tilt = 0, cos_tilt = 1;
    real noon_shift_h = 0;
};
SunSeason sun_season(const int16& month, const real& day);
// MINIMUF 3.5's MUF factor of a hop: path angle d (radians) in n hops, the same at every hop.
real minimuf_m_factor(const real& path_angle, const int16& hops);
// MINIMUF 3.5 at hop.control_*: fills hop.sun, fv1, fv, m_factor (the given one), hop_muf.
// tx_lat_rad and rx_lat_rad pick the hemisphere correction.
void minimuf_hop(const SunSeason& season, const real& utc, const real& ssn, const real& m_factor,
                 const real& tx_lat_rad, const real& rx_lat_rad, HopRecord& hop);
// The same, for the season of month and day and the MUF factor of path angle and hops.
void minimuf_hop(const int16& month, const real& day, const real& utc, const real& ssn, const real& path_angle,
                 const int16& hops, const real& tx_lat_rad, const real& rx_lat_rad, HopRecord& hop);

// MAXIMUF 3.0: corrected latitude Z of a point (lon WEST positive, degrees).
void corrected_latitude(const real& lat, const real& lon, real& z);
void maximuf_f2(const real& lat, const real& lon_west, const real& month, const real& utc, const real& ssn,
                const real& elevation, real& z_mag, real& f2_height, real& fv, real& hop_muf);
// maximuf_f2 in two parts: what a point, a month and a sunspot number fix (the corrected latitude,
// the season weights, each term's amplitude and latitude factor), worked out once for the 24 hours
// of a path, and the hour's local time terms: maximuf_point, then maximuf_at, is maximuf_f2. The
// polar cap leaves the terms as they were, and a point without winter weight the winter terms.
struct MaximufPoint {
    real r = 0;                  // the sunspot number the model takes (never below 0)
    real lat = 0, lon_west = 0;  // degrees, lon WEST positive
    real z = 0;                  // |corrected latitude|
    real s = 0, w = 0;           // summer and winter weights
    real distance_factor = 1;    // the sun's distance through the year
    bool polar_cap = false;      // z above 77.5: the polar formula
    real polar_p1 = 0, polar_p2 = 0, polar_p3_scale = 0, polar_p4_scale = 0;
    std::array<real, 26> amplitude{}, latitude_factor{};  // of the terms u1..u26
};
void maximuf_point(const real& lat, const real& lon_west, const real& month, const real& ssn, MaximufPoint& point);
void maximuf_at(const MaximufPoint& point, const real& utc, const real& elevation, real& z_mag, real& f2_height,
                real& fv, real& hop_muf);

// E-layer step: sets hop.e_sun_factor, e_screen, e_luf.
void e_layer_step(const real& ssn, const real& e_secant, HopRecord& hop);
// Absorption step: sets hop.gyro_*, abs_*, and adds this hop's absorption to labs of bands
// 0 .. band_count - 1.
void absorption_step(const BandInputs& bands, int band_count, const int16& method_code, const real& ssn,
                     const real& phid_deg, HopRecord& hop, BandResults& results);
// The same, with the terms that are alike at every hop of a prediction worked out once: the sine and
// cosine of the geomagnetic pole's latitude and the cosine of phid, the angle of incidence.
struct AbsorptionTerms {
    real cos_pole_lat = 0, sin_pole_lat = 0, cos_phid = 1;
};
AbsorptionTerms absorption_terms(const real& phid_deg);
void absorption_step(const BandInputs& bands, int band_count, const int16& method_code, const real& ssn,
                     const AbsorptionTerms& terms, HopRecord& hop, BandResults& results);

// Signal budget. Elevation in degrees, wavelength and height in metres, gains and loss in dB,
// phases in radians; sea nonzero = sea ground.
void antenna_ground_gain(const real& elevation, const real& wavelength, const real& height, real& vertical_gain,
                         real& horizontal_gain);
void ground_reflection(const real& elevation, const real& wavelength, const int16& sea, real& rv_mag, real& rv_arg,
                       real& rh_mag, real& rh_arg, real& loss);
real four_quadrant_angle(real x, real y);  // angle of x + j y, radians
// Both antenna gains of bands 0 .. band_count - 1 (ltx, lrx by each band's polarizations) and,
// with_bounces, the loss of one bounce on sea and on land: the same values as antenna_ground_gain and
// ground_reflection, with each band's land coefficients worked out once for all four.
using BandLosses = std::array<real, BAND_SLOTS>;
void band_ground_terms(const real& elevation, const BandInputs& bands, int band_count, bool with_bounces,
                       BandResults& results, BandLosses& sea_loss, BandLosses& land_loss);
// prcv of bands 0 .. band_count - 1 from the sums so far.
void budget_step(const BandInputs& bands, int band_count, const real& tx_power_w, const PathGeometry& path,
                 BandResults& results);

// Many predictions of one month, day and sunspot number with the CCIR maps (an area map's cells)
// share the maps' season, which costs about as much as a control point: ccir_season_of works it
// out as predict would (false, and nothing done, when the query does not take the maps), and the
// predict below takes it so, with results bit for bit predict's own.
bool ccir_season_of(const PathQuery& query, CcirSeason& season);
PathResult predict(const PathQuery& query, const SeaLookup& sea, const CcirSeason* season,
                   const EngineCarry& carry = {});
