// The propagation engine as a value: one query (a path, a moment, the settings and the bands) in,
// one result out. It reads and writes nothing else, so any number of predictions may run at once.
//
// Notation: latitudes north positive; the query's longitudes are EAST positive, as the program holds
// them; every longitude inside the engine and in its records is WEST positive ([0, 2 pi) radians or
// [0, 360) degrees). Bands are numbered from 0 here: band 0 is row 1 of the program's band table.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "core/constants.h"
#include "core/numeric.h"
#include "core/records.h"
#include "core/types.h"
#include "engine/sea_lookup.h"

struct CcirMaps;

// One band of the band table as the engine reads it.
struct BandInput {
    real freq_mhz = 0;
    real wavelength_m = 0;                            // 300 / freq_mhz, as the band table holds it
    real home_height_m = 0, dx_height_m = 0;          // antenna heights
    bool home_vertical = false, dx_vertical = false;  // polarization: true = vertical
    real home_gain_dbi = 0, dx_gain_dbi = 0;
    // An isotropic antenna at each end (0 dBi in every direction, no gain over its ground): the
    // heights, polarizations and gains above are not read. The dashboards' figures are for such
    // antennas, the convention their owners know from the reference program.
    bool isotropic = false;
};
// A band at freq_mhz with isotropic antennas at both ends.
inline BandInput isotropic_band(real freq_mhz) {
    BandInput band;
    band.freq_mhz = freq_mhz;
    band.wavelength_m = 300.0f / freq_mhz;
    band.isotropic = true;
    return band;
}

struct PathQuery {
    // |1| MAXIMUF 3.0; |3| with `ccir` given: the CCIR maps' MUF of the lowest-order F2 mode; else MINIMUF 3.5. < 0:
    // only the end hops count (for the CCIR maps, in the LUF and E cutoff: their MUF is the ends' already).
    int16 method_code = 2;
    real tx_lat_deg = 0;  // home (transmitter)
    real tx_lon_east_deg = 0;
    real rx_lat_deg = 0;  // DX (receiver)
    real rx_lon_east_deg = 0;
    bool long_path = false;      // the long great circle
    int16 month = 1;             // 1..12
    real day = 1;                // 1..31
    real local_time_h = 0;       // home local time
    real ssn = 0;                // sunspot number (a solar flux entry already converted)
    real min_elevation_deg = 0;  // below 90: the lowest ray the hop count allows
    real tx_power_w = 0;
    int16 extra_hops = 0;  // added to the least hop count; the reports pass 0
    int band_count = 0;    // bands[0 .. band_count - 1] are used (held to 0..10)
    std::array<BandInput, BAND_SLOTS> bands{};
    bool trace = false;  // keep every hop's record in PathResult::trace
    // The CCIR maps (engine/ccir.h), read and held by the caller, shared read-only; without them
    // (or with months missing) method 3 is MINIMUF, as any magnitude other than 1 always was.
    const CcirMaps* ccir = nullptr;
};

// Geometry shared by every hop of one prediction.
struct PathGeometry {
    real utc = 0;                 // hours
    real f2_layer_height_km = 0;  // hF = 275 + ssn/2, the reflection height of the hop geometry
    real max_hop_km = 0;          // longest hop the minimum elevation allows
    real path_angle = 0;          // d, radians (long path: 2 pi minus the short one)
    int16 hops = 1;               // n
    real half_hop_angle = 0;      // d / (2n), radians
    real r_slant_km = 0;          // ground to reflection point
    real elevation_deg = 0;       // ray elevation
    real phid_deg = 0;            // angle of incidence at the absorbing layer
    real path_loss_db = 0;        // 20 log10(4 pi L), L the whole ray path in metres
    real e_secant = 0;            // obliquity factor of the E layer
};

// The sun at a control point (MINIMUF). In polar night only year_angle, tilt_angle, t_noon, t_sun
// and cosx are recomputed; the rest keep the values of the last sunlit hop, as the trace shows.
struct SunAtPoint {
    real year_angle = 0;  // radians
    real tilt_angle = 0;  // radians, positive around the December solstice
    real t_noon = 0;      // h UTC
    real t_sun = 0;       // h of sunlight, 0 in polar night
    real t_rise = 0;      // h UTC [0, 24]
    real t_set = 0;       // h UTC [0, 24]
    real cos_zen = 0;
    real t_relax = 0;    // h, at least 0.1
    real t_since = 0;    // h, utc unwrapped past t_rise (day) or t_set (night)
    real day_phase = 0;  // radians, 0 at night
    real cosx = 0;       // effective solar-activity factor of the F2 layer
};

// Everything one hop computes: what the diagnostic trace prints, and the working values behind it.
struct HopRecord {
    int16 khop = 0;                 // 1..n, counted from the receiver
    bool hop_counts = false;        // takes part in the path MUF, LUF and E cutoff
    real control_lat_deg = 0;       // middle of the hop
    real control_lon_west_deg = 0;  // [0, 360)
    real ground_lat_deg = 0;        // start of the hop (hop 1: the receiver)
    real ground_lon_west_deg = 0;   // [0, 360)
    bool sea_flag = false;          // last sea lookup made (hop 1 has none of its own)
    SunAtPoint sun;
    real fv1 = 0;  // F2 critical frequency before corrections, MHz
    real fv = 0;   // F2 critical frequency of the chosen model, MHz
    real m_factor = 0;
    real hop_muf = 0;       // MHz
    real z_mag = 0;         // of the last MAXIMUF run, 0 before any
    real f2_height_km = 0;  // of the last MAXIMUF run, 0 before any
    real e_sun_factor = 0;
    real e_screen = 0;   // MHz
    real e_luf = 0;      // MHz
    real gyro_lat = 0;   // radians
    real gyro_freq = 0;  // MHz
    real abs_zenith_deg = 0;
    real abs_coeff = 0;  // dB MHz^2
    // The path results as they stand after this hop.
    real path_muf = 0, path_luf = 0, path_e_cutoff = 0;
};

// One hop as the trace prints it: the hop, and every band's terms as they stand after it.
struct HopTrace {
    HopRecord hop;
    std::array<BandResult, BAND_SLOTS> bands{};
};

struct PathResult {
    int16 hops = 0;
    real muf = 0;                                // MHz: the least MUF of the hops that count, at most 100
    real luf = 0;                                // MHz
    real e_cutoff = 0;                           // MHz
    real utc = 0;                                // hours [0, 24)
    real elevation = 0;                          // degrees, the ray elevation of the hops
    std::array<BandResult, BAND_SLOTS> bands{};  // 0 .. band_count - 1; the rest stay 0
    PathGeometry path;
    std::vector<HopTrace> trace;  // every hop in order, when the query asks for it
    EngineCarry carry;            // for the next prediction
};

// The home station's local (solar) time at a UTC hour, and the UTC of a home local time: 15
// degrees of longitude (EAST positive) to the hour, in single precision, held to [0, 24). The
// engine takes home local time; the 24-hour tables, skyhop-predict's --utc, the library and the
// server all turn a UTC hour into it here, so each gets the engine's own moment bit for bit.
inline real home_local_time(real utc_h, real home_lon_east_deg) {
    return positive_mod(utc_h + home_lon_east_deg / 15.0f, 24.0f);
}
inline real utc_of_home_local_time(real local_h, real home_lon_east_deg) {
    return positive_mod(local_h - home_lon_east_deg / 15.0f, 24.0f);
}

// Whether a band is open on a predicted path: a received power above -20 dB and a frequency
// strictly inside 0.8 x LUF .. 1.2 x MUF, the products taken in single precision, so a band exactly
// at 1.2 x MUF or 0.8 x LUF, or at -20 dB, is closed. The signal tables list a band by the same rule.
inline bool band_open(real freq_mhz, real prcv_db, real muf, real luf) {
    const real upper = 1.2f * muf;
    const real lower = 0.8f * luf;
    return prcv_db > -20 && freq_mhz > lower && freq_mhz < upper;
}

// The prediction. Never fails: the sunspot number is held to the span the models were fitted to,
// the band count to 0..10, and degenerate geometries are nudged so every output is finite
// (hops >= 1, 0 < muf <= 100, 0 <= luf, 0 <= utc < 24). `sea` answers at each ground bounce.
PathResult predict(const PathQuery& query, const SeaLookup& sea, const EngineCarry& carry = {});

// The same prediction at each home local time of local_times_h, in order, the carry passed from
// each to the next (the first takes `carry`): bit for bit what predict gives called so, hour by
// hour, as the 24-hour tables call it. The path, its hops' places and sea answers, the bands'
// ground terms and MAXIMUF's terms of each point are worked out once for all the hours.
std::vector<PathResult> predict_day(const PathQuery& query, const SeaLookup& sea, std::span<const real> local_times_h,
                                    const EngineCarry& carry = {});
