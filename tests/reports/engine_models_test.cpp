// The per-hop models at their edges: MINIMUF's day and night around midnight UTC and polar night,
// the E layer's two LUF branches, the absorption floors, the ground reflection and antenna gains,
// and the driver's hop bookkeeping.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/constants.h"
#include "core/numeric.h"
#include "core/text.h"
#include "engine/engine.h"
#include "map/sea_mask.h"
#include "reports/predict_adapter.h"

namespace {

HopRecord minimuf_at(real lat, real lon_west, int16 month, real day, real utc, real ssn) {
    HopRecord hop;
    hop.control_lat_deg = lat;
    hop.control_lon_west_deg = lon_west;
    const int16 hops = 1;
    const real path_angle = 0.5f, tx_lat = 0.7f, rx_lat = 0.7f;
    minimuf_hop(month, day, utc, ssn, path_angle, hops, tx_lat, rx_lat, hop);
    return hop;
}

// 65 N 210.75 W in mid-December: noon at 2.0 UTC, ten hours of sun, so sunrise (21.0) comes after
// sunset (7.0) and each is wrapped once only.
TEST(Minimuf, SunlitDaySpanningMidnightUtc) {
    const HopRecord probe = minimuf_at(65, 210.75f, 12, 15, 12, 100);
    ASSERT_NEAR(probe.sun.t_noon, 2.0f, 0.05f);
    ASSERT_NEAR(probe.sun.t_sun, 10.0f, 0.1f);
    ASSERT_GT(probe.sun.t_rise, probe.sun.t_set);
    struct Case {
        real utc;
        bool daylight;
    };
    for (const Case c : {Case{23, true}, Case{3, true}, Case{12, false}, Case{0.5f, true}, Case{20, false}}) {
        const HopRecord hop = minimuf_at(65, 210.75f, 12, 15, c.utc, 100);
        EXPECT_EQ(hop.sun.day_phase > 0, c.daylight) << "utc " << c.utc;
        // t_since is never before the event it counts from.
        EXPECT_GE(hop.sun.t_since, c.daylight ? hop.sun.t_rise : hop.sun.t_set) << "utc " << c.utc;
    }
}

TEST(Minimuf, PolarNightKeepsTheLastSunTimes) {
    const HopRecord lit = minimuf_at(40, 30, 12, 15, 12, 100);
    HopRecord hop = lit;
    hop.control_lat_deg = 85;
    const int16 month = 12, hops = 1;
    const real day = 15, utc = 12, ssn = 100, path_angle = 0.5f, tx_lat = 0.7f, rx_lat = 0.7f;
    minimuf_hop(month, day, utc, ssn, path_angle, hops, tx_lat, rx_lat, hop);
    EXPECT_EQ(hop.sun.t_sun, 0);
    EXPECT_EQ(hop.sun.cosx, 0);
    EXPECT_NEAR(hop.fv1, 2.449f * (1 + 100.0f / 250), 0.001f);
    EXPECT_EQ(hop.sun.cos_zen, lit.sun.cos_zen);  // the trace shows the earlier hop's value
    EXPECT_EQ(hop.sun.t_rise, lit.sun.t_rise);
}

TEST(Minimuf, RelaxationFloorAndMufFactor) {
    for (real lat : {-80.0f, -30.0f, 0.0f, 45.0f, 70.0f}) {
        EXPECT_GE(minimuf_at(lat, 100, 3, 1, 10, 50).sun.t_relax, 0.1f) << lat;
    }
    // Hops of a fifth of pi or more get the largest MUF factor.
    HopRecord hop;
    hop.control_lat_deg = 30;
    const int16 month = 3, hops = 2;
    const real day = 1, utc = 10, ssn = 50, tx_lat = 0.5f, rx_lat = 0.5f;
    const real path_angle = 2 * PI / 5;
    minimuf_hop(month, day, utc, ssn, path_angle, hops, tx_lat, rx_lat, hop);
    EXPECT_FLOAT_EQ(hop.m_factor, 3.5f);
}

TEST(Maximuf, CorrectedLatitudeAndSeasons) {
    real z = 0;
    corrected_latitude(45, 30, z);
    EXPECT_NEAR(z, 44.472f, 0.001f);
    // Latitude 85 at 100 W lies beyond the polar-cap limit, above 90.
    real z_mag, height, fv, muf;
    maximuf_f2(85, 100, 1, 0, 50, 5, z_mag, height, fv, muf);
    EXPECT_NEAR(z_mag, 93.78f, 0.01f);
    // A southern point in January is in its summer and comes back with a positive Z.
    corrected_latitude(-20, 300, z);
    ASSERT_LT(z, 0);
    maximuf_f2(-20, 300, 1, 12, 100, 10, z_mag, height, fv, muf);
    EXPECT_NEAR(z_mag, -z, 1e-5);
    EXPECT_GT(fv, 0);
}

TEST(Maximuf, NegativeSunspotNumberCountsAsNone) {
    real z0, h0, fv0, muf0, z1, h1, fv1, muf1;
    maximuf_f2(60, 120, 12, 3, 0, 10, z0, h0, fv0, muf0);
    maximuf_f2(60, 120, 12, 3, sunspot_number_of_flux(0), 10, z1, h1, fv1, muf1);
    EXPECT_EQ(fv0, fv1);
    EXPECT_EQ(muf0, muf1);
    EXPECT_GT(fv1, 0);
}

TEST(ELayer, NightFactorAndTheTwoLufBranches) {
    struct Case {
        real e_secant;
        real e_luf;
        const char* label;
    };
    // Night: e_screen = 0.2 * 3.4 * e_secant with ssn 0.
    const Case cases[] = {
        {1.0f, 0.91f * 0.68f - 0.37f, "low screen, linear branch"},
        {6.99f / 0.68f, 0.91f * 6.99f - 0.37f, "just below 7"},
        {7.01f / 0.68f, (1.33f * 7.01f - 3.31f) * (1.33f * 7.01f - 3.31f) / 7, "just above 7"},
    };
    for (const auto& c : cases) {
        HopRecord hop;  // t_sun 0: night
        const real ssn = 0;
        e_layer_step(ssn, c.e_secant, hop);
        EXPECT_FLOAT_EQ(hop.e_sun_factor, 0.2f) << c.label;
        EXPECT_NEAR(hop.e_luf, c.e_luf, 1e-4) << c.label;
    }
}

TEST(Absorption, FloorsAndPolarNight) {
    BandInputs bands{};
    BandResults results{};
    const int band_count = 2;
    bands[0].freq_mhz = 3.5f;
    bands[1].freq_mhz = 28;
    HopRecord hop;
    hop.control_lat_deg = 85;
    hop.sun.t_sun = 0;  // polar night, with sun times that belong to nowhere
    hop.sun.t_since = 1e30f;
    hop.sun.cos_zen = -7;
    const int16 method = 2;
    const real ssn = 100, phid = 60;
    absorption_step(bands, band_count, method, ssn, phid, hop, results);
    for (int b = 0; b < band_count; ++b) {
        const real floor_db =
            67.72f / (0.5f * ((bands[b].freq_mhz + hop.gyro_freq) * (bands[b].freq_mhz + hop.gyro_freq) + 10.2f));
        EXPECT_NEAR(results[b].labs, floor_db, 1e-4) << b;
    }
    EXPECT_GT(results[0].labs, results[1].labs);  // lower bands absorb more
}

TEST(Budget, FourQuadrantAngleOnTheAxes) {
    struct Case {
        real x, y, angle;
    };
    const Case cases[] = {{0, 1, HALF_PI},      {0, -1, -HALF_PI},      {0, 0, 0},  {1, 1, PI / 4},
                          {-1, 1, PI - PI / 4}, {-1, -1, -PI + PI / 4}, {-1, 0, PI}};
    for (const auto& c : cases) EXPECT_NEAR(four_quadrant_angle(c.x, c.y), c.angle, 1e-6) << c.x << "," << c.y;
}

TEST(Budget, GroundReflection) {
    real rv, av, rh, ah, loss;
    // Grazing: both coefficients of magnitude one, phase a half turn.
    const int16 land = 0, sea = -1;
    ground_reflection(0.0f, 21.1f, land, rv, av, rh, ah, loss);
    EXPECT_NEAR(rv, 1, 1e-5);
    EXPECT_NEAR(rh, 1, 1e-5);
    EXPECT_NEAR(std::fabs(ah), PI, 1e-4);
    EXPECT_NEAR(std::fabs(av), PI, 1e-4);
    // The logarithm of the roughness factor taken apart agrees with the direct form worked out in
    // double, and stays finite where rho squared underflows single precision (28.5 MHz over land
    // from about 58 degrees).
    struct Case {
        real elevation, wavelength;
    };
    for (const Case c :
         {Case{2, 10.5f}, Case{6, 10.5f}, Case{15, 10.5f}, Case{70, 300 / 28.5f}, Case{89, 300 / 28.5f}}) {
        ground_reflection(c.elevation, c.wavelength, land, rv, av, rh, ah, loss);
        const double g = 2 * PI * 10 * std::sin(c.elevation * RAD_PER_DEG) / c.wavelength;
        const double direct = 10 * std::log10(0.5 * (rh * rh + rv * rv)) + 10 * std::log10(std::exp(-4 * g * g));
        EXPECT_NEAR(loss, direct, 1e-3 * std::fabs(direct) + 1e-3) << c.elevation;
        EXPECT_TRUE(std::isfinite(loss));
    }
    ground_reflection(70.0f, 300 / 28.5f, sea, rv, av, rh, ah, loss);
    EXPECT_TRUE(std::isfinite(loss));
}

TEST(Budget, AntennaGainAtGrazingAndInPhase) {
    real vertical, horizontal;
    antenna_ground_gain(0.0f, 21.1f, 10, vertical, horizontal);
    EXPECT_LT(horizontal, -100);  // towards minus infinity, but finite
    EXPECT_TRUE(std::isfinite(vertical));
    // A horizontal dipole a quarter wave up is in phase straight up: towards +6 dB over the lossy
    // ground.
    antenna_ground_gain(90.0f, 20, 5, vertical, horizontal);
    EXPECT_GT(horizontal, 4.0f);
    EXPECT_LE(horizontal, 6.03f);
}

// ---- the driver --------------------------------------------------------------------------------

struct Driver : ::testing::Test {
    ProgramState state;
    std::vector<HopRecord> seen;
    std::vector<PathGeometry> paths;
    EngineListener listener;
    int16 hops = 0;
    real muf = 0, luf = 0, e_cutoff = 0, utc = 0;

    void SetUp() override {
        state.min_elevation = 3;
        state.tx_power_w = 100;
        state.trace_on = true;
        listener.on_hop = [this](const BandRows&, const PathGeometry& p, const HopRecord& h) {
            seen.push_back(h);
            paths.push_back(p);
        };
    }
    // The prediction with the driver's listener, every bounce on land; the results kept in the state.
    void predict_into(const PathCall& call) {
        const PathOutcome out = predict_path(state, call, state.engine_carry, ALL_LAND, listener);
        keep_outcome(out, state);
        hops = out.hops;
        muf = out.muf;
        luf = out.luf;
        e_cutoff = out.e_cutoff;
        utc = out.utc;
    }
    void run(int16 method, real tx_lat, real tx_lon, real rx_lat, real rx_lon, real local = 14, int16 long_path = 0) {
        seen.clear();
        paths.clear();
        const int16 month = 6, extra = 0;
        const real day = 15, ssn = 100;
        predict_into(
            {method, tx_lat, tx_lon, rx_lat, rx_lon, long_path != 0, month, day, local, ssn, extra, state.trace_on});
    }
    void add_band(real freq) {
        BandEntry& e = state.bands[++state.band_count];
        e.freq_mhz = freq;
        e.wavelength_m = 300 / freq;
        e.home_height_m = e.dx_height_m = 10;
    }
};

TEST_F(Driver, UtcFromHomeLocalTime) {
    run(2, 40, 30, 51.5f, 0, 1.0f);
    EXPECT_FLOAT_EQ(utc, 23.0f);
    run(2, 40, -75, 51.5f, 0, 1.0f);
    EXPECT_FLOAT_EQ(utc, 6.0f);
}

TEST_F(Driver, EndHopsOnlyWithNegativeMethod) {
    add_band(7.1f);
    run(-2, 40, -75, -10, 20);  // across the Atlantic and the equator
    ASSERT_GE(hops, 3);
    real end_muf = 100, end_luf = 0;
    for (const HopRecord& h : seen) {
        EXPECT_EQ(h.hop_counts, h.khop == 1 || h.khop == hops) << h.khop;
        if (h.hop_counts) {
            end_muf = std::min(end_muf, h.hop_muf);
            end_luf = std::max(end_luf, h.e_luf);
        }
    }
    EXPECT_EQ(muf, end_muf);
    EXPECT_EQ(luf, end_luf);
    // Every hop still bounces and absorbs: the all-hops run has the same losses.
    const real lref = state.band_results[1].lref, labs = state.band_results[1].labs;
    run(2, 40, -75, -10, 20);
    EXPECT_EQ(state.band_results[1].lref, lref);
    EXPECT_EQ(state.band_results[1].labs, labs);
    EXPECT_LT(lref, 0);
}

TEST_F(Driver, OneHopPathHasNoBounceLoss) {
    add_band(14.2f);
    run(2, 40, -75, 42, -70);
    ASSERT_EQ(hops, 1);
    EXPECT_EQ(state.band_results[1].lref, 0);
}

TEST_F(Driver, BandRowsAboveTheCountUntouched) {
    state.bands[1].freq_mhz = 7;
    state.band_results[1].prcv = 12.5f;
    state.band_results[1].labs = 3;
    run(2, 40, -75, 51.5f, 0);
    EXPECT_EQ(state.band_results[1].prcv, 12.5f);
    EXPECT_EQ(state.band_results[1].labs, 3);
    EXPECT_EQ(hops, 2);
}

TEST_F(Driver, DoublingPowerAddsThreeDecibels) {
    add_band(14.2f);
    run(2, 40, -75, 51.5f, 0);
    const real before = state.band_results[1].prcv;
    state.tx_power_w = 200;
    run(2, 40, -75, 51.5f, 0);
    EXPECT_NEAR(state.band_results[1].prcv - before, 3.01f, 0.005f);
}

TEST_F(Driver, ERayElevationFloor) {
    run(2, 0, 0, 0, 100);  // long hops: the geometric E-ray elevation is far below 18 degrees
    ASSERT_FALSE(paths.empty());
    const real ratio = EARTH_RADIUS_KM * std::cos(18 * RAD_PER_DEG) / (EARTH_RADIUS_KM + E_HEIGHT_KM);
    EXPECT_NEAR(paths[0].e_secant, 1 / std::sqrt(1 - ratio * ratio), 1e-4);
}

TEST_F(Driver, ZeroLengthPathGoesStraightUp) {
    add_band(7.1f);
    run(2, 40, -75, 40, -75);
    EXPECT_EQ(hops, 1);
    EXPECT_FLOAT_EQ(state.elevation, 90);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NEAR(seen[0].control_lat_deg, 40, 1e-4);
    EXPECT_NEAR(seen[0].control_lon_west_deg, 75, 1e-3);
    EXPECT_NEAR(paths[0].e_secant, 1, 1e-6);
    EXPECT_TRUE(std::isfinite(state.band_results[1].prcv));
}

TEST_F(Driver, LongPathAngleAndHopCount) {
    run(2, 40, -75, 51.5f, 0);
    const real short_angle = paths[0].path_angle;
    const real max_hop = paths[0].max_hop_km;
    run(2, 40, -75, 51.5f, 0, 14, 1);
    EXPECT_NEAR(paths[0].path_angle, TWO_PI - short_angle, 1e-5);
    EXPECT_EQ(hops, static_cast<int16>(EARTH_RADIUS_KM * paths[0].path_angle / max_hop) + 1);
}

TEST_F(Driver, TraceDoesNotChangeResults) {
    add_band(7.1f);
    add_band(28.5f);
    run(1, 40, -75, -33, 151);
    const real muf_on = muf, prcv_on = state.band_results[2].prcv;
    const size_t traced = seen.size();
    state.trace_on = false;
    run(1, 40, -75, -33, 151);
    EXPECT_EQ(traced, static_cast<size_t>(hops));
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(muf, muf_on);
    EXPECT_EQ(state.band_results[2].prcv, prcv_on);
}

// Polar night leaves the sun times of another point standing for the trace; no result may depend
// on them, so a polar path gives the same results whatever call came before it.
TEST_F(Driver, PolarNightResultsIndependentOfTheCallBefore) {
    add_band(3.5f);
    state.trace_on = false;
    auto polar = [&] {
        const int16 method = 1, month = 12, extra = 0, long_path = 0;
        const real day = 15, local = 12, ssn = 100;
        predict_into({method, 80, 20, 85, -100, long_path != 0, month, day, local, ssn, extra, state.trace_on});
        return std::vector<real>{muf, luf, e_cutoff, state.band_results[1].labs, state.band_results[1].prcv};
    };
    run(2, 40, -75, 51.5f, 0, 9);
    const auto after_one = polar();
    run(1, -33, 151, 35, 139, 20);
    const auto after_other = polar();
    EXPECT_EQ(after_one, after_other);
}

}  // namespace
