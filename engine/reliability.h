// How likely a band is to carry a given mode on a predicted path: SKYHOP's own estimate, the
// probability that the band lies below the day's MUF times the probability that the received signal
// clears the mode's required signal-to-noise ratio over the noise at the receiver. The dashboards'
// band matrix and reliability maps show it; skyhop-predict, the library and the server give it.
#pragma once

#include <string_view>

#include "core/types.h"

// The modes a dashboard asks for.
enum class Mode { cw, ssb, am, rtty, ft8, ft4, wspr };

// What a mode needs of the channel: its name as the clients write it ("CW", "SSB", ...), the
// receiver bandwidth the ratio is reckoned in, and the signal-to-noise ratio it needs there.
struct ModeNeeds {
    std::string_view name;
    real bandwidth_hz = 0;
    real required_snr_db = 0;
};
ModeNeeds mode_needs(Mode mode);
// A need given as a ratio in 1 Hz (dB-Hz), under a mode's name: HamClock sends its mode as such a
// number (19 for CW, 38 for SSB, ...), and its band matrix was always reckoned with it.
ModeNeeds needs_in_db_hz(std::string_view name, real required_db_hz);
// A mode from its name, any case ("ft8", "SSB"); false for any other text.
bool mode_from_name(std::string_view name, Mode& mode);

// The man-made noise of the receiving site.
enum class NoiseSite { city, residential, rural, quiet_rural };
bool noise_site_from_name(std::string_view name, NoiseSite& site);
// The site's name as the flags and the replies write it: "city", "residential", "rural",
// "quiet-rural".
std::string_view noise_site_name(NoiseSite site);

struct BandReliability {
    real p_below_muf = 0;  // probability the frequency is below the day's MUF, 0..1
    real noise_dbw = 0;    // noise power in the mode's bandwidth at the receiver, dBW
    real snr_db = 0;       // median signal-to-noise ratio in the mode's bandwidth
    real p_snr = 0;        // probability the ratio clears the mode's requirement, 0..1
    real reliability = 0;  // p_below_muf * p_snr, 0..1
};

// One band of one prediction: its frequency, the path's MUF and LUF, and the received power in
// dB over 0.5 uV in 50 ohms as the engine gives it. Every output is finite for any input.
BandReliability band_reliability(real freq_mhz, real muf, real luf, real prcv_db, Mode mode,
                                 NoiseSite site = NoiseSite::residential);
// The same for a need of the caller's own (needs_in_db_hz, or a mode's needs with another ratio).
BandReliability band_reliability(real freq_mhz, real muf, real luf, real prcv_db, const ModeNeeds& needs,
                                 NoiseSite site = NoiseSite::residential);

// The two halves on their own, for the tests and for a caller that wants one of them.
// The probability that freq_mhz lies below the day's MUF, given the median MUF (0.5 at the MUF,
// falling steeply below it and slowly above): 0 for a frequency or MUF that is not a positive
// finite number.
real probability_below_muf(real freq_mhz, real muf);
// The median external noise figure Fa (dB over kT0b) at the site: man-made and galactic noise,
// powers added. The frequency is held to 0.3..250 MHz, where the noise lines are given.
real external_noise_fa_db(real freq_mhz, NoiseSite site);
