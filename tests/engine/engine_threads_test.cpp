// The engine is a value function: the same 1000 random predictions give the same results, bit for
// bit, on eight threads at once as on one. Built a second time under ThreadSanitizer by ./test
// (test_engine_tsan), so it includes nothing but the engine.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "engine/predict.h"
#include "engine/sea_lookup.h"

namespace {

constexpr int CHAINS = 8;       // one thread each
constexpr int PER_CHAIN = 125;  // 1000 predictions in all
constexpr std::uint32_t SEED = 20240611;

// A field added to a record must join the comparison below; these sizes say when one was.
static_assert(sizeof(BandResult) == 5 * 4);
static_assert(sizeof(PathGeometry) == 11 * 4);
static_assert(sizeof(SunAtPoint) == 11 * 4);
static_assert(sizeof(HopRecord) == 4 + 4 * 4 + 4 + sizeof(SunAtPoint) + 16 * 4);
static_assert(sizeof(EngineCarry) == 4 + 8 * 4);

struct Bits {
    std::vector<std::uint32_t> words;
    void add(real x) { words.push_back(std::bit_cast<std::uint32_t>(x)); }
    void add(int x) { words.push_back(static_cast<std::uint32_t>(x)); }
    void add(bool x) { words.push_back(x ? 1u : 0u); }
    void add(int16 x) { add(static_cast<int>(x)); }
    void add(const BandResult& r) {
        for (real x : {r.ltx, r.lrx, r.lref, r.labs, r.prcv}) add(x);
    }
    void add(const HopRecord& h) {
        add(h.khop);
        add(h.hop_counts);
        add(h.sea_flag);
        for (real x : {h.control_lat_deg, h.control_lon_west_deg, h.ground_lat_deg, h.ground_lon_west_deg}) add(x);
        const SunAtPoint& s = h.sun;
        for (real x : {s.year_angle, s.tilt_angle, s.t_noon, s.t_sun, s.t_rise, s.t_set, s.cos_zen, s.t_relax,
                       s.t_since, s.day_phase, s.cosx}) {
            add(x);
        }
        for (real x :
             {h.fv1, h.fv, h.m_factor, h.hop_muf, h.z_mag, h.f2_height_km, h.e_sun_factor, h.e_screen, h.e_luf,
              h.gyro_lat, h.gyro_freq, h.abs_zenith_deg, h.abs_coeff, h.path_muf, h.path_luf, h.path_e_cutoff}) {
            add(x);
        }
    }
    void add(const PathResult& r) {
        add(r.hops);
        for (real x : {r.muf, r.luf, r.e_cutoff, r.utc, r.elevation}) add(x);
        for (const BandResult& b : r.bands) add(b);
        const PathGeometry& p = r.path;
        for (real x : {p.utc, p.f2_layer_height_km, p.max_hop_km, p.path_angle, p.half_hop_angle, p.r_slant_km,
                       p.elevation_deg, p.phid_deg, p.path_loss_db, p.e_secant}) {
            add(x);
        }
        add(p.hops);
        add(static_cast<int>(r.trace.size()));
        for (const HopTrace& t : r.trace) {
            add(t.hop);
            for (const BandResult& b : t.bands) add(b);
        }
        const EngineCarry& c = r.carry;
        add(c.sea_flag);
        for (real x : {c.z_mag, c.f2_height_km, c.t_rise, c.t_set, c.cos_zen, c.t_relax, c.t_since, c.day_phase})
            add(x);
    }
};

struct Case {
    PathQuery query;
    int sea_kind = 0;  // 0 the shared mask, 1 all sea, 2 all land
};

std::vector<Case> random_cases(std::mt19937& rng) {
    auto uniform = [&](real lo, real hi) { return std::uniform_real_distribution<real>(lo, hi)(rng); };
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    const int16 methods[] = {1, 2, -1, -2};
    std::vector<Case> cases(CHAINS * PER_CHAIN);
    for (Case& c : cases) {
        PathQuery& q = c.query;
        q.method_code = methods[pick(4)];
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
