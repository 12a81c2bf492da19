// The engine as a value call: what one prediction's trace carries into the next is the caller's
// (passed in and handed back), never a result; and the program's predict_path is that call with
// the state's inputs, results and carry.
#include <gtest/gtest.h>

#include <vector>

#include "engine/predict.h"
#include "map/sea_mask.h"
#include "reports/predict_adapter.h"

namespace {

PathQuery reference_query() {
    PathQuery q;
    q.tx_lat_deg = 40;
    q.tx_lon_east_deg = -75;
    q.rx_lat_deg = 51.5f;
    q.rx_lon_east_deg = 0;
    q.month = 6;
    q.day = 15;
    q.local_time_h = 14;
    q.ssn = 100;
    q.min_elevation_deg = 3;
    q.tx_power_w = 100;
    q.band_count = 2;
    for (int b = 0; b < 2; ++b) {
        q.bands[b].freq_mhz = b == 0 ? 7.1f : 21.2f;
        q.bands[b].wavelength_m = 300 / q.bands[b].freq_mhz;
        q.bands[b].home_height_m = q.bands[b].dx_height_m = 10;
    }
    q.trace = true;
    return q;
}

// The two-hop reference path with MAXIMUF, then a one-hop MINIMUF path: the second trace's only hop
// sets no sea flag and no MAXIMUF height of its own, so it shows the first call's.
TEST(EngineCarry, TheNextTraceShowsWhatTheLastCallLeft) {
    PathQuery first = reference_query();
    first.method_code = 1;
    const PathResult before = predict(first, ALL_SEA);
    ASSERT_EQ(before.hops, 2);
    ASSERT_TRUE(before.carry.sea_flag);
    ASSERT_GT(before.carry.f2_height_km, 0);

    PathQuery second = reference_query();
    second.method_code = 2;
    second.rx_lat_deg = 42;
    second.rx_lon_east_deg = -70;
    const PathResult fresh = predict(second, ALL_SEA);
    const PathResult carried = predict(second, ALL_SEA, before.carry);
    ASSERT_EQ(carried.hops, 1);
    ASSERT_EQ(carried.trace.size(), 1u);
    EXPECT_FALSE(fresh.trace[0].hop.sea_flag);
    EXPECT_EQ(fresh.trace[0].hop.f2_height_km, 0);
    EXPECT_TRUE(carried.trace[0].hop.sea_flag);
    EXPECT_EQ(carried.trace[0].hop.f2_height_km, before.carry.f2_height_km);
    EXPECT_EQ(carried.trace[0].hop.z_mag, before.carry.z_mag);
    EXPECT_EQ(carried.carry.f2_height_km, before.carry.f2_height_km);  // handed on again
    // The results are the same whatever came before.
    EXPECT_EQ(carried.muf, fresh.muf);
    EXPECT_EQ(carried.luf, fresh.luf);
    EXPECT_EQ(carried.bands[1].prcv, fresh.bands[1].prcv);
}

TEST(ProgramAdapter, PredictPathIsTheValueCallOnTheState) {
    const PathQuery q = reference_query();
    ProgramState state;
    state.min_elevation = q.min_elevation_deg;
    state.tx_power_w = q.tx_power_w;
    state.band_count = 2;
    for (int b = 1; b <= 2; ++b) {
        BandEntry& e = state.bands[b];
        e.freq_mhz = q.bands[b - 1].freq_mhz;
        e.wavelength_m = q.bands[b - 1].wavelength_m;
        e.home_height_m = e.dx_height_m = 10;
    }
    state.trace_on = true;
    std::vector<real> traced_prcv;
    EngineListener listener;
    listener.on_hop = [&](const BandRows& bands, const PathGeometry&, const HopRecord&) {
        traced_prcv.push_back(bands[2].prcv);
    };
    const int16 method = 1, long_path = 0, extra = 0;
    // Twice: the second call's trace starts from the carry the first left in the state.
    for (int call = 0; call < 2; ++call) {
        traced_prcv.clear();
        const EngineCarry carry_in = state.engine_carry;
        const PathCall path_call{method,
                                 q.tx_lat_deg,
                                 q.tx_lon_east_deg,
                                 q.rx_lat_deg,
                                 q.rx_lon_east_deg,
                                 long_path != 0,
                                 q.month,
                                 q.day,
                                 q.local_time_h,
                                 q.ssn,
                                 extra,
                                 state.trace_on};
        const PathOutcome out = predict_path(state, path_call, state.engine_carry, ALL_SEA, listener);
        keep_outcome(out, state);
        const int16 hops = out.hops;
        const real muf = out.muf, luf = out.luf, e_cutoff = out.e_cutoff, utc = out.utc;
        PathQuery same = q;
        same.method_code = method;
        const PathResult r = predict(same, ALL_SEA, carry_in);
        EXPECT_EQ(hops, r.hops);
        EXPECT_EQ(muf, r.muf);
        EXPECT_EQ(luf, r.luf);
        EXPECT_EQ(e_cutoff, r.e_cutoff);
        EXPECT_EQ(utc, r.utc);
        EXPECT_EQ(state.elevation, r.elevation);
        EXPECT_EQ(state.engine_carry.f2_height_km, r.carry.f2_height_km);
        for (int b = 1; b <= 2; ++b) {
            EXPECT_EQ(state.band_results[b].ltx, r.bands[b - 1].ltx);
            EXPECT_EQ(state.band_results[b].lref, r.bands[b - 1].lref);
            EXPECT_EQ(state.band_results[b].labs, r.bands[b - 1].labs);
            EXPECT_EQ(state.band_results[b].prcv, r.bands[b - 1].prcv);
        }
        ASSERT_EQ(traced_prcv.size(), r.trace.size());
        for (std::size_t k = 0; k < r.trace.size(); ++k) EXPECT_EQ(traced_prcv[k], r.trace[k].bands[1].prcv) << k;
    }
}

}  // namespace
