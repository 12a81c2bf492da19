// The rule both signal listings apply to a band: the engine's own, so the listings, the area maps
// and skyhop-predict's open columns can never disagree.
#include "engine/predict.h"
#include "reports/reports.h"

bool band_feasible(real freq_mhz, real prcv, real muf, real luf) { return band_open(freq_mhz, prcv, muf, luf); }
