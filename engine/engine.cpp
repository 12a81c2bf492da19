// The engine driver: path and hop geometry, the walk over the hops from the receiver, and how the
// hop results combine into the path MUF, LUF and E cutoff.
#include <algorithm>
#include <cmath>
#include <optional>

#include "core/numeric.h"
#include "engine/ccir.h"
#include "engine/engine.h"

namespace {

// Coincident or antipodal stations leave no direction between them below this tangent length.
constexpr real DEGENERATE_TANGENT = 1e-5f;
// Below this sine of the E-ray hop angle the E ray goes straight up (its limit as the hop vanishes).
constexpr real VERTICAL_E_RAY_SINE = 1e-6f;
// The hop count is a 16-bit integer; a minimum elevation a hair below 90 would overflow it.
constexpr long MOST_HOPS = 32767;
// The span of sunspot numbers the models are held to (see predict).
constexpr real SSN_FLOOR = -110.0f;
constexpr real SSN_CEILING = 500.0f;
// The least path MUF of the CCIR method: a map gone wrong must still give a MUF above 0.
constexpr double PATH_MUF_FLOOR_MHZ = 0.1;

void unit_vector(real lat, real lon_west, real& x, real& y, real& z) {
    x = std::cos(lat) * std::cos(lon_west);
    y = std::cos(lat) * std::sin(lon_west);
    z = std::sin(lat);
}

// The hop starts from what the calls before left for the trace (see EngineCarry).
HopRecord hop_from(const EngineCarry& carry) {
    HopRecord hop;
    hop.sea_flag = carry.sea_flag;
    hop.z_mag = carry.z_mag;
    hop.f2_height_km = carry.f2_height_km;
    hop.sun.t_rise = carry.t_rise;
    hop.sun.t_set = carry.t_set;
    hop.sun.cos_zen = carry.cos_zen;
    hop.sun.t_relax = carry.t_relax;
    hop.sun.t_since = carry.t_since;
    hop.sun.day_phase = carry.day_phase;
    return hop;
}

EngineCarry carry_of(const HopRecord& hop) {
    EngineCarry carry;
    carry.sea_flag = hop.sea_flag;
    carry.z_mag = hop.z_mag;
    carry.f2_height_km = hop.f2_height_km;
    carry.t_rise = hop.sun.t_rise;
    carry.t_set = hop.sun.t_set;
    carry.cos_zen = hop.sun.cos_zen;
    carry.t_relax = hop.sun.t_relax;
    carry.t_since = hop.sun.t_since;
    carry.day_phase = hop.sun.day_phase;
    return carry;
}

}  // namespace

void path_point_deg(const PathArc& arc, const real& a, real& lat_deg, real& lon_west_deg) {
    real lat, lon_west;
    path_point(arc, a, lat, lon_west);
    lat_deg = lat * DEG_PER_RAD;
    lon_west_deg = lon_west * DEG_PER_RAD;
    if (lon_west_deg >= 360.0f) lon_west_deg -= 360.0f;  // a hair below 2 pi can round up to 360
}

void make_path_arc(const real& tx_lat, const real& tx_lon_west, const real& rx_lat, const real& rx_lon_west,
                   bool long_path, PathArc& arc) {
    real tx_x, tx_y, tx_z;
    unit_vector(tx_lat, tx_lon_west, tx_x, tx_y, tx_z);
    unit_vector(rx_lat, rx_lon_west, arc.rx_x, arc.rx_y, arc.rx_z);
    // Tangent towards the transmitter: its component across the receiver's radius.
    const real along = tx_x * arc.rx_x + tx_y * arc.rx_y + tx_z * arc.rx_z;
    real ux = tx_x - along * arc.rx_x, uy = tx_y - along * arc.rx_y, uz = tx_z - along * arc.rx_z;
    real length = std::sqrt(ux * ux + uy * uy + uz * uz);
    if (length < DEGENERATE_TANGENT) {
        // Local north of the receiver; from a pole it points along the receiver's meridian.
        ux = -std::sin(rx_lat) * std::cos(rx_lon_west);
        uy = -std::sin(rx_lat) * std::sin(rx_lon_west);
        uz = std::cos(rx_lat);
        length = std::sqrt(ux * ux + uy * uy + uz * uz);
    }
    const real turn = long_path ? -1.0f : 1.0f;  // the long path leaves the receiver the other way
    arc.dir_x = turn * ux / length;
    arc.dir_y = turn * uy / length;
    arc.dir_z = turn * uz / length;
}

void path_point(const PathArc& arc, const real& a, real& lat, real& lon_west) {
    const real ca = std::cos(a), sa = std::sin(a);
    const real x = arc.rx_x * ca + arc.dir_x * sa;
    const real y = arc.rx_y * ca + arc.dir_y * sa;
    const real z = arc.rx_z * ca + arc.dir_z * sa;
    lat = std::atan2(z, std::sqrt(x * x + y * y));
    lon_west = std::atan2(y, x);  // 0 at a pole, where every longitude is the same point
    if (lon_west < 0) lon_west += TWO_PI;
    if (lon_west >= TWO_PI) lon_west -= TWO_PI;
}

namespace {

// What a prediction works out before its hops: everything but the moment. A day's table works it
// out once for its 25 hours.
struct PathSetup {
    real ssn = 0;
    int band_count = 0;
    int16 method_code = 2;
    bool maximuf = false;
    PathGeometry path;     // all but utc
    real n = 1;            // the hop count as a real
    BandResults ground{};  // ltx and lrx of each band; the sums start from 0
    BandLosses sea_loss{}, land_loss{};
    PathArc arc;
    SunSeason season;
    AbsorptionTerms absorption;
    real m_factor = 0;
    real phi_t = 0, phi_r = 0;  // radians
    // The CCIR maps' path MUF (method 3 with the maps): the path's length on P.533's sphere, the
    // minimum elevation, the mid-path point (its mirror gives the mode) and, beyond 4000 km, the
    // points 2000 km from each end (see ccir_path_muf).
    const CcirMaps* ccir = nullptr;
    // The month's coefficients blended for the sunspot number: the caller's (an area map works it
    // out once for all its cells), else the prediction's own.
    const CcirSeason* given_season = nullptr;
    std::optional<CcirSeason> own_season;
    const CcirSeason& ccir_season() const { return given_season != nullptr ? *given_season : *own_season; }
    double ccir_path_km = 0;
    double ccir_min_elevation_deg = 0;
    bool ccir_end_control = false;
    CcirPoint ccir_mid, ccir_tx_end, ccir_rx_end;
};

// The CCIR point at the given fraction of the path from the transmitter: its maps (with
// m3000_only, M(3000)F2's alone), not foE's terms, which the path MUF does not take.
void ccir_point_on_path(const PathSetup& setup, double from_tx, bool m3000_only, CcirPoint& point) {
    const real a = setup.path.path_angle * static_cast<real>(1.0 - from_tx);  // from the receiver
    real lat_deg, lon_west_deg;
    path_point_deg(setup.arc, a, lat_deg, lon_west_deg);
    ccir_map_point(setup.ccir_season(), lat_deg, -static_cast<double>(lon_west_deg), m3000_only, point);
}

// The CCIR maps' path MUF at utc (see ccir_f2_mirror_muf): the lowest-order F2 mode that the
// minimum elevation allows from the mid-path mirror, its MUF at the mid-path point, or beyond
// 4000 km the lower of its MUFs at the points 2000 km from each end. Held to 0 < muf <= 100.
real ccir_path_muf(const PathSetup& setup, real utc) {
    const CcirHour ut = ccir_hour(utc);
    double mid_fof2 = 0, mid_m3000 = 0;
    ccir_map_values(setup.ccir_mid, ut, mid_fof2, mid_m3000);
    const double path_km = setup.ccir_path_km;
    const int hops = ccir_mode_hops(path_km, ccir_mirror_height_km(mid_m3000), setup.ccir_min_elevation_deg);
    const double hop_km = path_km / hops;
    double muf = 0;
    if (!setup.ccir_end_control) {
        muf = ccir_f2_mirror_muf(mid_fof2, mid_m3000, setup.ccir_mid.gyro_mhz, hop_km);
    } else {
        double fof2 = 0, m3000 = 0;
        ccir_map_values(setup.ccir_tx_end, ut, fof2, m3000);
        const double at_tx = ccir_f2_mirror_muf(fof2, m3000, setup.ccir_tx_end.gyro_mhz, hop_km);
        ccir_map_values(setup.ccir_rx_end, ut, fof2, m3000);
        muf = std::min(at_tx, ccir_f2_mirror_muf(fof2, m3000, setup.ccir_rx_end.gyro_mhz, hop_km));
    }
    // A hand-made map could give a negative or NaN foF2: the MUF stays inside the engine's span.
    if (!(muf > PATH_MUF_FLOOR_MHZ)) muf = PATH_MUF_FLOOR_MHZ;
    return std::min(static_cast<real>(muf), PATH_MUF_CEILING_MHZ);
}

// The option screen and the defaults file take any sunspot number; far outside what the models
// were fitted to they give negative MUFs, infinite LUFs or NaN (1e30, or a flux of 1e20). The
// models see the number held within the fitted span, the floor just below the -103.78 that a flux
// entry of 0 converts to. This is the one place it is held.
real held_ssn(const PathQuery& query) {
    return std::isnan(query.ssn) ? 0.0f : std::clamp(query.ssn, SSN_FLOOR, SSN_CEILING);
}

bool takes_ccir_maps(const PathQuery& query) {
    return query.ccir != nullptr && (query.method_code == 3 || query.method_code == -3) && query.ccir->complete();
}

PathSetup path_setup(const PathQuery& query, const CcirSeason* season) {
    PathSetup setup;
    const real ssn = held_ssn(query);
    setup.ssn = ssn;
    setup.band_count = std::clamp(query.band_count, 0, BAND_SLOTS);
    setup.method_code = query.method_code;
    const real re = EARTH_RADIUS_KM;
    PathGeometry& path = setup.path;

    // The F2 height and the longest hop the minimum elevation allows.
    path.f2_layer_height_km = ssn / 2.0f + F2_HEIGHT_BASE_KM;
    const real hf = path.f2_layer_height_km;
    const real phi_t = query.tx_lat_deg * RAD_PER_DEG, lambda_t = -query.tx_lon_east_deg * RAD_PER_DEG;
    const real phi_r = query.rx_lat_deg * RAD_PER_DEG, lambda_r = -query.rx_lon_east_deg * RAD_PER_DEG;
    setup.phi_t = phi_t;
    setup.phi_r = phi_r;
    const real min_elev = query.min_elevation_deg;
    const real incidence_deg = DEG_PER_RAD * arc_sine(std::cos(min_elev / DEG_PER_RAD) * re / (re + hf));
    const real half_hop_deg = 180.0f - incidence_deg - 90.0f - min_elev;
    path.max_hop_km = 2.0f * half_hop_deg * re / DEG_PER_RAD;

    // The path: its angle, the hop count, each hop's slant range and elevation, the path loss and
    // the E ray's secant.
    const real cos_d =
        std::sin(phi_t) * std::sin(phi_r) + std::cos(phi_t) * std::cos(phi_r) * std::cos(lambda_r - lambda_t);
    real d = arc_cosine(cos_d);
    if (query.long_path) d = TWO_PI - d;
    path.path_angle = d;
    // Counted in a wide integer and limited to 16 bits: an exact multiple of the longest hop gets
    // one hop more than the multiple, and a hop count below one (negative extra hops) is one.
    long least_hops = MOST_HOPS;
    if (path.max_hop_km > 0) {
        const real multiple = re * d / path.max_hop_km;
        if (multiple < static_cast<real>(MOST_HOPS)) least_hops = static_cast<long>(multiple) + 1;
    }
    const long hop_count = std::clamp<long>(query.extra_hops + least_hops, 1, MOST_HOPS);
    const int16 hops = static_cast<int16>(hop_count);
    path.hops = hops;
    const real n = static_cast<real>(hops);
    setup.n = n;
    const real theta = 0.5f * d / n;
    path.half_hop_angle = theta;
    // The slant range and the elevation are differences of nearly equal terms: they are worked out
    // with the wider intermediates the program's arithmetic always had, then held as single.
    const double re_d = re, top_d = static_cast<double>(re) + hf;
    const double r_slant =
        std::sqrt(re_d * re_d + top_d * top_d - 2.0 * re_d * top_d * std::cos(static_cast<double>(theta)));
    path.r_slant_km = static_cast<real>(r_slant);
    // Both stations at one place leave no slant at all: the ray goes straight up.
    path.elevation_deg =
        r_slant > 0
            ? DEG_PER_RAD * arc_cosine(static_cast<real>(top_d * std::sin(static_cast<double>(theta)) / r_slant))
            : 90.0f;
    path.phid_deg = DEG_PER_RAD * arc_sine(std::cos(path.elevation_deg / DEG_PER_RAD) * re / (re + D_HEIGHT_KM));
    path.path_loss_db = 2.0f * to_decibels(4.0f * PI * path.r_slant_km * 2.0f * n * 1000.0f);
    // The E ray uses the F2 height here, as the program always has.
    const real theta_e = d / (n + 1.0f);
    real e_elevation = HALF_PI;
    if (std::sin(theta_e) > VERTICAL_E_RAY_SINE) {
        e_elevation = std::atan(1.0f / std::tan(theta_e) - re / ((re + hf) * std::sin(theta_e)));
    }
    e_elevation = std::max(e_elevation, E_RAY_ELEVATION_FLOOR_DEG / DEG_PER_RAD);
    const real e_ratio = re * std::cos(e_elevation) / (re + E_HEIGHT_KM);
    path.e_secant = 1.0f / std::sqrt(1.0f - e_ratio * e_ratio);

    // The antennas' ground gains and the ground bounce losses. The bounce loss depends only on the band and the kind of
    // ground, so each band's sea and land losses are worked out once here for all its hops.
    band_ground_terms(path.elevation_deg, query.bands, setup.band_count, hops > 1, setup.ground, setup.sea_loss,
                      setup.land_loss);

    make_path_arc(phi_t, lambda_t, phi_r, lambda_r, query.long_path, setup.arc);
    setup.maximuf = setup.method_code == 1 || setup.method_code == -1;
    setup.season = sun_season(query.month, query.day);
    setup.absorption = absorption_terms(path.phid_deg);
    setup.m_factor = minimuf_m_factor(d, hops);
    if (takes_ccir_maps(query)) {
        setup.ccir = query.ccir;
        if (season != nullptr)
            setup.given_season = season;
        else
            ccir_season_maps(*query.ccir, query.month, ssn, setup.own_season.emplace());
        setup.ccir_path_km = CCIR_EARTH_RADIUS_KM * static_cast<double>(d);
        setup.ccir_min_elevation_deg = static_cast<double>(min_elev);
        setup.ccir_end_control = setup.ccir_path_km > CCIR_MID_CONTROL_LIMIT_KM;
        // With the end points, the mid-path point gives only the mode, from its M(3000)F2.
        ccir_point_on_path(setup, 0.5, setup.ccir_end_control, setup.ccir_mid);
        if (setup.ccir_end_control) {
            const double from_end = CCIR_END_CONTROL_KM / setup.ccir_path_km;
            ccir_point_on_path(setup, from_end, false, setup.ccir_tx_end);
            ccir_point_on_path(setup, 1.0 - from_end, false, setup.ccir_rx_end);
        }
    }
    return setup;
}

// Where hop k lies: its control point, the start of the hop, the sea answer at that bounce (hop 1
// starts at the receiver and bounces nowhere: it has none) and, for MAXIMUF, the model's terms
// that the point fixes. None of it depends on the moment.
struct HopPlace {
    real control_lat_deg = 0, control_lon_west_deg = 0;
    real ground_lat_deg = 0, ground_lon_west_deg = 0;  // hop 1: only with the trace
    bool sea_flag = false;                             // hop 2 on
    MaximufPoint f2;
    CcirPoint ccir;  // the CCIR method's point, for the trace
};

void hop_place(const PathSetup& setup, const PathQuery& query, const SeaLookup& sea, int k, HopPlace& place) {
    const real d = setup.path.path_angle, n = setup.n;
    const int16 khop = static_cast<int16>(k);
    const real fm = (static_cast<real>(khop) - 0.5f) / n;
    const real fs = static_cast<real>(khop - 1) / n;
    path_point_deg(setup.arc, d * fm, place.control_lat_deg, place.control_lon_west_deg);
    // Hop 1 starts at the receiver and bounces nowhere: its ground point only shows in the trace.
    if (khop > 1 || query.trace) path_point_deg(setup.arc, d * fs, place.ground_lat_deg, place.ground_lon_west_deg);
    if (khop > 1) place.sea_flag = is_sea(sea, place.ground_lat_deg, place.ground_lon_west_deg);
    if (setup.maximuf) {
        const real month_real = query.month;
        maximuf_point(place.control_lat_deg, place.control_lon_west_deg, month_real, setup.ssn, place.f2);
    }
    if (setup.ccir != nullptr && query.trace) {
        ccir_map_point(setup.ccir_season(), place.control_lat_deg, -static_cast<double>(place.control_lon_west_deg),
                       false, place.ccir);
    }
}

// The prediction at home local time local_h over the set-up path; place_of(k) gives hop k's place.
template <typename PlaceOf>
PathResult predict_at(const PathQuery& query, const PathSetup& setup, real local_h, const EngineCarry& carry,
                      PlaceOf place_of) {
    const real ssn = setup.ssn;
    const int band_count = setup.band_count;
    const int16 method_code = setup.method_code;
    PathResult result;
    result.path = setup.path;
    PathGeometry& path = result.path;
    BandResults& bands = result.bands;
    bands = setup.ground;
    const real utc = utc_of_home_local_time(local_h, query.tx_lon_east_deg);
    result.utc = utc;
    path.utc = utc;
    const int16 hops = path.hops;
    result.hops = hops;
    result.elevation = path.elevation_deg;
    real muf = PATH_MUF_CEILING_MHZ;
    // The CCIR method's MUF is the path's, whatever the hops; the hops only show their maps' values.
    const bool ccir = setup.ccir != nullptr;
    if (ccir) muf = ccir_path_muf(setup, utc);
    real e_cutoff = 0;
    real luf = 0;

    // The hops, from the receiver: each hop's sun, F2 and E layers and absorption, and the sums.
    if (query.trace) result.trace.reserve(static_cast<std::size_t>(hops));
    HopRecord hop = hop_from(carry);
    // The count runs in a wide integer: a 16-bit one wraps after the largest hop count (32 767,
    // which a minimum elevation of 90 degrees or more gives) and the walk would never end.
    for (int k = 1; k <= hops; ++k) {
        const HopPlace& place = place_of(k);
        const int16 khop = static_cast<int16>(k);
        hop.khop = khop;
        hop.hop_counts = method_code > 0 || khop == 1 || khop == hops;
        hop.control_lat_deg = place.control_lat_deg;
        hop.control_lon_west_deg = place.control_lon_west_deg;
        if (khop > 1 || query.trace) {
            hop.ground_lat_deg = place.ground_lat_deg;
            hop.ground_lon_west_deg = place.ground_lon_west_deg;
        }
        if (khop > 1) {  // hop 1 starts at the receiver: no ground bounce
            hop.sea_flag = place.sea_flag;
            for (int b = 0; b < band_count; ++b) bands[b].lref += hop.sea_flag ? setup.sea_loss[b] : setup.land_loss[b];
        }

        // MINIMUF always runs: its sun times feed the E-layer and absorption steps.
        minimuf_hop(setup.season, utc, ssn, setup.m_factor, setup.phi_t, setup.phi_r, hop);
        if (setup.maximuf) {
            maximuf_at(place.f2, utc, path.elevation_deg, hop.z_mag, hop.f2_height_km, hop.fv, hop.hop_muf);
            // A vanishing foF2 leaves the MUF factor of the hop geometry standing.
            if (hop.fv != 0) hop.m_factor = hop.hop_muf / hop.fv;
        }
        if (ccir && query.trace) {
            double fof2 = 0, m3000 = 0;
            ccir_map_values(place.ccir, ccir_hour(utc), fof2, m3000);
            hop.fv1 = hop.fv = static_cast<real>(fof2);
            hop.m_factor = static_cast<real>(m3000);
            hop.hop_muf = static_cast<real>(fof2 * m3000);  // MUF(3000)F2 at the hop's control point
        }
        if (!ccir && hop.hop_counts && hop.hop_muf < muf) muf = hop.hop_muf;

        e_layer_step(ssn, path.e_secant, hop);
        if (hop.hop_counts) {
            luf = std::max(luf, hop.e_luf);
            e_cutoff = std::max(e_cutoff, hop.e_screen);
        }
        absorption_step(query.bands, band_count, method_code, ssn, setup.absorption, hop, bands);
        // The budget of the sums so far: the last hop's is the result; earlier ones only show
        // in the trace.
        if (query.trace || khop == hops) budget_step(query.bands, band_count, query.tx_power_w, path, bands);

        hop.path_muf = muf;
        hop.path_luf = luf;
        hop.path_e_cutoff = e_cutoff;
        if (query.trace) result.trace.push_back({hop, bands});
    }
    result.muf = muf;
    result.luf = luf;
    result.e_cutoff = e_cutoff;
    result.carry = carry_of(hop);
    return result;
}

// A day's table keeps every hop's place for its hours; a path of more hops than this (a minimum
// elevation near 90 degrees gives up to 32 767) works each place out hour by hour instead of
// holding megabytes of them.
constexpr int MOST_KEPT_PLACES = 512;

}  // namespace

bool ccir_season_of(const PathQuery& query, CcirSeason& season) {
    if (!takes_ccir_maps(query)) return false;
    ccir_season_maps(*query.ccir, query.month, held_ssn(query), season);
    return true;
}

PathResult predict(const PathQuery& query, const SeaLookup& sea, const EngineCarry& carry) {
    return predict(query, sea, nullptr, carry);
}

PathResult predict(const PathQuery& query, const SeaLookup& sea, const CcirSeason* season, const EngineCarry& carry) {
    const PathSetup setup = path_setup(query, season);
    HopPlace place;
    return predict_at(query, setup, query.local_time_h, carry, [&](int k) -> const HopPlace& {
        hop_place(setup, query, sea, k, place);
        return place;
    });
}

std::vector<PathResult> predict_day(const PathQuery& query, const SeaLookup& sea, std::span<const real> local_times_h,
                                    const EngineCarry& carry) {
    std::vector<PathResult> results;
    results.reserve(local_times_h.size());
    const PathSetup setup = path_setup(query, nullptr);
    const int hops = setup.path.hops;
    std::vector<HopPlace> places;
    HopPlace place;
    if (hops <= MOST_KEPT_PLACES && !local_times_h.empty()) {
        places.resize(static_cast<std::size_t>(hops));
        for (int k = 1; k <= hops; ++k) hop_place(setup, query, sea, k, places[static_cast<std::size_t>(k - 1)]);
    }
    EngineCarry previous = carry;
    for (const real local_h : local_times_h) {
        if (!places.empty()) {
            results.push_back(predict_at(query, setup, local_h, previous, [&](int k) -> const HopPlace& {
                return places[static_cast<std::size_t>(k - 1)];
            }));
        } else {
            results.push_back(predict_at(query, setup, local_h, previous, [&](int k) -> const HopPlace& {
                hop_place(setup, query, sea, k, place);
                return place;
            }));
        }
        previous = results.back().carry;
    }
    return results;
}
