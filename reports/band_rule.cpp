// The rule both signal listings apply to a band, apart from the listings' screen and printer code
// so that skyhop-predict takes the rule without the console.
#include "reports/reports.h"

bool band_feasible(real freq_mhz, real prcv, real muf, real luf) {
    // Single-precision products, as the comparisons were always made: a band exactly at 1.2 x MUF
    // or at 0.8 x LUF is not feasible.
    const real upper = 1.2f * muf;
    const real lower = 0.8f * luf;
    return prcv > -20 && freq_mhz > lower && freq_mhz < upper;
}
