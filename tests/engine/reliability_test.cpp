// The band reliability estimate: the MUF's deciles as the 24-hour report prints them, the noise
// figures and the signal's reference, the order of modes and sites, and that no input, however
// bad, gives a value outside 0..1 or a figure that is not finite.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/reliability.h"

namespace {

constexpr real NaN = std::numeric_limits<real>::quiet_NaN();
constexpr real INF = std::numeric_limits<real>::infinity();

// The day's MUF is steep below the median and wide above it, as the reference program's circuits
// show: the band is below the MUF on 90 % of the days at MUF / 1.108 and still on 10 % at 1.63 x MUF.
TEST(Reliability, BelowMufSteepBelowAndWideAbove) {
    struct Row {
        const char* label;
        real freq_mhz, muf, expected;
    };
    const std::vector<Row> rows = {
        {"at the median MUF", 14.0f, 14.0f, 0.5f},
        {"the 90 % point below", 14.0f / 1.1079f, 14.0f, 0.9f},
        {"the 10 % point above", 14.0f * 1.6272f, 14.0f, 0.1f},
        {"the 10 % point above another MUF", 28.0f * 1.6272f, 28.0f, 0.1f},
        {"a quarter of the days at 1.3 x MUF", 13.0f, 10.0f, 0.245f},
        {"far below", 3.5f, 25.0f, 1.0f},
        {"far above", 28.0f, 10.0f, 0.0033f},
    };
    for (const Row& row : rows)
        EXPECT_NEAR(probability_below_muf(row.freq_mhz, row.muf), row.expected, 0.002f) << row.label;
    // The same value reaches the whole estimate.
    EXPECT_NEAR(band_reliability(14.0f * 1.6272f, 14.0f, 0.0f, 20.0f, Mode::ssb).p_below_muf, 0.1f, 0.002f);
}

TEST(Reliability, NoiseFiguresAndSignalReference) {
    struct Row {
        const char* label;
        real freq_mhz;
        NoiseSite site;
        real fa_db;
    };
    const std::vector<Row> rows = {
        {"residential 10 MHz, man-made dominates", 10.0f, NoiseSite::residential, 44.913f},
        {"quiet rural 30 MHz, galactic dominates", 30.0f, NoiseSite::quiet_rural, 18.873f},
        {"city 3.5 MHz", 3.5f, NoiseSite::city, 61.755f},
    };
    for (const Row& row : rows)
        EXPECT_NEAR(external_noise_fa_db(row.freq_mhz, row.site), row.fa_db, 0.01f) << row.label;

    // 0 dB over 0.5 uV in 50 ohms is -143.01 dBW, taken 10 dB lower for the budget's excess over
    // the reference program's signal; SSB's 2700 Hz at a residential site on 10 MHz hears
    // -124.77 dBW of noise.
    const BandReliability ssb = band_reliability(10.0f, 20.0f, 0.0f, 0.0f, Mode::ssb, NoiseSite::residential);
    EXPECT_NEAR(ssb.noise_dbw, -124.774f, 0.01f);
    EXPECT_NEAR(ssb.snr_db, -28.237f, 0.01f);
    const BandReliability cw = band_reliability(14.0f, 20.0f, 0.0f, 0.0f, Mode::cw, NoiseSite::residential);
    EXPECT_NEAR(cw.snr_db, -16.884f, 0.01f);

    // A signal exactly at the mode's requirement clears it on half the days.
    const real prcv_at_need = 0.0f + (mode_needs(Mode::cw).required_snr_db - cw.snr_db);
    EXPECT_NEAR(band_reliability(14.0f, 20.0f, 0.0f, prcv_at_need, Mode::cw).p_snr, 0.5f, 0.001f);
}

TEST(Reliability, RisesWithPowerAndFallsAboveTheMuf) {
    real last = -1;
    for (real prcv = -80.0f; prcv <= 80.0f; prcv += 2.0f) {
        const real r = band_reliability(14.0f, 20.0f, 5.0f, prcv, Mode::ssb).reliability;
        EXPECT_GE(r, last) << prcv;
        last = r;
    }
    EXPECT_GT(last, 0.99f * probability_below_muf(14.0f, 20.0f));

    // From the MUF up the MUF's fall outweighs the noise's (lower noise at higher frequencies
    // raises the figure below the MUF).
    last = 2;
    for (real freq = 20.0f; freq <= 50.0f; freq += 1.0f) {
        const real r = band_reliability(freq, 20.0f, 5.0f, 40.0f, Mode::ft8).reliability;
        EXPECT_LE(r, last) << freq;
        last = r;
    }
    EXPECT_LT(last, 0.01f);
}

TEST(Reliability, ModesInOrderOfWhatTheyNeed) {
    // Most to least reliable on the same band and signal.
    const std::vector<Mode> order = {Mode::wspr, Mode::ft8, Mode::ft4, Mode::cw, Mode::rtty, Mode::ssb, Mode::am};
    for (real prcv = -40.0f; prcv <= 40.0f; prcv += 10.0f) {
        for (std::size_t i = 0; i + 1 < order.size(); ++i) {
            const BandReliability more = band_reliability(14.0f, 20.0f, 5.0f, prcv, order[i]);
            const BandReliability less = band_reliability(14.0f, 20.0f, 5.0f, prcv, order[i + 1]);
            EXPECT_GE(more.reliability, less.reliability) << mode_needs(order[i]).name << " at " << prcv;
            // The margin over the need, the quantity the probability rises with, strictly.
            EXPECT_GT(more.snr_db - mode_needs(order[i]).required_snr_db,
                      less.snr_db - mode_needs(order[i + 1]).required_snr_db)
                << mode_needs(order[i]).name << " at " << prcv;
        }
    }
}

// Each mode's need as the README's mode table gives it: the bandwidth, the ratio needed in it, and
// the same in dB-Hz. The ratio a band clears is reckoned with exactly that need: a mode's chance
// on any signal is that of its dB-Hz figure (to the table's tenth of a dB), and half at the prcv
// whose median ratio meets it.
TEST(Reliability, EachModesNeedIsTheTables) {
    const struct {
        Mode mode;
        const char* name;
        real bandwidth_hz, required_snr_db, db_hz;
    } table[] = {
        {Mode::cw, "CW", 500, -3, 24.0f},      {Mode::rtty, "RTTY", 500, 3, 30.0f},
        {Mode::ssb, "SSB", 2700, 10, 44.3f},   {Mode::am, "AM", 6000, 18, 55.8f},
        {Mode::ft8, "FT8", 2500, -21, 13.0f},  {Mode::ft4, "FT4", 2500, -17.5f, 16.5f},
        {Mode::wspr, "WSPR", 2500, -28, 6.0f},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        const ModeNeeds needs = mode_needs(row.mode);
        EXPECT_EQ(needs.name, row.name);
        EXPECT_EQ(needs.bandwidth_hz, row.bandwidth_hz);
        EXPECT_EQ(needs.required_snr_db, row.required_snr_db);
        const ModeNeeds in_db_hz = needs_in_db_hz(row.name, row.db_hz);
        for (real prcv = -40.0f; prcv <= 40.0f; prcv += 5.0f)
            EXPECT_NEAR(band_reliability(14.0f, 28.0f, 0.0f, prcv, row.mode).p_snr,
                        band_reliability(14.0f, 28.0f, 0.0f, prcv, in_db_hz).p_snr, 0.005f)
                << prcv;
        const BandReliability probe = band_reliability(14.0f, 28.0f, 0.0f, 0.0f, row.mode);
        const real at_need = row.required_snr_db - probe.snr_db;  // the prcv whose median ratio is the need
        EXPECT_NEAR(band_reliability(14.0f, 28.0f, 0.0f, at_need, row.mode).p_snr, 0.5f, 1e-4f);
    }
}

// A need given in dB-Hz (HamClock's codes), and the two sides of the ratio's spread: the lower one
// decides when the median clears the need, the upper one when it falls short.
TEST(Reliability, NeedsInDbHzAndTheSpreadOnEachSide) {
    const ModeNeeds hamclock_ssb = needs_in_db_hz("SSB", 38.0f);
    EXPECT_EQ(hamclock_ssb.name, "SSB");
    const BandReliability probe = band_reliability(14.0f, 28.0f, 0.0f, 0.0f, hamclock_ssb);
    const real at_need = 38.0f - probe.snr_db;  // the prcv whose median ratio is the need
    struct Row {
        const char* label;
        real margin_db, p_snr;
    };
    const std::vector<Row> rows = {
        {"at the need", 0.0f, 0.5f},
        {"one lower spread above", 13.5f, 0.8413f},
        {"one upper spread below", -12.5f, 0.1587f},
        {"two lower spreads above", 27.0f, 0.9772f},
    };
    for (const Row& row : rows)
        EXPECT_NEAR(band_reliability(14.0f, 28.0f, 0.0f, at_need + row.margin_db, hamclock_ssb).p_snr, row.p_snr,
                    0.002f)
            << row.label;
    // HamClock's 38 dB-Hz asks less than SSB's own 44.3, so it is the more reliable on any signal.
    for (real prcv = -40.0f; prcv <= 40.0f; prcv += 10.0f)
        EXPECT_GT(band_reliability(14.0f, 28.0f, 0.0f, prcv, hamclock_ssb).p_snr,
                  band_reliability(14.0f, 28.0f, 0.0f, prcv, Mode::ssb).p_snr)
            << prcv;
    // A need that is not a number, or a bandwidth of 0, stays finite.
    const BandReliability odd = band_reliability(14.0f, 28.0f, 0.0f, 10.0f, ModeNeeds{"odd", 0.0f, NaN});
    EXPECT_TRUE(std::isfinite(odd.noise_dbw) && std::isfinite(odd.p_snr) && std::isfinite(odd.reliability));
}

TEST(Reliability, QuieterSitesHearMore) {
    const std::vector<NoiseSite> order = {NoiseSite::quiet_rural, NoiseSite::rural, NoiseSite::residential,
                                          NoiseSite::city};
    for (const real freq : {1.8f, 3.5f, 7.0f, 14.0f, 28.0f}) {
        for (std::size_t i = 0; i + 1 < order.size(); ++i) {
            EXPECT_LT(external_noise_fa_db(freq, order[i]), external_noise_fa_db(freq, order[i + 1])) << freq;
            EXPECT_GE(band_reliability(freq, 30.0f, 0.0f, 0.0f, Mode::cw, order[i]).reliability,
                      band_reliability(freq, 30.0f, 0.0f, 0.0f, Mode::cw, order[i + 1]).reliability)
                << freq;
        }
    }
}

TEST(Reliability, NamesOfModesAndSites) {
    struct Row {
        const char* text;
        bool known;
        Mode mode;
    };
    const std::vector<Row> modes = {
        {"CW", true, Mode::cw},     {"ssb", true, Mode::ssb},   {"Am", true, Mode::am},     {"rtty", true, Mode::rtty},
        {"FT8", true, Mode::ft8},   {"ft4", true, Mode::ft4},   {"WsPr", true, Mode::wspr}, {"", false, Mode::ssb},
        {"FT 8", false, Mode::ssb}, {"SSB ", false, Mode::ssb}, {"USB", false, Mode::ssb},  {"38", false, Mode::ssb},
    };
    for (const Row& row : modes) {
        Mode mode = Mode::ssb;
        EXPECT_EQ(mode_from_name(row.text, mode), row.known) << '"' << row.text << '"';
        if (row.known) {
            EXPECT_EQ(mode, row.mode) << row.text;
        }
    }

    for (const NoiseSite site : {NoiseSite::city, NoiseSite::residential, NoiseSite::rural, NoiseSite::quiet_rural}) {
        NoiseSite back = NoiseSite::city;
        EXPECT_TRUE(noise_site_from_name(noise_site_name(site), back)) << noise_site_name(site);
        EXPECT_EQ(back, site);
    }
    NoiseSite site = NoiseSite::city;
    EXPECT_TRUE(noise_site_from_name("Quiet_Rural", site));
    EXPECT_EQ(site, NoiseSite::quiet_rural);
    EXPECT_TRUE(noise_site_from_name("CITY", site));
    EXPECT_EQ(site, NoiseSite::city);
    for (const char* bad : {"", "quiet", "quiet rural", "suburban", "rural "})
        EXPECT_FALSE(noise_site_from_name(bad, site)) << bad;
}

TEST(Reliability, EveryInputGivesFiniteValuesInRange) {
    struct Row {
        const char* label;
        real freq_mhz, muf, luf, prcv_db;
        Mode mode;
        NoiseSite site;
        bool zero;  // no chance at all is the honest answer
    };
    const Mode bad_mode = static_cast<Mode>(99);
    const NoiseSite bad_site = static_cast<NoiseSite>(99);
    const std::vector<Row> rows = {
        {"ordinary band", 14.0f, 20.0f, 5.0f, 10.0f, Mode::cw, NoiseSite::residential, false},
        {"frequency NaN", NaN, 20.0f, 5.0f, 10.0f, Mode::cw, NoiseSite::residential, true},
        {"frequency infinite", INF, 20.0f, 5.0f, 10.0f, Mode::cw, NoiseSite::residential, true},
        {"frequency 0 MHz", 0.0f, 20.0f, 5.0f, 10.0f, Mode::cw, NoiseSite::residential, true},
        {"frequency negative", -14.0f, 20.0f, 5.0f, 10.0f, Mode::cw, NoiseSite::residential, true},
        {"MUF NaN", 14.0f, NaN, 5.0f, 10.0f, Mode::cw, NoiseSite::residential, true},
        {"MUF infinite", 14.0f, INF, 5.0f, 10.0f, Mode::cw, NoiseSite::residential, true},
        {"MUF 0", 14.0f, 0.0f, 5.0f, 10.0f, Mode::cw, NoiseSite::residential, true},
        {"MUF negative", 14.0f, -20.0f, 5.0f, 10.0f, Mode::cw, NoiseSite::residential, true},
        {"below 0.55 x LUF", 7.0f, 20.0f, 12.8f, 40.0f, Mode::wspr, NoiseSite::quiet_rural, true},
        {"just above 0.55 x LUF", 7.0f, 20.0f, 12.7f, 40.0f, Mode::wspr, NoiseSite::quiet_rural, false},
        {"just above 0.8 x LUF", 7.2f, 20.0f, 8.9f, 40.0f, Mode::wspr, NoiseSite::quiet_rural, false},
        {"LUF NaN", 14.0f, 20.0f, NaN, 10.0f, Mode::cw, NoiseSite::residential, false},
        {"LUF infinite", 14.0f, 20.0f, INF, 10.0f, Mode::cw, NoiseSite::residential, false},
        {"LUF negative", 14.0f, 20.0f, -5.0f, 10.0f, Mode::cw, NoiseSite::residential, false},
        {"no signal (NaN)", 14.0f, 20.0f, 5.0f, NaN, Mode::wspr, NoiseSite::residential, true},
        {"no signal (-inf)", 14.0f, 20.0f, 5.0f, -INF, Mode::wspr, NoiseSite::residential, true},
        {"signal +inf", 14.0f, 20.0f, 5.0f, INF, Mode::wspr, NoiseSite::residential, true},
        {"signal beyond float", 14.0f, 20.0f, 5.0f, 3e38f, Mode::ssb, NoiseSite::residential, false},
        {"signal far below float", 14.0f, 20.0f, 5.0f, -3e38f, Mode::ssb, NoiseSite::residential, false},
        {"mode outside the list", 14.0f, 20.0f, 5.0f, 10.0f, bad_mode, NoiseSite::residential, false},
        {"site outside the list", 14.0f, 20.0f, 5.0f, 10.0f, Mode::cw, bad_site, false},
        {"far above the noise lines", 1e30f, 1e30f, 0.0f, 10.0f, Mode::cw, NoiseSite::city, false},
    };
    for (const Row& row : rows) {
        const BandReliability r = band_reliability(row.freq_mhz, row.muf, row.luf, row.prcv_db, row.mode, row.site);
        for (const real value : {r.p_below_muf, r.noise_dbw, r.snr_db, r.p_snr, r.reliability})
            EXPECT_TRUE(std::isfinite(value)) << row.label;
        for (const real p : {r.p_below_muf, r.p_snr, r.reliability}) {
            EXPECT_GE(p, 0.0f) << row.label;
            EXPECT_LE(p, 1.0f) << row.label;
        }
        EXPECT_FLOAT_EQ(r.reliability, r.p_below_muf * r.p_snr) << row.label;
        if (row.zero) {
            EXPECT_EQ(r.reliability, 0.0f) << row.label;
        } else {
            EXPECT_GT(r.reliability + r.p_below_muf, 0.0f) << row.label;
        }
    }
}

}  // namespace
