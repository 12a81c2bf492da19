// The band classes: by the received power, held to fair above the path's median MUF, and by a mode's
// reliability at HamClock's steps, as the grid, the plot, the maps, the overlay and the server class
// their bands.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/coverage.h"
#include "engine/reliability.h"

namespace {

const char* name_of(SignalClass c) { return signal_class_name(c); }

TEST(SignalClass, PowerClassesHeldToFairAboveTheMuf) {
    const real nan = std::numeric_limits<real>::quiet_NaN();
    struct Case {
        real freq, muf, luf, prcv;
        SignalClass expected;
        const char* label;
    };
    const Case cases[] = {
        {28.0f, 26.0f, 5.0f, 35.0f, SignalClass::FAIR, "10 m over a 26 MHz MUF at a strong power (the reported case)"},
        {28.0f, 26.0f, 5.0f, 60.0f, SignalClass::FAIR, "however strong, above the MUF"},
        {28.0f, 26.0f, 5.0f, 20.0f, SignalClass::FAIR, "fair power above the MUF stays fair"},
        {28.0f, 26.0f, 5.0f, 5.0f, SignalClass::WEAK, "weak power above the MUF stays weak"},
        {28.0f, 26.0f, 5.0f, -25.0f, SignalClass::CLOSED, "no power"},
        {32.0f, 26.0f, 5.0f, 35.0f, SignalClass::CLOSED, "past 1.2 x MUF: not open"},
        {20.0f, 20.0f, 5.0f, 35.0f, SignalClass::STRONG, "exactly at the MUF is not above it"},
        {std::nextafter(20.0f, 30.0f), 20.0f, 5.0f, 35.0f, SignalClass::FAIR, "a hair above the MUF"},
        {14.2f, 20.0f, 5.0f, 35.0f, SignalClass::STRONG, "below the MUF, strong power"},
        {14.2f, 20.0f, 5.0f, 30.0f, SignalClass::STRONG, "strong from 30 dB"},
        {14.2f, 20.0f, 5.0f, 29.99f, SignalClass::FAIR, "just under 30 dB"},
        {14.2f, 20.0f, 5.0f, 10.0f, SignalClass::FAIR, "fair from 10 dB"},
        {14.2f, 20.0f, 5.0f, 9.99f, SignalClass::WEAK, "just under 10 dB"},
        {3.0f, 20.0f, 5.0f, 35.0f, SignalClass::CLOSED, "under 0.8 x LUF"},
        {14.2f, 20.0f, 5.0f, nan, SignalClass::CLOSED, "a NaN power"},
        {14.2f, nan, 5.0f, 35.0f, SignalClass::CLOSED, "a NaN MUF"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(name_of(signal_class(c.freq, c.prcv, c.muf, c.luf)), name_of(c.expected)) << c.label;
}

TEST(SignalClass, ReliabilityClassesAtHamClockSteps) {
    struct Case {
        real reliability;
        SignalClass expected;
        const char* label;
    };
    const Case cases[] = {
        {0.15f, SignalClass::WEAK, "the reported case's 15 %"},
        {0.0f, SignalClass::CLOSED, "none"},
        {0.0999f, SignalClass::CLOSED, "just under 10 %"},
        {0.10f, SignalClass::WEAK, "10 %"},
        {0.3299f, SignalClass::WEAK, "just under 33 %"},
        {0.33f, SignalClass::FAIR, "33 %"},
        {0.6599f, SignalClass::FAIR, "just under 66 %"},
        {0.66f, SignalClass::STRONG, "66 %"},
        {1.0f, SignalClass::STRONG, "certain"},
        // The server classes the whole percent it shows: 10, 33 and 66 over 100 land on the steps.
        {10.0f / 100.0f, SignalClass::WEAK, "a shown 10 %"},
        {33.0f / 100.0f, SignalClass::FAIR, "a shown 33 %"},
        {66.0f / 100.0f, SignalClass::STRONG, "a shown 66 %"},
        {9.0f / 100.0f, SignalClass::CLOSED, "a shown 9 %"},
        {-1.0f, SignalClass::CLOSED, "below 0"},
        {std::numeric_limits<real>::quiet_NaN(), SignalClass::CLOSED, "NaN"},
    };
    for (const Case& c : cases) EXPECT_STREQ(name_of(reliability_class(c.reliability)), name_of(c.expected)) << c.label;
}

// With a mode the class follows the reliability, which above the median MUF is below one half
// whatever the power: 10 m over a 26 MHz MUF is never strong by either rule.
TEST(SignalClass, AboveTheMufNeverStrongByEitherRule) {
    for (const Mode mode : {Mode::cw, Mode::ssb, Mode::am, Mode::rtty, Mode::ft8, Mode::ft4, Mode::wspr}) {
        for (real prcv = -30.0f; prcv <= 120.0f; prcv += 5.0f) {
            const ClassRule rule{true, mode, NoiseSite::quiet_rural};
            EXPECT_NE(band_class(rule, 28.0f, prcv, 26.0f, 5.0f), SignalClass::STRONG)
                << mode_needs(mode).name << " at " << prcv << " dB";
            EXPECT_NE(band_class(ClassRule{}, 28.0f, prcv, 26.0f, 5.0f), SignalClass::STRONG) << prcv << " dB";
        }
    }
    // Well below the MUF with a loud signal, the reliability rule gives strong, and a closed band's
    // tiny reliability gives closed.
    const ClassRule cw{true, Mode::cw, NoiseSite::residential};
    EXPECT_EQ(band_class(cw, 14.0f, 60.0f, 28.0f, 5.0f), SignalClass::STRONG);
    EXPECT_EQ(band_class(cw, 28.0f, -30.0f, 14.0f, 5.0f), SignalClass::CLOSED);
}

}  // namespace
