// The propagation engine: one prediction for a path and a moment. The driver walks the hops from
// the receiver, runs the F2 model (MINIMUF 3.5, or MAXIMUF 3.0 when chosen) at each hop's control
// point, the E-layer and absorption steps and the signal budget, and leaves the band results in the
// band table. Single precision throughout, as the program always computed it.
//
// Notation: latitudes north positive; the caller's longitudes are EAST positive, every longitude
// inside the engine is WEST positive ([0, 2 pi) radians or [0, 360) degrees). Re = EARTH_RADIUS_KM.
#pragma once

#include <functional>

#include "shell/program_state.h"

constexpr real E_HEIGHT_KM = 110.0f;       // E-layer height
constexpr real D_HEIGHT_KM = 90.0f;        // height of the absorbing layer
constexpr real POLE_LAT_DEG = 78.3f;       // geomagnetic north pole ...
constexpr real POLE_LON_DEG = 69.0f;       // ... longitude WEST
constexpr real PATH_MUF_CEILING_MHZ = 100.0f;
constexpr real E_RAY_ELEVATION_FLOOR_DEG = 18.0f;
constexpr real REFERENCE_POWER_W = 5e-15f; // 0.5 microvolt across 50 ohms

// The prediction. Inputs are read, outputs (hops, muf, luf, e_cutoff, utc) written through their
// references, in the program's historical order; callers commonly pass the ProgramState's own
// result fields. Reads min_elevation, tx_power_w, band_count, trace_on and band rows 1..band_count;
// writes state.elevation and ltx, lrx, lref, labs, prcv of those rows. Never fails: degenerate
// geometries are nudged so every output is finite (hops >= 1, 0 < muf <= 100, 0 <= luf,
// 0 <= utc < 24).
void predict_path(ProgramState& state,
                  const int16& method_code,  // |1| MAXIMUF, else MINIMUF; < 0 only end hops count
                  const real& tx_lat,        // home, degrees
                  const real& tx_lon,        // home, degrees EAST
                  const real& rx_lat,        // DX, degrees
                  const real& rx_lon,        // DX, degrees EAST
                  const int16& long_path,    // nonzero: the long great circle
                  const int16& month,        // 1..12
                  const real& day,           // 1..31
                  const real& local_time,    // home local time, hours
                  const real& ssn,           // sunspot number (flux already converted)
                  int16& hops,               // out
                  const int16& extra_hops,   // added to the least hop count; reports pass 0
                  real& muf,                 // out, MHz
                  real& luf,                 // out, MHz
                  real& e_cutoff,            // out, MHz
                  real& utc);                // out, hours [0, 24)

// Geometry shared by every hop of one call.
struct PathGeometry {
    real utc = 0;                  // hours
    real f2_layer_height_km = 0;   // hF = 275 + ssn/2, the reflection height of the hop geometry
    real max_hop_km = 0;           // longest hop the minimum elevation allows
    real path_angle = 0;           // d, radians (long path: 2 pi minus the short one)
    int16 hops = 1;                // n
    real half_hop_angle = 0;       // d / (2n), radians
    real r_slant_km = 0;           // ground to reflection point
    real elevation_deg = 0;        // ray elevation
    real phid_deg = 0;             // angle of incidence at the absorbing layer
    real path_loss_db = 0;         // 20 log10(4 pi L), L the whole ray path in metres
    real e_secant = 0;             // obliquity factor of the E layer
};

// The sun at a control point (MINIMUF). In polar night only year_angle, tilt_angle, t_noon, t_sun
// and cosx are recomputed; the rest keep the values of the last sunlit hop, as the trace shows.
struct SunAtPoint {
    real year_angle = 0;   // radians
    real tilt_angle = 0;   // radians, positive around the December solstice
    real t_noon = 0;       // h UTC
    real t_sun = 0;        // h of sunlight, 0 in polar night
    real t_rise = 0;       // h UTC [0, 24]
    real t_set = 0;        // h UTC [0, 24]
    real cos_zen = 0;
    real t_relax = 0;      // h, at least 0.1
    real t_since = 0;      // h, utc unwrapped past t_rise (day) or t_set (night)
    real day_phase = 0;    // radians, 0 at night
    real cosx = 0;         // effective solar-activity factor of the F2 layer
};

// Everything one hop computes: what the diagnostic trace prints, and the working values behind it.
struct HopRecord {
    int16 khop = 0;                  // 1..n, counted from the receiver
    bool hop_counts = false;         // takes part in the path MUF, LUF and E cutoff
    real control_lat_deg = 0;        // middle of the hop
    real control_lon_west_deg = 0;   // [0, 360)
    real ground_lat_deg = 0;         // start of the hop (hop 1: the receiver)
    real ground_lon_west_deg = 0;    // [0, 360)
    bool sea_flag = false;           // last sea lookup made (hop 1 has none of its own)
    SunAtPoint sun;
    real fv1 = 0;                    // F2 critical frequency before corrections, MHz
    real fv = 0;                     // F2 critical frequency of the chosen model, MHz
    real m_factor = 0;
    real hop_muf = 0;                // MHz
    real z_mag = 0;                  // of the last MAXIMUF run, 0 before any
    real f2_height_km = 0;           // of the last MAXIMUF run, 0 before any
    real e_sun_factor = 0;
    real e_screen = 0;               // MHz
    real e_luf = 0;                  // MHz
    real gyro_lat = 0;               // radians
    real gyro_freq = 0;              // MHz
    real abs_zenith_deg = 0;
    real abs_coeff = 0;              // dB MHz^2
    // The path results as they stand after this hop.
    real path_muf = 0, path_luf = 0, path_e_cutoff = 0;
};

// The engine's two side outputs, installed once by the program (the trace and the printer's line
// width). on_call runs first in every call; on_hop after every hop while state.trace_on is true,
// with the band rows' results as they stand after that hop. Either may be empty.
struct EngineListener {
    std::function<void(const ProgramState&)> on_call;
    std::function<void(const ProgramState&, const PathGeometry&, const HopRecord&)> on_hop;
};
void set_engine_listener(EngineListener listener);

// ---- the path and the models, one hop at a time (also used by the tests) ------------------------

// The great circle a path takes, as unit vectors: the receiver and the tangent at the receiver that
// points along the path (towards the transmitter on the short path, away from it on the long one).
struct PathArc {
    real rx_x = 0, rx_y = 0, rx_z = 1;
    real dir_x = 1, dir_y = 0, dir_z = 0;
};
// Radians, longitudes WEST positive. Coincident and antipodal stations have no one great circle
// through them; the arc then leaves the receiver due north (along its meridian from a pole).
void make_path_arc(const real& tx_lat, const real& tx_lon_west, const real& rx_lat,
                   const real& rx_lon_west, bool long_path, PathArc& arc);
// The point at central angle a (radians) from the receiver along the arc; lon WEST in [0, 2 pi).
void path_point(const PathArc& arc, const real& a, real& lat, real& lon_west);


// MINIMUF 3.5 at hop.control_*: fills hop.sun, fv1, fv, m_factor, hop_muf. tx_lat_rad and
// rx_lat_rad pick the hemisphere correction.
void minimuf_hop(const int16& month, const real& day, const real& utc, const real& ssn,
                 const real& path_angle, const int16& hops, const real& tx_lat_rad,
                 const real& rx_lat_rad, HopRecord& hop);

// MAXIMUF 3.0: corrected latitude Z of a point (lon WEST positive, degrees).
void corrected_latitude(const real& lat, const real& lon, real& z);
void maximuf_f2(const real& lat, const real& lon_west, const real& month, const real& utc,
                const real& ssn, const real& elevation, real& z_mag, real& f2_height, real& fv,
                real& hop_muf);

// E-layer step: sets hop.e_sun_factor, e_screen, e_luf.
void e_layer_step(const real& ssn, const real& e_secant, HopRecord& hop);
// Absorption step: sets hop.gyro_*, abs_*, and adds this hop's absorption to labs of every band.
void absorption_step(ProgramState& state, const int16& method_code, const real& ssn,
                     const real& phid_deg, HopRecord& hop);

// Signal budget. Elevation in degrees, wavelength and height in metres, gains and loss in dB,
// phases in radians; sea nonzero = sea ground.
void antenna_ground_gain(const real& elevation, const real& wavelength, const real& height,
                         real& vertical_gain, real& horizontal_gain);
void ground_reflection(const real& elevation, const real& wavelength, const int16& sea,
                       real& rv_mag, real& rv_arg, real& rh_mag, real& rh_arg, real& loss);
real four_quadrant_angle(real x, real y);   // angle of x + j y, radians
// Both antenna gains of a band (ltx, lrx by the band's polarizations) and, with_bounces, the loss of
// one bounce on sea and on land: the same values as antenna_ground_gain and ground_reflection, with
// the land coefficients worked out once for all four.
void band_ground_terms(const real& elevation, const BandEntry& band, bool with_bounces, real& ltx, real& lrx,
                       real& sea_loss, real& land_loss);
// prcv of every band from the sums so far.
void budget_step(ProgramState& state, const PathGeometry& path);
