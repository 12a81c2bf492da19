// The engine is a value function: the same 1000 random predictions give the same results, bit for
// bit, on eight threads at once as on one. Built a second time under ThreadSanitizer by ./test
// (test_engine_tsan), so it includes nothing but the engine.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "ccir_files.h"
#include "engine/predict.h"
#include "engine/sea_lookup.h"
#include "result_bits.h"

namespace {

constexpr int CHAINS = 8;       // one thread each
constexpr int PER_CHAIN = 125;  // 1000 predictions in all
constexpr std::uint32_t SEED = 20240611;

struct Case {
    PathQuery query;
    int sea_kind = 0;  // 0 the shared mask, 1 all sea, 2 all land
};

std::vector<Case> random_cases(std::mt19937& rng) {
    auto uniform = [&](real lo, real hi) { return std::uniform_real_distribution<real>(lo, hi)(rng); };
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    // 3 and -3 share one set of CCIR maps between the threads (when the files are there).
    const int16 methods[] = {1, 2, -1, -2, 3, -3};
    const CcirMaps* maps = ccir_test_maps();
    std::vector<Case> cases(static_cast<std::size_t>(CHAINS) * PER_CHAIN);
    for (Case& c : cases) {
        PathQuery& q = c.query;
        q.method_code = methods[pick(6)];
        q.ccir = maps;
        q.tx_lat_deg = uniform(-90, 90);
        q.tx_lon_east_deg = uniform(-180, 180);
        q.rx_lat_deg = uniform(-90, 90);
        q.rx_lon_east_deg = uniform(-180, 180);
        q.long_path = pick(2) == 1;
        q.month = static_cast<int16>(1 + pick(12));
        q.day = static_cast<real>(1 + pick(31));
        q.local_time_h = uniform(0, 24);
        q.ssn = uniform(-104, 300);
        q.min_elevation_deg = uniform(0, 60);
        q.tx_power_w = uniform(1, 1500);
        q.extra_hops = static_cast<int16>(pick(3));
        q.band_count = pick(BAND_SLOTS + 1);
        for (int b = 0; b < q.band_count; ++b) {
            BandInput& band = q.bands[b];
            band.freq_mhz = uniform(1.8f, 54);
            band.wavelength_m = 300 / band.freq_mhz;
            band.home_height_m = uniform(0, 60);
            band.dx_height_m = uniform(0, 60);
            band.home_vertical = pick(2) == 1;
            band.dx_vertical = pick(2) == 1;
            band.home_gain_dbi = uniform(-5, 15);
            band.dx_gain_dbi = uniform(-5, 15);
        }
        q.trace = pick(3) == 0;
        c.sea_kind = pick(3);
    }
    return cases;
}

// One chain of predictions, each passing its carry to the next as the program does.
void run_chain(const std::vector<Case>& cases, int chain, const SeaMask& mask, std::vector<Bits>& out) {
    EngineCarry carry;
    for (int i = chain * PER_CHAIN; i < (chain + 1) * PER_CHAIN; ++i) {
        const Case& c = cases[static_cast<std::size_t>(i)];
        const SeaLookup sea = c.sea_kind == 0 ? sea_lookup_of(mask) : (c.sea_kind == 1 ? ALL_SEA : ALL_LAND);
        const PathResult result = predict(c.query, sea, carry);
        carry = result.carry;
        out[static_cast<std::size_t>(i)].add(result);
    }
}

TEST(EngineThreads, EightThreadsGiveTheResultsOfOne) {
    std::mt19937 rng(SEED);
    SeaMask mask;
    for (auto& word : mask.words) word = static_cast<std::uint16_t>(rng() & 0x7FFF);
    const std::vector<Case> cases = random_cases(rng);

    std::vector<Bits> alone(cases.size()), together(cases.size());
    for (int chain = 0; chain < CHAINS; ++chain) run_chain(cases, chain, mask, alone);
    std::vector<std::thread> threads;
    for (int chain = 0; chain < CHAINS; ++chain) {
        threads.emplace_back([&, chain] { run_chain(cases, chain, mask, together); });
    }
    for (std::thread& t : threads) t.join();

    std::size_t traced = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        ASSERT_EQ(alone[i].words, together[i].words) << "prediction " << i;
        traced += cases[i].query.trace;
    }
    EXPECT_GT(traced, 0u);
}

}  // namespace
