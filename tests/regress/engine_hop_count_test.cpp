// Found by hand while hardening the typed settings: a minimum elevation the option screen accepts
// (89.99 and 90 degrees, or a huge entry) leaves no usable hop length, the hop count goes to its
// ceiling of 32 767, and the hop walk counted in 16 bits wrapped there and never ended, so the
// path report hung the program. Each case must now end with that ceiling and finite results.
#include <gtest/gtest.h>

#include <cmath>

#include "core/constants.h"
#include "core/numeric.h"
#include "core/text.h"
#include "engine/engine.h"
#include "map/sea_mask.h"
#include "reports/predict_adapter.h"

namespace {

TEST(RegressEngine, HopWalkEndsAtTheLargestHopCount) {
    // A flux of 1e30 converts to no usable sunspot number; the engine holds the models to their
    // span, so it now gives an ordinary hop count instead of the ceiling.
    struct Case {
        const char* label;
        real min_elevation;
        real ssn;
        bool at_ceiling;
    };
    const Case cases[] = {
        {"minimum elevation 89.99", 89.99f, 100, true},
        {"minimum elevation 90", 90, 100, true},
        {"minimum elevation 1e30", 1e30f, 100, true},
        {"solar flux 1e30 converted", 3, sunspot_number_of(-1e30f), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ProgramState state;
        state.min_elevation = c.min_elevation;
        state.tx_power_w = 100;
        state.band_count = 1;
        state.bands[1].freq_mhz = 14.2f;
        state.bands[1].wavelength_m = 300.0f / 14.2f;
        state.bands[1].home_height_m = state.bands[1].dx_height_m = 10;
        const int16 method = 2, long_path = 0, month = 6, extra = 0;
        const real tx_lat = 40, tx_lon = -75, rx_lat = 10, rx_lon = -10, day = 15, local = 14;
        const PathCall call{method, tx_lat, tx_lon, rx_lat, rx_lon, long_path != 0, month, day, local, c.ssn, extra};
        const PathOutcome out = predict_path(state, call, state.engine_carry, ALL_SEA);
        const int16 hops = out.hops;
        const real muf = out.muf, luf = out.luf, e_cutoff = out.e_cutoff, utc = out.utc;
        if (c.at_ceiling)
            EXPECT_EQ(hops, 32767);
        else
            EXPECT_TRUE(hops >= 1 && hops < 32767) << hops;
        EXPECT_TRUE(std::isfinite(muf) && muf > 0 && muf <= 100) << muf;
        EXPECT_TRUE(std::isfinite(luf) && luf >= 0) << luf;
        EXPECT_TRUE(std::isfinite(e_cutoff)) << e_cutoff;
        EXPECT_TRUE(utc >= 0 && utc < 24) << utc;
    }
}

}  // namespace
