// The area prediction: the grid's shape for each step, every sampled cell equal bit for bit to the
// single-path prediction and great circle of its position (poles, home, its antipode, the date
// line), and the same map whatever the thread count. Also built under ThreadSanitizer with the
// engine's thread test (test_engine_tsan), so it includes nothing but the engine and the core.
#include <gtest/gtest.h>

#include <algorithm>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "ccir_files.h"
#include "core/great_circle.h"
#include "engine/area.h"
#include "engine/predict.h"
#include "engine/sea_lookup.h"

namespace {

// A field added to a cell must join the comparison below; the size says when one was.
static_assert(sizeof(AreaCell) == 6 * 4 + 2 + 2 + BAND_SLOTS * 4);

void add_bits(const AreaCell& c, std::vector<std::uint32_t>& words) {
    for (real x : {c.muf, c.luf, c.e_cutoff, c.elevation_deg, c.range_km, c.azimuth_deg}) {
        words.push_back(std::bit_cast<std::uint32_t>(x));
    }
    words.push_back(static_cast<std::uint32_t>(c.hops));
    words.push_back(c.open_bands);
    for (real x : c.prcv_db) words.push_back(std::bit_cast<std::uint32_t>(x));
}

std::vector<std::uint32_t> bits_of(const AreaCell& c) {
    std::vector<std::uint32_t> words;
    add_bits(c, words);
    return words;
}

std::vector<std::uint32_t> bits_of(const AreaResult& r) {
    std::vector<std::uint32_t> words;
    words.reserve(r.cells.size() * (8 + BAND_SLOTS));
    for (const AreaCell& c : r.cells) add_bits(c, words);
    return words;
}

// Home at 40 N 70 W: its antipode (40 S 110 E) and itself lie on the centres of every tested step.
PathQuery home_query(int16 method, bool long_path) {
    PathQuery q;
    q.method_code = method;
    q.tx_lat_deg = 40;
    q.tx_lon_east_deg = -70;
    q.long_path = long_path;
    q.month = 3;
    q.day = 21;
    q.local_time_h = 9.5f;
    q.ssn = 120;
    q.min_elevation_deg = 3;
    q.tx_power_w = 400;
    q.band_count = 3;
    const real freqs[] = {7.1f, 14.2f, 28.5f};
    for (int b = 0; b < 3; ++b) {
        BandInput& band = q.bands[static_cast<std::size_t>(b)];
        band.freq_mhz = freqs[b];
        band.wavelength_m = 300 / freqs[b];
        band.home_height_m = 15;
        band.dx_height_m = 10;
        band.home_vertical = b == 2;
        band.home_gain_dbi = 6;
        band.dx_gain_dbi = 2;
    }
    return q;
}

SeaMask random_mask() {
    std::mt19937 rng(20240612);
    SeaMask mask;
    for (auto& word : mask.words) word = static_cast<std::uint16_t>(rng() & 0x7FFF);
    return mask;
}

TEST(AreaGrid, RowsColumnsAndCentres) {
    struct Case {
        real step;
        real held_step;
        int rows, columns;
        real last_lat, last_lon;
        const char* label;
    };
    const Case cases[] = {
        {1, 1, 181, 360, 90, 179, "the default degree"},
        {0.5f, 0.5f, 361, 720, 90, 179.5f, "the finest step"},
        {10, 10, 19, 36, 90, 170, "the coarsest step"},
        {7, 7, 26, 51, 85, 170, "a step dividing neither span"},
        {0.6f, 0.6f, 301, 600, 90, 179.4f, "0.6 is a hair above 0.6 in single: 90 N kept, not past"},
        {0.9f, 0.9f, 201, 400, 90, 179.1f, "0.9 is a hair below 0.9 in single"},
        {0.1f, 0.5f, 361, 720, 90, 179.5f, "below the finest step"},
        {-3, 0.5f, 361, 720, 90, 179.5f, "a negative step"},
        {45, 10, 19, 36, 90, 170, "above the coarsest step"},
        {NAN, 1, 181, 360, 90, 179, "a NaN step is the default"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const AreaGrid grid = area_grid(c.step);
        EXPECT_EQ(grid.step_deg, c.held_step);
        EXPECT_EQ(grid.rows, c.rows);
        EXPECT_EQ(grid.columns, c.columns);
        EXPECT_EQ(grid.lat_deg(0), -90);
        EXPECT_EQ(grid.lon_east_deg(0), -180);
        EXPECT_NEAR(grid.lat_deg(grid.rows - 1), c.last_lat, 1e-4);
        EXPECT_LE(grid.lat_deg(grid.rows - 1), 90);
        EXPECT_NEAR(grid.lon_east_deg(grid.columns - 1), c.last_lon, 1e-4);
    }
}

struct MapCase {
    real step;
    int16 method;
    bool long_path;
    const char* label;
};
// Every step on both paths and all the methods; the half-degree maps take the quicker MINIMUF.
// One test each, so they run side by side.
const MapCase MAP_CASES[] = {
    {1, 1, false, "Degree_Maximuf_Short"},        {1, -1, true, "Degree_MaximufEnds_Long"},
    {0.5f, 2, false, "HalfDegree_Minimuf_Short"}, {0.5f, -2, true, "HalfDegree_MinimufEnds_Long"},
    {10, 1, false, "TenDegrees_Maximuf_Short"},   {10, -2, true, "TenDegrees_MinimufEnds_Long"},
    {10, 3, false, "TenDegrees_CcirMaps_Short"},  {5, -3, true, "FiveDegrees_CcirMapsEnds_Long"},
};

class AreaMap : public testing::TestWithParam<MapCase> {};

TEST_P(AreaMap, CellsArePathPredictionsWhateverTheThreads) {
    const MapCase& c = GetParam();
#if defined(__SANITIZE_THREAD__)
    // A race shows as well on the ten-degree maps; the finer ones take ThreadSanitizer many seconds.
    if (c.step < AREA_STEP_MAX_DEG) GTEST_SKIP() << "the finer steps run in the plain builds";
#endif
    const SeaMask mask = random_mask();
    const SeaLookup sea = sea_lookup_of(mask);
    PathQuery query = home_query(c.method, c.long_path);
    // The CCIR maps' cells share one season worked out for the whole map: each still equals its
    // own prediction bit for bit.
    if (c.method == 3 || c.method == -3) {
        SKIP_WITHOUT_CCIR_MAPS();
        query.ccir = ccir_test_maps();
    }
    const AreaResult alone = predict_area(query, sea, c.step, 1);
    const AreaResult together = predict_area(query, sea, c.step, 8);
    const AreaGrid& grid = alone.grid;
    ASSERT_EQ(alone.cells.size(), static_cast<std::size_t>(grid.rows) * static_cast<std::size_t>(grid.columns));
    ASSERT_EQ(bits_of(alone), bits_of(together));
    EXPECT_EQ(alone.band_count, 3);
    EXPECT_EQ(alone.long_path, c.long_path);

    // Both poles at three longitudes, home, its antipode, both sides of the date line and the
    // equator on the home meridian.
    const auto row_of = [&](real lat) { return static_cast<int>(std::lround((lat + 90) / grid.step_deg)); };
    const auto column_of = [&](real lon) { return static_cast<int>(std::lround((lon + 180) / grid.step_deg)); };
    const int last_row = grid.rows - 1, last_column = grid.columns - 1;
    const std::pair<int, int> samples[] = {
        {0, 0},
        {0, column_of(-70)},
        {0, last_column},
        {last_row, 0},
        {last_row, column_of(110)},
        {last_row, last_column},
        {row_of(40), column_of(-70)},
        {row_of(-40), column_of(110)},
        {row_of(40), 0},
        {row_of(40), last_column},
        {row_of(-40), 0},
        {row_of(-40), last_column},
        {row_of(0), column_of(-70)},
    };
    for (const auto& [row, column] : samples) {
        const real lat = grid.lat_deg(row), lon = grid.lon_east_deg(column);
        SCOPED_TRACE(testing::Message() << "cell at " << lat << ", " << lon);
        PathQuery single = query;
        single.rx_lat_deg = lat;
        single.rx_lon_east_deg = lon;
        const PathResult path = predict(single, sea);
        EXPECT_EQ(path.utc, alone.utc);
        GreatCirclePath circle;
        great_circle_path(query.tx_lat_deg, query.tx_lon_east_deg, lat, lon, c.long_path, circle);
        AreaCell expected;
        expected.muf = path.muf;
        expected.luf = path.luf;
        expected.e_cutoff = path.e_cutoff;
        expected.elevation_deg = path.elevation;
        expected.range_km = circle.range_km;
        expected.azimuth_deg = circle.azimuth_deg;
        expected.hops = path.hops;
        for (int b = 0; b < 3; ++b) {
            expected.prcv_db[static_cast<std::size_t>(b)] = path.bands[static_cast<std::size_t>(b)].prcv;
            if (band_open(query.bands[static_cast<std::size_t>(b)].freq_mhz,
                          path.bands[static_cast<std::size_t>(b)].prcv, path.muf, path.luf)) {
                expected.open_bands = static_cast<std::uint16_t>(expected.open_bands | (1U << b));
            }
        }
        EXPECT_EQ(bits_of(alone.at(row, column)), bits_of(expected));
    }
    // Home itself is no distance away on the short path, a whole turn on the long one; its antipode
    // half a turn either way.
    const real half_turn_km = PI * EARTH_RADIUS_KM;
    EXPECT_NEAR(alone.at(row_of(40), column_of(-70)).range_km, c.long_path ? 2 * half_turn_km : 0, 0.1);
    EXPECT_NEAR(alone.at(row_of(-40), column_of(110)).range_km, half_turn_km, 0.1);
}

INSTANTIATE_TEST_SUITE_P(Steps, AreaMap, testing::ValuesIn(MAP_CASES),
                         [](const testing::TestParamInfo<MapCase>& info) { return std::string(info.param.label); });

TEST(AreaPrediction, ThreadCountsOutsideTheRows) {
    // No threads asked for counts as one; more than the rows as one per row.
    const PathQuery query = home_query(2, false);
    const std::vector<std::uint32_t> one = bits_of(predict_area(query, ALL_SEA, 10, 1));
    for (unsigned threads : {0U, 3U, 19U, 1000U}) {
        SCOPED_TRACE(threads);
        EXPECT_EQ(bits_of(predict_area(query, ALL_SEA, 10, threads)), one);
    }
}

TEST(AreaPrediction, SharesRunOnTheCallersThreadsGiveTheSameCells) {
    // A caller's runner (a server's pool) may run the shares in any order: the cells are the same.
    const PathQuery query = home_query(2, true);
    const std::vector<std::uint32_t> one = bits_of(predict_area(query, ALL_SEA, 10, 1));
    for (int shares : {0, 1, 4, 19, 1000}) {
        SCOPED_TRACE(shares);
        int runs = 0;
        const AreaResult shared =
            predict_area_shared(query, ALL_SEA, 10, shares, [&](int count, const AreaShare& share) {
                for (int s = count - 1; s >= 0; --s, ++runs) share(s);  // backwards, on this thread
            });
        EXPECT_EQ(runs, std::clamp(shares, 1, shared.grid.rows));
        EXPECT_EQ(bits_of(shared), one);
    }
}

TEST(AreaPrediction, BandsAboveTheCountStayClosedAndZero) {
    // Only a band the query counts is predicted, and a count past the table is held to its ten slots.
    PathQuery query = home_query(2, false);
    query.band_count = 2;
    const AreaResult two = predict_area(query, ALL_LAND, 10, 2);
    EXPECT_EQ(two.band_count, 2);
    query.band_count = 99;
    EXPECT_EQ(predict_area(query, ALL_LAND, 10, 2).band_count, BAND_SLOTS);
    bool any_open = false;
    for (const AreaCell& cell : two.cells) {
        EXPECT_EQ(cell.prcv_db[2], 0);
        EXPECT_FALSE(cell.open(2));
        any_open = any_open || cell.open(0) || cell.open(1);
    }
    EXPECT_TRUE(any_open);  // a 400 W map on 7 and 14 MHz opens somewhere
}

TEST(BandOpen, StrictBoundsInSinglePrecision) {
    struct Case {
        real freq, prcv, muf, luf;
        bool open;
        const char* label;
    };
    const Case cases[] = {
        {14.2f, 10, 20, 5, true, "inside"},
        {14.2f, -20, 20, 5, false, "prcv exactly -20 dB"},
        {14.2f, -19.99f, 20, 5, true, "prcv a hair above -20 dB"},
        {24, 10, 20, 5, false, "exactly 1.2 x MUF"},
        {4, 10, 20, 5, false, "exactly 0.8 x LUF"},
        {1.2f * 17.3f, 10, 17.3f, 5, false, "1.2 x MUF as the single product"},
        {std::nextafter(1.2f * 17.3f, 0.0f), 10, 17.3f, 5, true, "just below 1.2 x MUF"},
        {7.1f, 10, 20, 0, true, "no LUF"},
        {7.1f, NAN, 20, 5, false, "a NaN power is closed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(band_open(c.freq, c.prcv, c.muf, c.luf), c.open);
    }
}

}  // namespace
