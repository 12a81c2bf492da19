// Single terms of the models that a prediction shows only on some paths: the sunspot number below
// zero that a low solar flux gives, MINIMUF's correction for a path across the equator, and the
// magnetic latitude that each method's absorption takes. Each pins today's outputs on a path where
// the term moves them, through the engine's own entry, predict().
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/numeric.h"
#include "engine/predict.h"
#include "engine/sea_lookup.h"
#include "result_bits.h"

namespace {

// The driver's reference path and the three bands of its signal budget: home 40 N 75 W, DX 51.5 N 0,
// 15 June 14:00 home local time, 3 degrees, 100 W, antennas 10 m high.
PathQuery reference_path(int16 method, real ssn) {
    PathQuery q;
    q.method_code = method;
    q.tx_lat_deg = 40;
    q.tx_lon_east_deg = -75;
    q.rx_lat_deg = 51.5f;
    q.rx_lon_east_deg = 0;
    q.month = 6;
    q.day = 15;
    q.local_time_h = 14;
    q.ssn = ssn;
    q.min_elevation_deg = 3;
    q.tx_power_w = 100;
    struct Band {
        real freq_mhz;
        bool home_vertical, dx_vertical;
        real home_gain_dbi, dx_gain_dbi;
    };
    const Band bands[] = {{7.1f, false, false, 2, 2}, {14.2f, false, true, 6, 0}, {28.5f, true, true, 0, 0}};
    q.band_count = 3;
    for (std::size_t b = 0; b < 3; ++b) {
        BandInput& e = q.bands[b];
        e.freq_mhz = bands[b].freq_mhz;
        e.wavelength_m = 300.0f / e.freq_mhz;
        e.home_height_m = e.dx_height_m = 10;
        e.home_vertical = bands[b].home_vertical;
        e.dx_vertical = bands[b].dx_vertical;
        e.home_gain_dbi = bands[b].home_gain_dbi;
        e.dx_gain_dbi = bands[b].dx_gain_dbi;
    }
    return q;
}

PathQuery path_between(real tx_lat, real tx_lon, real rx_lat, real rx_lon, int16 method, int16 month, real local_h,
                       real ssn) {
    PathQuery q = reference_path(method, ssn);
    q.tx_lat_deg = tx_lat;
    q.tx_lon_east_deg = tx_lon;
    q.rx_lat_deg = rx_lat;
    q.rx_lon_east_deg = rx_lon;
    q.month = month;
    q.local_time_h = local_h;
    return q;
}

// A solar flux below about 67 gives a sunspot number below zero (60 gives -7.14), and MINIMUF
// takes it as it is: its F2 frequency falls on with the number, below what a number of 0 gives.
TEST(SunspotNumberBelowZero, MinimufTakesItAsItIs) {
    const real from_flux_60 = sunspot_number_of_flux(60);
    EXPECT_NEAR(from_flux_60, -7.14f, 0.005f);
    const struct {
        real ssn;
        real muf, luf, e_cutoff;
    } cases[] = {
        {from_flux_60, 17.29f, 10.43f, 8.91f},
        {0, 17.80f, 10.77f, 9.02f},
        {sunspot_number_of_flux(0), 7.89f, 6.60f, 7.60f},
    };
    for (const auto& c : cases) {
        const PathResult r = predict(reference_path(2, c.ssn), ALL_SEA);
        SCOPED_TRACE(testing::Message() << "SSN " << c.ssn);
        EXPECT_NEAR(r.muf, c.muf, 0.005);
        EXPECT_NEAR(r.luf, c.luf, 0.005);
        EXPECT_NEAR(r.e_cutoff, c.e_cutoff, 0.005);
    }
}

// MINIMUF raises the F2 frequency of every hop by a tenth for each end's hemisphere sign that
// differs (a fifth for a path across the equator): the first four paths cross it, the last stays
// on one side.
TEST(MinimufAcrossTheEquator, PathsFromHemisphereToHemisphere) {
    const struct {
        const char* label;
        real tx_lat, tx_lon, rx_lat, rx_lon;
        int16 month;
        real local_h;
        real muf, luf;
    } cases[] = {
        {"London to Cape Town", 51.5f, -0.1f, -33.9f, 18.4f, 3, 12, 37.16f, 18.41f},
        {"New York to Buenos Aires", 40.7f, -74, -34.6f, -58.4f, 9, 15, 36.25f, 13.97f},
        {"Sydney to Tokyo", -33.9f, 151.2f, 35.7f, 139.7f, 12, 10, 29.46f, 17.53f},
        {"Quito to Bogota", -0.2f, -78.5f, 4.7f, -74.1f, 6, 13, 16.54f, 5.00f},
        {"Madrid to Reykjavik, one side", 40.4f, -3.7f, 64.1f, -21.9f, 3, 12, 24.81f, 12.06f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const PathResult r =
            predict(path_between(c.tx_lat, c.tx_lon, c.rx_lat, c.rx_lon, 2, c.month, c.local_h, 100), ALL_SEA);
        EXPECT_NEAR(r.muf, c.muf, 0.005);
        EXPECT_NEAR(r.luf, c.luf, 0.005);
    }
}

// The absorption step takes MAXIMUF's corrected latitude as the magnetic latitude only with method
// +1. Method -1 runs MAXIMUF for its MUF, yet its absorption takes the dipole latitude of the
// control point, as MINIMUF's methods do: so -1's signal budget is -2's, bit for bit, on any path,
// and +1's differs from both through the magnetic latitude alone.
TEST(AbsorptionLatitude, MethodMinusOneTakesTheDipoleLatitudeAsMinimufDoes) {
    const PathResult plus_one = predict(reference_path(1, 100), ALL_SEA);
    const PathResult minus_one = predict(reference_path(-1, 100), ALL_SEA);
    const PathResult minimuf = predict(reference_path(2, 100), ALL_SEA);
    // The reference budget: labs 80.38, 26.22, 7.37 dB by the dipole latitude; 81.16, 26.37, 7.39
    // by MAXIMUF's corrected latitude.
    const real dipole_labs[] = {80.38f, 26.22f, 7.37f};
    const real corrected_labs[] = {81.16f, 26.37f, 7.39f};
    for (std::size_t b = 0; b < 3; ++b) {
        SCOPED_TRACE(testing::Message() << "band " << b + 1);
        EXPECT_NEAR(minus_one.bands[b].labs, dipole_labs[b], 0.005);
        EXPECT_NEAR(minimuf.bands[b].labs, dipole_labs[b], 0.005);
        EXPECT_NEAR(plus_one.bands[b].labs, corrected_labs[b], 0.005);
    }
    // MAXIMUF still gives -1 its MUF: on this path of two hops both hops are end hops.
    EXPECT_NEAR(minus_one.muf, 17.82f, 0.005);
    EXPECT_NEAR(plus_one.muf, 17.82f, 0.005);

    const struct {
        real tx_lat, tx_lon, rx_lat, rx_lon;
        int16 month;
        real local_h, ssn;
    } paths[] = {
        {40, -75, 51.5f, 0, 6, 14, 100},
        {51.5f, -0.1f, -33.9f, 151.2f, 12, 8, 150},
        {64.1f, -21.9f, 35.7f, 139.7f, 1, 22, 20},
        {-54.8f, -68.3f, 71.3f, -156.8f, 9, 3, 60},
        {0, 0, 0, 90, 3, 12, 0},
    };
    for (const auto& p : paths) {
        SCOPED_TRACE(testing::Message() << p.tx_lat << "," << p.tx_lon << " to " << p.rx_lat << "," << p.rx_lon);
        const PathResult a =
            predict(path_between(p.tx_lat, p.tx_lon, p.rx_lat, p.rx_lon, -1, p.month, p.local_h, p.ssn), ALL_SEA);
        const PathResult b =
            predict(path_between(p.tx_lat, p.tx_lon, p.rx_lat, p.rx_lon, -2, p.month, p.local_h, p.ssn), ALL_SEA);
        const PathResult c =
            predict(path_between(p.tx_lat, p.tx_lon, p.rx_lat, p.rx_lon, 1, p.month, p.local_h, p.ssn), ALL_SEA);
        Bits minus_one_bands, minus_two_bands, plus_one_bands;
        for (std::size_t k = 0; k < 3; ++k) {
            minus_one_bands.add(a.bands[k]);
            minus_two_bands.add(b.bands[k]);
            plus_one_bands.add(c.bands[k]);
        }
        EXPECT_EQ(minus_one_bands.words, minus_two_bands.words);
        EXPECT_NE(minus_one_bands.words, plus_one_bands.words);
    }
}

}  // namespace
