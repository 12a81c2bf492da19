// The engine's guards: every input in its documented range, the degenerate geometries included,
// gives finite results in range; and the long path's points lie on the path it takes.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "core/constants.h"
#include "core/numeric.h"
#include "core/text.h"
#include "engine/engine.h"
#include "map/sea_mask.h"
#include "reports/predict_adapter.h"

namespace {

struct StationPair {
    real tx_lat, tx_lon, rx_lat, rx_lon;
    const char* label;
};

const StationPair PAIRS[] = {
    {40, -75, 51.5f, 0, "reference"},
    {40, -75, 40, -75, "zero length"},
    {40, -75, -40, 105, "antipodal"},
    {0, 0, 0, 180, "antipodal on the equator"},
    {10, 20, 90, 0, "receiver at the north pole"},
    {10, 20, -90, 0, "receiver at the south pole"},
    {90, 0, -90, 0, "pole to pole"},
    {90, 0, 90, 0, "both at the pole"},
    {80, 0, 80, 180, "over the pole"},
    {80, 0, 80, -180, "over the pole, other sign"},
    {40, 10, 60, 10, "one meridian"},
    {0, -180, 0, 180, "both sides of the date line"},
    {-89.9f, 45, 89.9f, -135, "near the poles"},
    {35, 139, -34, -58, "long haul"},
    {0, 0, 0.0001f, 0.0001f, "a hair apart"},
};

bool finite(real x) { return std::isfinite(x); }

struct Moment {
    int16 method, month;
    real day, local, ssn, min_elev;
};

// One call with a band table and power that vary with the call number, checked for finite results
// in their ranges. Returns an empty text when all is well.
std::string check_call(ProgramState& state, const SeaLookup& sea, const StationPair& pair, int16 long_path,
                       const Moment& m, long call) {
    const int band_count = static_cast<int>(call % 11);
    state.band_count = static_cast<int16>(band_count);
    state.tx_power_w = (call % 3 == 0) ? 0 : (call % 3 == 1 ? 100 : 10000);
    state.min_elevation = m.min_elev;
    for (int b = 1; b <= band_count; ++b) {
        BandEntry& e = state.bands[b];
        e.freq_mhz = (b == 1) ? 1 : (b == 10 ? 100 : static_cast<real>(1 + 11 * b));
        e.wavelength_m = 300 / e.freq_mhz;
        e.home_height_m = static_cast<real>((37L * b + call) % 101);
        e.dx_height_m = static_cast<real>((13L * b + call) % 101);
        e.home_vertical = (b + call) % 2 == 0;
        e.dx_vertical = b % 3 == 0;
        e.home_gain_dbi = 3;
    }
    const PathCall path_call{m.method,       pair.tx_lat, pair.tx_lon, pair.rx_lat, pair.rx_lon,
                             long_path != 0, m.month,     m.day,       m.local,     m.ssn};
    const PathOutcome outcome = predict_path(state, path_call, state.engine_carry, sea);
    keep_outcome(outcome, state);
    const int16 hops = outcome.hops;
    const real muf = outcome.muf, luf = outcome.luf, e_cutoff = outcome.e_cutoff, utc = outcome.utc;
    bool ok = hops >= 1 && finite(muf) && muf > 0 && muf <= 100 && finite(luf) && luf >= 0 && finite(e_cutoff) &&
              e_cutoff >= 0 && finite(utc) && utc >= 0 && utc < 24 && finite(state.elevation);
    for (int b = 1; b <= band_count; ++b) {
        const BandResult& e = state.band_results[b];
        ok = ok && finite(e.ltx) && finite(e.lrx) && finite(e.lref) && e.lref <= 0 && finite(e.labs) && e.labs >= 0 &&
             finite(e.prcv);
    }
    if (ok) return {};
    std::ostringstream out;
    out << pair.label << (long_path ? " long" : " short") << " month " << m.month << " day " << m.day << " local "
        << m.local << " ssn " << m.ssn << " min_elev " << m.min_elev << " method " << m.method << " bands "
        << band_count << ": hops " << hops << " muf " << muf << " luf " << luf << " e_cutoff " << e_cutoff << " utc "
        << utc << " elevation " << state.elevation;
    return out.str();
}

TEST(EngineGuards, EveryOutputFiniteAndInRange) {
    const SeaRule chequered = [](real lat, real lon) { return static_cast<int>(lat + lon) % 2 == 0; };
    const SeaLookup sea = sea_lookup_of(chequered);
    ProgramState state;
    const real flux_zero = sunspot_number_of_flux(0);
    long call = 0;
    for (const auto& pair : PAIRS) {
        for (int16 long_path = 0; long_path <= 1; ++long_path) {
            for (int16 method : {1, 2, -1, -2}) {
                for (int16 month : {1, 6, 12})
                    for (real day : {1.0f, 31.0f})
                        for (real local : {0.0f, 13.5f, 24.0f})
                            for (real ssn : {flux_zero, 0.0f, 300.0f})
                                for (real min_elev : {-10.0f, 3.0f, 45.0f}) {
                                    const std::string fault =
                                        check_call(state, sea, pair, long_path,
                                                   {method, month, day, local, ssn, min_elev}, call++);
                                    ASSERT_TRUE(fault.empty()) << fault;
                                }
                // The steepest allowed ray: thousands of short hops, so fewer moments.
                for (real ssn : {flux_zero, 300.0f}) {
                    const std::string fault =
                        check_call(state, sea, pair, long_path, {method, 12, 15, 6, ssn, 89}, call++);
                    ASSERT_TRUE(fault.empty()) << fault;
                }
            }
        }
    }
}

// The option screen and the defaults file take any sunspot number; the models are held to their
// span, so the results stay finite and in range however far outside it the number lies.
TEST(EngineGuards, SunspotNumbersFarOutsideTheModelsStayFinite) {
    const SeaLookup sea = ALL_SEA;
    ProgramState state;
    long call = 0;
    for (const auto& pair : PAIRS) {
        for (real ssn : {-110.0f, 500.0f, -1000.0f, 1e4f, 1e30f, -1e30f, sunspot_number_of(-1e20f), std::nanf("")}) {
            for (int16 method : {1, -2}) {
                const std::string fault = check_call(state, sea, pair, 0, {method, 6, 15, 12, ssn, 3}, call++);
                EXPECT_TRUE(fault.empty()) << fault;
            }
        }
    }
}

real central_angle(real lat1, real lon1, real lat2, real lon2) {
    const double c = std::sin(double(lat1)) * std::sin(double(lat2)) +
                     std::cos(double(lat1)) * std::cos(double(lat2)) * std::cos(double(lon1) - lon2);
    return static_cast<real>(std::acos(std::fmax(-1.0, std::fmin(1.0, c))));
}

real folded(real a) {  // a distance along a circle, as the shorter way round
    a = std::fmod(a, TWO_PI);
    if (a < 0) a += TWO_PI;
    return a <= PI ? a : TWO_PI - a;
}

// Every point of the path, short or long, lies on the great circle through both stations, on the
// arc the path takes: its distances to the receiver and to the transmitter are those along the arc.
TEST(EnginePath, PointsLieOnTheArcThePathTakes) {
    const StationPair pairs[] = {
        {40, -75, 51.5f, 0, "reference"},          {35, 139, -34, -58, "long haul"},
        {-33, 151, 51, 0, "Sydney to London"},     {10, 20, 90, 0, "receiver at the pole"},
        {80, 0, 80, 180, "over the pole"},         {40, 10, 60, 10, "one meridian"},
        {0, 170, 0, -170, "across the date line"},
    };
    for (const auto& p : pairs) {
        const real tx_lat = p.tx_lat * RAD_PER_DEG, tx_lon = -p.tx_lon * RAD_PER_DEG;
        const real rx_lat = p.rx_lat * RAD_PER_DEG, rx_lon = -p.rx_lon * RAD_PER_DEG;
        const real short_d = central_angle(tx_lat, tx_lon, rx_lat, rx_lon);
        for (int long_path = 0; long_path <= 1; ++long_path) {
            const real d = long_path ? TWO_PI - short_d : short_d;
            PathArc arc;
            make_path_arc(tx_lat, tx_lon, rx_lat, rx_lon, long_path != 0, arc);
            for (int i = 0; i <= 16; ++i) {
                const real a = d * static_cast<real>(i) / 16;
                real lat, lon;
                path_point(arc, a, lat, lon);
                SCOPED_TRACE(testing::Message() << p.label << (long_path ? " long" : " short") << " at " << i << "/16");
                EXPECT_GE(lon, 0);
                EXPECT_LT(lon, TWO_PI);
                EXPECT_NEAR(central_angle(lat, lon, rx_lat, rx_lon), folded(a), 2e-4);
                EXPECT_NEAR(central_angle(lat, lon, tx_lat, tx_lon), folded(d - a), 2e-4);
            }
        }
    }
}

// The fault the long path had: the first points of a long path were mirrored about the
// receiver's meridian (from 51.5 N 0 towards 40 N 75 W the quarter point fell in South America).
// Each hop's control and ground points, as the engine hands them on, lie on the long arc.
TEST(EnginePath, LongPathHopsFollowTheLongArc) {
    ProgramState state;
    state.min_elevation = 3;
    state.trace_on = true;
    std::vector<HopRecord> seen;
    real path_angle = 0;
    EngineListener listener;
    listener.on_hop = [&](const BandRows&, const PathGeometry& path, const HopRecord& hop) {
        seen.push_back(hop);
        path_angle = path.path_angle;
    };
    const int16 method = 2, long_path = 1, month = 6, extra = 0;
    const real tx_lat = 40, tx_lon = -75, rx_lat = 51.5f, rx_lon = 0, day = 15, local = 14, ssn = 100;
    const PathCall call{method, tx_lat, tx_lon, rx_lat, rx_lon, long_path != 0,
                        month,  day,    local,  ssn,    extra,  state.trace_on};
    const int16 hops = predict_path(state, call, state.engine_carry, ALL_SEA, listener).hops;
    ASSERT_EQ(seen.size(), static_cast<size_t>(hops));
    const real rx_la = rx_lat * RAD_PER_DEG, rx_lo = -rx_lon * RAD_PER_DEG;
    const real tx_la = tx_lat * RAD_PER_DEG, tx_lo = -tx_lon * RAD_PER_DEG;
    EXPECT_NEAR(path_angle, TWO_PI - central_angle(tx_la, tx_lo, rx_la, rx_lo), 1e-4);
    for (const HopRecord& hop : seen) {
        SCOPED_TRACE(hop.khop);
        const real a = path_angle * (static_cast<real>(hop.khop) - 0.5f) / hops;
        const real lat = hop.control_lat_deg * RAD_PER_DEG, lon = hop.control_lon_west_deg * RAD_PER_DEG;
        EXPECT_NEAR(central_angle(lat, lon, rx_la, rx_lo), folded(a), 2e-4);
        EXPECT_NEAR(central_angle(lat, lon, tx_la, tx_lo), folded(path_angle - a), 2e-4);
    }
    // The first control point leaves the receiver eastward (longitude west above 180), over Asia.
    EXPECT_GT(seen[0].control_lat_deg, 0);
    EXPECT_GT(seen[0].control_lon_west_deg, 180);
}

}  // namespace
