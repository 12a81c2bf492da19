// The classes the coverage maps and the band x hour grid colour by.
#pragma once
#include "core/types.h"
#include "engine/predict.h"
#include "engine/reliability.h"
// MUF steps at the amateur band edges, MHz: class k covers [MUF_STEP_EDGES[k-1], MUF_STEP_EDGES[k]).
inline constexpr real MUF_STEP_EDGES[] = {3.5f, 5.3f, 7.0f, 10.1f, 14.0f, 18.07f, 21.0f, 24.89f, 28.0f, 50.0f};
inline constexpr int MUF_STEP_COUNT = 11;  // below 3.5, 3.5-5.3, ..., 28-50, above 50
inline constexpr const char* MUF_STEP_LABELS[MUF_STEP_COUNT] = {"<3.5", "80m", "60m", "40m", "30m", "20m",
                                                                "17m",  "15m", "12m", "10m", ">50"};
inline int muf_step(real muf_mhz) {
    int k = 0;
    while (k < MUF_STEP_COUNT - 1 && !(muf_mhz < MUF_STEP_EDGES[k])) ++k;
    return k;
}
// A band's signal class at one place and moment.
enum class SignalClass { CLOSED = 0, WEAK = 1, FAIR = 2, STRONG = 3 };
// The class from the received power, in dB above 0.5 uV (the engine's prcv): closed when the band is
// not open (band_open), else weak below FAIR_PRCV_DB, fair below STRONG_PRCV_DB, strong from it, except
// that a band above the path's median MUF is at most fair: band_open admits it up to 1.2 x MUF, where
// the path carries it on fewer than half the days, and a power figure alone would call it strong
// (28 MHz over a 26 MHz MUF at 35 dB, reliable 15 % of the time, once showed as strong).
inline constexpr real FAIR_PRCV_DB = 10.0f;
inline constexpr real STRONG_PRCV_DB = 30.0f;
inline SignalClass signal_class(real freq_mhz, real prcv_db, real muf, real luf) {
    if (!band_open(freq_mhz, prcv_db, muf, luf)) return SignalClass::CLOSED;
    if (prcv_db < FAIR_PRCV_DB) return SignalClass::WEAK;
    if (prcv_db < STRONG_PRCV_DB || freq_mhz > muf) return SignalClass::FAIR;
    return SignalClass::STRONG;
}
// The class from a band's reliability for a mode (0..1, band_reliability), at HamClock's colour
// steps: closed below 10 %, weak below 33 %, fair below 66 %, strong from 66 %. A caller that shows
// the reliability as a whole percent passes that percent / 100, so the class agrees with the figure
// printed beside it. A NaN is closed.
inline constexpr real WEAK_RELIABILITY = 0.10f;
inline constexpr real FAIR_RELIABILITY = 0.33f;
inline constexpr real STRONG_RELIABILITY = 0.66f;
inline SignalClass reliability_class(real reliability) {
    if (!(reliability >= WEAK_RELIABILITY)) return SignalClass::CLOSED;
    if (reliability < FAIR_RELIABILITY) return SignalClass::WEAK;
    if (reliability < STRONG_RELIABILITY) return SignalClass::FAIR;
    return SignalClass::STRONG;
}
// The class names the outputs print: "closed", "weak", "fair", "strong".
inline const char* signal_class_name(SignalClass signal) {
    constexpr const char* NAMES[] = {"closed", "weak", "fair", "strong"};
    return NAMES[static_cast<int>(signal) & 3];
}

// Which of the two rules an output classes its bands by: the power with the MUF's cap, or, when a
// mode is given, the reliability for that mode at the receiving site.
struct ClassRule {
    bool by_reliability = false;
    Mode mode = Mode::ssb;
    NoiseSite site = NoiseSite::residential;
};
inline SignalClass band_class(const ClassRule& rule, real freq_mhz, real prcv_db, real muf, real luf) {
    if (!rule.by_reliability) return signal_class(freq_mhz, prcv_db, muf, luf);
    return reliability_class(band_reliability(freq_mhz, muf, luf, prcv_db, rule.mode, rule.site).reliability);
}
