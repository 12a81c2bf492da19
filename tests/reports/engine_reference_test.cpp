// The engine against its published reference values: the driver's reference path with both F2
// models, the signal budget of three bands on it, and MAXIMUF at five points.
#include <gtest/gtest.h>

#include "core/constants.h"
#include "core/numeric.h"
#include "core/text.h"
#include "engine/engine.h"
#include "map/sea_mask.h"
#include "reports/predict_adapter.h"

namespace {

// Holds only what differs between bands; the antenna height is the same for all and the wavelength
// follows from the frequency.
struct ReferenceBand {
    real freq_mhz;
    bool home_vertical, dx_vertical;
    real home_gain_dbi, dx_gain_dbi;
};

// Home 40 N 75 W, DX 51.5 N 0, 15 June 14:00 local, sunspot number 100, 3 degrees, 100 W, all sea.
struct ReferencePath : ::testing::Test {
    // Googletest builds a new fixture for each test, but the runs inside one test share this
    // state, including its engine carry and stored results.
    ProgramState state;
    int16 hops = 0;
    real muf = 0, luf = 0, e_cutoff = 0, utc = 0;

    void SetUp() override {
        state.min_elevation = 3;
        state.tx_power_w = 100;
        const ReferenceBand bands[] = {
            {7.1f, false, false, 2, 2}, {14.2f, false, true, 6, 0}, {28.5f, true, true, 0, 0}};
        state.band_count = 3;
        // Band entries count from 1 and the table from 0, hence b - 1. The expected rows of the
        // budget test rely on this order.
        for (int b = 1; b <= 3; ++b) {
            BandEntry& e = state.bands[b];
            e.freq_mhz = bands[b - 1].freq_mhz;
            // Metres from megahertz, so 7.1 MHz gives about 42.25 m; the frequency must be set
            // first.
            e.wavelength_m = 300.0f / e.freq_mhz;
            e.home_height_m = e.dx_height_m = 10;
            e.home_vertical = bands[b - 1].home_vertical;
            e.dx_vertical = bands[b - 1].dx_vertical;
            e.home_gain_dbi = bands[b - 1].home_gain_dbi;
            e.dx_gain_dbi = bands[b - 1].dx_gain_dbi;
        }
    }

    // Path-wide values are copied to the fixture, while elevation and band results are read from
    // the state, so keep_outcome has to run before any check.
    void run(int16 method) {
        const int16 long_path = 0, month = 6, extra = 0;
        // Longitudes are positive east here, so 75 W is -75; maximuf_f2 takes them positive west.
        const real tx_lat = 40, tx_lon = -75, rx_lat = 51.5f, rx_lon = 0, day = 15, local = 14, ssn = 100;
        const PathCall call{method, tx_lat, tx_lon, rx_lat, rx_lon, long_path != 0, month, day, local, ssn, extra};
        const PathOutcome out = predict_path(state, call, state.engine_carry, ALL_SEA);
        keep_outcome(out, state);
        hops = out.hops;
        muf = out.muf;
        luf = out.luf;
        e_cutoff = out.e_cutoff;
        utc = out.utc;
    }
};

TEST_F(ReferencePath, PathResultsForEachMethod) {
    struct Case {
        int16 method;
        real muf;
    };
    // A negative method counts only the first and last hop towards the MUF and LUF. With two hops
    // both count, so -2 must match 2.
    const Case cases[] = {{2, 24.92f}, {-2, 24.92f}, {1, 17.82f}};
    for (const auto& c : cases) {
        run(c.method);
        SCOPED_TRACE(c.method);
        EXPECT_EQ(hops, 2);
        // Local time is home time: 14 + 75 / 15 = 19 UTC.
        EXPECT_NEAR(utc, 19.0f, 0.005);
        EXPECT_NEAR(state.elevation, 6.11f, 0.005);
        EXPECT_NEAR(muf, c.muf, 0.005);
        EXPECT_NEAR(luf, 16.06f, 0.005);
        EXPECT_NEAR(e_cutoff, 10.46f, 0.005);
    }
}

TEST_F(ReferencePath, SignalBudgetPerBand) {
    struct Row {
        real ltx, lrx, lref, labs, prcv;
    };
    struct Case {
        int16 method;
        Row rows[3];
    };
    // Between the methods only the absorption moves, and received power falls by the same amount:
    // on the first band labs rises from 80.38 to 81.16 and prcv drops from -58.15 to -58.93, both
    // 0.78 dB.
    const Case cases[] = {
        {2,
         {{-9.60f, -9.60f, -0.61f, 80.38f, -58.15f},
          {-4.06f, -4.01f, -1.03f, 26.22f, 2.70f},
          {-1.10f, -1.10f, -2.14f, 7.37f, 14.25f}}},
        {1,
         {{-9.60f, -9.60f, -0.61f, 81.16f, -58.93f},
          {-4.06f, -4.01f, -1.03f, 26.37f, 2.55f},
          {-1.10f, -1.10f, -2.14f, 7.39f, 14.23f}}},
    };
    for (const auto& c : cases) {
        run(c.method);
        for (int b = 1; b <= 3; ++b) {
            SCOPED_TRACE(testing::Message() << "method " << c.method << " band " << b);
            const BandResult& e = state.band_results[b];
            const Row& r = c.rows[b - 1];
            EXPECT_NEAR(e.ltx, r.ltx, 0.005);
            EXPECT_NEAR(e.lrx, r.lrx, 0.005);
            EXPECT_NEAR(e.lref, r.lref, 0.005);
            EXPECT_NEAR(e.labs, r.labs, 0.005);
            EXPECT_NEAR(e.prcv, r.prcv, 0.005);
        }
    }
}

TEST(Maximuf, ReferencePoints) {
    struct Case {
        // The first six fields are inputs, the last four expected outputs. The MUF is the vertical
        // value fv raised for the slanting ray: 17.701 / 6.496 is about 2.72 at 10 degrees
        // elevation.
        real lat, lon_w, month, utc, ssn, elevation, z_mag, f2_height, fv, hop_muf;
    };
    const Case cases[] = {
        {45, 30, 6, 12, 100, 10, 44.472f, 373.296f, 6.496f, 17.701f},
        {45, 80, 12, 20, 150, 15, 57.494f, 325.852f, 10.826f, 27.440f},
        {85, 100, 1, 0, 50, 5, 93.780f, 300.000f, 4.246f, 13.782f},
        {-20, 300, 3, 6, 0, 20, 32.015f, 287.941f, 5.890f, 13.449f},
        {3, 200, 9, 18, 80, 8, 1.515f, 315.000f, 3.850f, 11.624f},
        // A winter point at corrected latitude 25 in its evening, where the term that grows with
        // R w (a[13], r w / 250) carries weight.
        {12.5f, 80, 12, 1.5f, 150, 15, 24.994f, 350.000f, 8.271f, 20.566f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lat << "," << c.lon_w << " month " << c.month);
        // No expected value is zero, so an output left unwritten fails its check.
        real z = 0, height = 0, fv = 0, muf = 0;
        maximuf_f2(c.lat, c.lon_w, c.month, c.utc, c.ssn, c.elevation, z, height, fv, muf);
        // Half a unit of the last decimal given in the table.
        EXPECT_NEAR(z, c.z_mag, 0.0005);
        EXPECT_NEAR(height, c.f2_height, 0.0005);
        EXPECT_NEAR(fv, c.fv, 0.0005);
        EXPECT_NEAR(muf, c.hop_muf, 0.0005);
    }
}

}  // namespace
