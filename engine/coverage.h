// The classes the coverage maps and the band x hour grid colour by.
#pragma once
#include "core/types.h"
#include "engine/predict.h"
// MUF steps at the amateur band edges, MHz: class k covers [MUF_STEP_EDGES[k-1], MUF_STEP_EDGES[k]).
inline constexpr real MUF_STEP_EDGES[] = {3.5f, 5.3f, 7.0f, 10.1f, 14.0f, 18.07f, 21.0f, 24.89f, 28.0f, 50.0f};
inline constexpr int MUF_STEP_COUNT = 11;   // below 3.5, 3.5-5.3, ..., 28-50, above 50
inline constexpr const char* MUF_STEP_LABELS[MUF_STEP_COUNT] = {"<3.5", "80m", "60m", "40m", "30m", "20m", "17m", "15m", "12m", "10m", ">50"};
inline int muf_step(real muf_mhz) { int k = 0; while (k < MUF_STEP_COUNT - 1 && !(muf_mhz < MUF_STEP_EDGES[k])) ++k; return k; }
// A band's signal class at one place and moment.
enum class SignalClass { CLOSED = 0, WEAK = 1, FAIR = 2, STRONG = 3 };
// Thresholds in dB above 0.5 uV (the engine's prcv): closed when the band is not open (band_open),
// else weak below FAIR_PRCV_DB, fair below STRONG_PRCV_DB, strong from it.
inline constexpr real FAIR_PRCV_DB = 10.0f;
inline constexpr real STRONG_PRCV_DB = 30.0f;
inline SignalClass signal_class(real freq_mhz, real prcv_db, real muf, real luf) {
    if (!band_open(freq_mhz, prcv_db, muf, luf)) return SignalClass::CLOSED;
    if (prcv_db < FAIR_PRCV_DB) return SignalClass::WEAK;
    if (prcv_db < STRONG_PRCV_DB) return SignalClass::FAIR;
    return SignalClass::STRONG;
}
