// The band reliability estimate: how likely a band is to carry a mode on a predicted path, as the
// probability that the band is below the day's MUF times the probability that the signal clears
// the mode's required signal-to-noise ratio over the receiving site's noise.
//
// Notation: f the band's frequency (MHz), MUF the path's median MUF, Phi the standard normal
// distribution function, Fa the external noise figure (dB over kT0b), b the mode's bandwidth (Hz),
// R the mode's required ratio in b.
//
//   P(below MUF) = 1 - Phi(ln(f / MUF) / s),  s = MUF_SPREAD_BELOW or MUF_SPREAD_ABOVE by side
//   Fa           = 10 log10(10^(Fa_man / 10) + 10^(Fa_gal / 10)),  Fa_x = c - d log10 f
//   N            = Fa + KT0_DBW_PER_HZ + 10 log10 b                 (dBW)
//   S            = prcv + REFERENCE_DBW + SIGNAL_CALIBRATION_DB      (dBW)
//   P(SNR)       = Phi((S - N - R) / sigma),  sigma = SNR_SPREAD_LOWER_DB where S - N >= R, else
//                  SNR_SPREAD_UPPER_DB (the tail of the day-to-day spread that reaches the need)
//   reliability  = P(below MUF) * P(SNR), 0 below SCREENED_BELOW_LUF x LUF
//
// The constants were fitted, all at once, to the reliability that the field's reference program
// (VOACAP, method 30, CCIR maps, isotropic antennas) gives on 24 circuits of 786 to 18 814 km,
// months 3, 6, 9 and 12, sunspot numbers 10, 100 and 150, every hour and nine bands, for the two
// needs HamClock asks (38 and 19 dB-Hz), with our own budget taken with isotropic antennas and the
// CCIR-map MUF; a fit on either half of the circuits gives the same figures on the other half
// within a thousandth of RMS. scripts/voacap-agreement.py scores the result; the README's
// Reliability section gives the figures and the reasons beside each constant.
#include "engine/reliability.h"

#include <cctype>
#include <cmath>

namespace {

// The day's MUF about the predicted median, log-normal with its own spread on each side. The
// reference program folds the MUF into the path's loss, so a strong signal a little above the
// median MUF still gets through on many days: on its circuits a band at 1.3 x MUF is open on about
// a quarter of the days where the signal is strong (10 % at 1.63 x MUF, where the report's own
// decile is 1.15 x MUF), and below the MUF the fraction of days rises to 90 % within a tenth of it.
// Those two spreads, in ln(f / MUF) per normal sigma, are the fitted ones. (The printed 24-hour report keeps its own
// deciles, MUF / 1.13 and MUF / 0.87.)
constexpr double MUF_SPREAD_BELOW = 0.08;
constexpr double MUF_SPREAD_ABOVE = 0.38;

// prcv is dB over the power of 0.5 uV across 50 ohms, (0.5e-6)^2 / 50 = 5e-15 W: -143.0103 dBW.
const double REFERENCE_DBW = 10.0 * std::log10(5e-15);

// Our budget against the reference program's median signal. With isotropic antennas at both ends
// the engine's received power stands about 6 dB above the reference's on every band and range
// where the MUF is not in question (the median difference of the band-hours its mode is open on
// 90 % of the days), and more where the reference's daytime absorption is heavy; the reliability
// takes the signal this much lower.
constexpr double SIGNAL_CALIBRATION_DB = -10.0;

// The noise power of a matched load at the reference temperature, kT0 (T0 = 290 K) in 1 Hz, as the
// noise figures are reckoned: -204 dBW/Hz.
constexpr double KT0_DBW_PER_HZ = -204.0;

// Median external noise figures Fa = c - d log10(f MHz) of ITU-R P.372: the man-made noise lines
// by environment and the galactic noise line. The lines are given for 0.3 to 250 MHz.
struct NoiseLine {
    double c, d;
};
constexpr NoiseLine MAN_MADE_CITY{76.8, 27.7};
constexpr NoiseLine MAN_MADE_RESIDENTIAL{72.5, 27.7};
constexpr NoiseLine MAN_MADE_RURAL{67.2, 27.7};
constexpr NoiseLine MAN_MADE_QUIET_RURAL{53.6, 28.6};
constexpr NoiseLine GALACTIC{52.0, 23.0};
constexpr double NOISE_LOWEST_MHZ = 0.3;
constexpr double NOISE_HIGHEST_MHZ = 250.0;

// The signal-to-noise ratio's day-to-day spread about its median, one normal sigma in dB, on each
// side. The reference program's deciles stand about 13 dB below and 8 dB above the median below
// the MUF (normal sigmas of 10 and 6 dB) and widen near it; the scatter of our per-path budget
// against its signal, about 8 dB where the MUF is not in question, adds to both. When the median
// clears the need it is the lower side that decides the days that fail, else the upper side the
// days that pass.
constexpr double SNR_SPREAD_LOWER_DB = 13.5;
constexpr double SNR_SPREAD_UPPER_DB = 12.5;

// Below this fraction of the LUF the E layer screens the F layer from the ray, so no sky-wave
// signal arrives whatever the budget says. The signal report's own bound is 0.8 x LUF; the
// reference program still finds a usable signal on most band-hours between 0.55 and 0.8 x our
// LUF, which is a median and not a wall.
constexpr double SCREENED_BELOW_LUF = 0.55;

// The ratio reported for a band with no signal at all (a received power that is not a number):
// far below any mode's need, and still a finite figure for the tables.
constexpr double NO_SIGNAL_SNR_DB = -200.0;

// Required signal-to-noise ratio of each mode in its own receiver bandwidth (the README's mode
// table says where each comes from). In dB-Hz (ratio + 10 log10 b) they run WSPR 6.0, FT8 13.0,
// FT4 16.5, CW 24.0, RTTY 30.0, SSB 44.3, AM 55.8, so the modes keep that order of reliability.
constexpr ModeNeeds CW_NEEDS{"CW", 500.0f, -3.0f};        // aural copy, 5 dB above the ear's limit
constexpr ModeNeeds SSB_NEEDS{"SSB", 2700.0f, 10.0f};     // readable speech
constexpr ModeNeeds AM_NEEDS{"AM", 6000.0f, 18.0f};       // SSB's speech sidebands plus the carrier
constexpr ModeNeeds RTTY_NEEDS{"RTTY", 500.0f, 3.0f};     // 45.45 Bd FSK printing cleanly
constexpr ModeNeeds FT8_NEEDS{"FT8", 2500.0f, -21.0f};    // decode threshold
constexpr ModeNeeds FT4_NEEDS{"FT4", 2500.0f, -17.5f};    // decode threshold
constexpr ModeNeeds WSPR_NEEDS{"WSPR", 2500.0f, -28.0f};  // decode threshold

// Phi(z), the standard normal distribution function, through erfc so that both tails keep their
// precision (a far tail of 1 - erf would round to 0 or 1 early).
double normal_cdf(double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); }

bool same_letters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool positive_finite(double x) { return std::isfinite(x) && x > 0; }

NoiseLine man_made_line(NoiseSite site) {
    switch (site) {
        case NoiseSite::city:
            return MAN_MADE_CITY;
        case NoiseSite::rural:
            return MAN_MADE_RURAL;
        case NoiseSite::quiet_rural:
            return MAN_MADE_QUIET_RURAL;
        case NoiseSite::residential:
            break;
    }
    return MAN_MADE_RESIDENTIAL;  // also for a value outside the enumeration
}

}  // namespace

ModeNeeds mode_needs(Mode mode) {
    switch (mode) {
        case Mode::cw:
            return CW_NEEDS;
        case Mode::am:
            return AM_NEEDS;
        case Mode::rtty:
            return RTTY_NEEDS;
        case Mode::ft8:
            return FT8_NEEDS;
        case Mode::ft4:
            return FT4_NEEDS;
        case Mode::wspr:
            return WSPR_NEEDS;
        case Mode::ssb:
            break;
    }
    return SSB_NEEDS;  // also for a value outside the enumeration
}

bool mode_from_name(std::string_view name, Mode& mode) {
    for (const Mode m : {Mode::cw, Mode::ssb, Mode::am, Mode::rtty, Mode::ft8, Mode::ft4, Mode::wspr}) {
        if (same_letters(name, mode_needs(m).name)) {
            mode = m;
            return true;
        }
    }
    return false;
}

std::string_view noise_site_name(NoiseSite site) {
    switch (site) {
        case NoiseSite::city:
            return "city";
        case NoiseSite::rural:
            return "rural";
        case NoiseSite::quiet_rural:
            return "quiet-rural";
        case NoiseSite::residential:
            break;
    }
    return "residential";
}

bool noise_site_from_name(std::string_view name, NoiseSite& site) {
    for (const NoiseSite s : {NoiseSite::city, NoiseSite::residential, NoiseSite::rural, NoiseSite::quiet_rural}) {
        if (same_letters(name, noise_site_name(s))) {
            site = s;
            return true;
        }
    }
    // The one name with a word break: also taken with an underscore, as a script might write it.
    if (same_letters(name, "quiet_rural")) {
        site = NoiseSite::quiet_rural;
        return true;
    }
    return false;
}

real probability_below_muf(real freq_mhz, real muf) {
    if (!positive_finite(freq_mhz) || !positive_finite(muf)) return 0;
    const double log_ratio = std::log(static_cast<double>(freq_mhz) / static_cast<double>(muf));
    const double spread = log_ratio < 0 ? MUF_SPREAD_BELOW : MUF_SPREAD_ABOVE;
    return static_cast<real>(1.0 - normal_cdf(log_ratio / spread));
}

real external_noise_fa_db(real freq_mhz, NoiseSite site) {
    // A frequency that is not a number takes the lowest end, where the noise is highest, so a
    // broken input never looks like a quiet band; infinity takes the highest end.
    double f = freq_mhz;
    if (!(f >= NOISE_LOWEST_MHZ)) f = NOISE_LOWEST_MHZ;
    if (f > NOISE_HIGHEST_MHZ) f = NOISE_HIGHEST_MHZ;
    const double log_f = std::log10(f);
    const NoiseLine man_made = man_made_line(site);
    const double fa_man_made = man_made.c - man_made.d * log_f;
    const double fa_galactic = GALACTIC.c - GALACTIC.d * log_f;
    return static_cast<real>(10.0 *
                             std::log10(std::pow(10.0, fa_man_made / 10.0) + std::pow(10.0, fa_galactic / 10.0)));
}

BandReliability band_reliability(real freq_mhz, real muf, real luf, real prcv_db, Mode mode, NoiseSite site) {
    return band_reliability(freq_mhz, muf, luf, prcv_db, mode_needs(mode), site);
}

ModeNeeds needs_in_db_hz(std::string_view name, real required_db_hz) { return {name, 1.0f, required_db_hz}; }

BandReliability band_reliability(real freq_mhz, real muf, real luf, real prcv_db, const ModeNeeds& needs,
                                 NoiseSite site) {
    BandReliability out;
    out.p_below_muf = probability_below_muf(freq_mhz, muf);

    // A bandwidth that is not a positive number (a caller's own need) is taken as 1 Hz.
    const double bandwidth_hz = positive_finite(needs.bandwidth_hz) ? static_cast<double>(needs.bandwidth_hz) : 1.0;
    const double required_db = std::isfinite(needs.required_snr_db) ? static_cast<double>(needs.required_snr_db) : 0.0;
    const double noise_dbw = external_noise_fa_db(freq_mhz, site) + KT0_DBW_PER_HZ + 10.0 * std::log10(bandwidth_hz);
    out.noise_dbw = static_cast<real>(noise_dbw);

    const bool has_signal = std::isfinite(prcv_db);
    const double signal_dbw = static_cast<double>(prcv_db) + REFERENCE_DBW + SIGNAL_CALIBRATION_DB;
    out.snr_db = static_cast<real>(has_signal ? signal_dbw - noise_dbw : NO_SIGNAL_SNR_DB);
    // A ratio beyond float's range (a budget of 1e38 dB) would print as infinity.
    if (!std::isfinite(out.snr_db))
        out.snr_db = static_cast<real>(signal_dbw > 0 ? -NO_SIGNAL_SNR_DB : NO_SIGNAL_SNR_DB);

    const bool real_band = positive_finite(freq_mhz);
    const bool screened =
        positive_finite(luf) && static_cast<double>(freq_mhz) < SCREENED_BELOW_LUF * static_cast<double>(luf);
    if (real_band && has_signal && !screened) {
        const double margin_db = static_cast<double>(out.snr_db) - required_db;
        const double spread_db = margin_db >= 0 ? SNR_SPREAD_LOWER_DB : SNR_SPREAD_UPPER_DB;
        out.p_snr = static_cast<real>(normal_cdf(margin_db / spread_db));
    }
    out.reliability = out.p_below_muf * out.p_snr;
    return out;
}
