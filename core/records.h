// Plain records the engine fills and the program keeps between predictions: the per-band results
// and what one prediction's trace hands to the next. They sit at the floor so the program's last
// report can hold them without the program's records depending on the engine.
#pragma once

#include "core/types.h"

// What the engine works out for a band, in dB: the antenna gains over their ground at both ends,
// the sum of the ground-bounce losses, the sum of the absorption, and the received power over
// half a microvolt across 50 ohms.
struct BandResult {
    real ltx = 0, lrx = 0, lref = 0, labs = 0, prcv = 0;
};

// The values of a prediction that the next one's trace shows where its own hops set none: the last
// sea lookup (hop 1 bounces nowhere), the height and corrected latitude of the last MAXIMUF run,
// and the sun times of the last sunlit hop (polar night leaves them standing). No result of the
// engine is computed from them; the printed trace has always shown them, so the caller passes the
// carry of one prediction into the next.
struct EngineCarry {
    bool sea_flag = false;
    real z_mag = 0, f2_height_km = 0;
    real t_rise = 0, t_set = 0, cos_zen = 0, t_relax = 0, t_since = 0, day_phase = 0;
};
