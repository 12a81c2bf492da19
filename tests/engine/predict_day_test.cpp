// The 24 hours of a path in one call: predict_day works out the path, the hops' places and sea
// answers and MAXIMUF's point terms once, and must give, bit for bit, what 25 predict calls give
// with the carry passed from hour to hour, for every method, both paths, every kind of ground,
// with the trace on and off, and for a path of more hops than the day keeps places for. The CCIR
// maps' method runs with the real files when they are there.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "ccir_files.h"
#include "core/numeric.h"
#include "engine/predict.h"
#include "engine/sea_lookup.h"
#include "result_bits.h"

namespace {

// GMT 0 to 24 at the home local time of each hour, as the 24-hour tables ask.
std::array<real, 25> day_hours(real home_lon_east_deg) {
    std::array<real, 25> local{};
    for (int hour = 0; hour <= 24; ++hour)
        local[static_cast<std::size_t>(hour)] =
            positive_mod(static_cast<real>(hour) + home_lon_east_deg / 15.0f, 24.0f);
    return local;
}

// Both ways from the same carry; false at the first hour that differs.
void expect_same_day(const PathQuery& query, const SeaLookup& sea, const EngineCarry& start, const char* label) {
    const std::array<real, 25> local = day_hours(query.tx_lon_east_deg);
    const std::vector<PathResult> day = predict_day(query, sea, local, start);
    ASSERT_EQ(day.size(), local.size()) << label;
    EngineCarry carry = start;
    for (std::size_t h = 0; h < local.size(); ++h) {
        PathQuery at = query;
        at.local_time_h = local[h];
        const PathResult one = predict(at, sea, carry);
        carry = one.carry;
        Bits expected, got;
        expected.add(one);
        got.add(day[h]);
        ASSERT_EQ(got.words, expected.words) << label << ", hour " << h;
    }
}

TEST(PredictDay, BitForBitThe25Predictions) {
    std::mt19937 rng(20240615);
    auto uniform = [&](real lo, real hi) { return std::uniform_real_distribution<real>(lo, hi)(rng); };
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    SeaMask mask;
    for (auto& word : mask.words) word = static_cast<std::uint16_t>(rng() & 0x7FFF);
    // Methods 3 and -3 take the CCIR maps when their files are there (else they are MINIMUF).
    const int16 methods[] = {1, 2, -1, -2, 3, -3};
    for (int i = 0; i < 480; ++i) {
        PathQuery q;
        q.method_code = methods[i % 6];
        q.ccir = ccir_test_maps();
        q.long_path = (i / 4) % 2 == 1;
        q.tx_lat_deg = uniform(-90, 90);
        q.tx_lon_east_deg = uniform(-180, 180);
        q.rx_lat_deg = uniform(-90, 90);
        q.rx_lon_east_deg = uniform(-180, 180);
        q.month = static_cast<int16>(1 + pick(12));
        q.day = static_cast<real>(1 + pick(31));
        q.ssn = uniform(-104, 300);
        q.min_elevation_deg = uniform(0, 60);
        q.tx_power_w = uniform(0, 1500);
        q.band_count = pick(BAND_SLOTS + 1);
        for (int b = 0; b < q.band_count; ++b) {
            BandInput& band = q.bands[static_cast<std::size_t>(b)];
            band.freq_mhz = uniform(1, 100);
            band.wavelength_m = 300 / band.freq_mhz;
            band.home_height_m = uniform(0, 100);
            band.dx_height_m = uniform(0, 100);
            band.home_vertical = pick(2) == 1;
            band.dx_vertical = pick(2) == 1;
            band.home_gain_dbi = uniform(-10, 20);
            band.dx_gain_dbi = uniform(-10, 20);
        }
        q.trace = i % 7 == 0;
        const int ground = pick(3);
        const SeaLookup sea = ground == 0 ? sea_lookup_of(mask) : (ground == 1 ? ALL_SEA : ALL_LAND);
        // The day starts from what some other prediction left, as a report after a report does.
        PathQuery before = q;
        before.local_time_h = uniform(0, 24);
        const EngineCarry start = i % 3 == 0 ? EngineCarry{} : predict(before, sea, {}).carry;
        expect_same_day(q, sea, start, ("random path " + std::to_string(i)).c_str());
        if (HasFatalFailure()) return;
    }
}

TEST(PredictDay, EdgePaths) {
    struct EdgeCase {
        const char* label;
        real tx_lat, tx_lon, rx_lat, rx_lon;
        bool long_path;
        real min_elevation;
    };
    const EdgeCase cases[] = {
        {"both stations at one place", 40, -75, 40, -75, false, 3},
        {"antipodes", 0, 0, 0, 180, false, 3},
        {"pole to pole", 90, 0, -90, 0, true, 0},
        {"the polar cap at night", 85, 20, 80, -100, false, 3},
        {"more hops than the day keeps places for", 40, -75, -35, 139, true, 88},
    };
    for (const EdgeCase& c : cases) {
        for (const int16 method : {1, 2, -1, 3, -3}) {
            PathQuery q;
            q.method_code = method;
            q.ccir = ccir_test_maps();
            q.tx_lat_deg = c.tx_lat;
            q.tx_lon_east_deg = c.tx_lon;
            q.rx_lat_deg = c.rx_lat;
            q.rx_lon_east_deg = c.rx_lon;
            q.long_path = c.long_path;
            q.month = 12;
            q.day = 21;
            q.ssn = 120;
            q.min_elevation_deg = c.min_elevation;
            q.tx_power_w = 100;
            q.band_count = 2;
            q.bands[0] = {7.1f, 300 / 7.1f, 10, 10, false, true, 2, 0};
            q.bands[1] = {28.5f, 300 / 28.5f, 15, 5, true, false, 0, 6};
            expect_same_day(q, ALL_SEA, {}, c.label);
        }
    }
    PathQuery many;
    many.tx_lat_deg = 40;
    many.tx_lon_east_deg = -75;
    many.rx_lat_deg = -35;
    many.rx_lon_east_deg = 139;
    many.long_path = true;
    many.min_elevation_deg = 88;
    EXPECT_GT(predict(many, ALL_SEA).hops, 512) << "the last edge case must take the hour-by-hour places";
}

TEST(PredictDay, NoHoursNoResults) {
    PathQuery q;
    EXPECT_TRUE(predict_day(q, ALL_LAND, {}).empty());
}

}  // namespace
