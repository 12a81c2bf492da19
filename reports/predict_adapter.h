// The program's side of the engine: predict_path, the call the reports make with the settings in
// force. It builds the engine's query from the settings and the call, predicts with the sea lookup
// and the carry the caller holds, replays the trace hop by hop to the caller's listener and hands
// the results back as a value; keep_outcome puts them where the program has always read them.
#pragma once

#include <array>
#include <functional>

#include "core/state.h"
#include "engine/predict.h"

// The engine's query for the settings in force: the method, the home station, the sunspot number,
// the minimum elevation, the power and the band table. The caller sets the DX station, the path
// and the moment. The program's reports, skyhop-predict and the coverage overlay all start from it,
// so each cell of the overlay is the prediction a report to that place would make.
PathQuery settings_query(const Settings& settings);

// A band at freq_mhz with the antennas of the band table's band nearest it in frequency (the first
// of two as near), so a frequency the table lacks is predicted with the operator's own antenna for
// that part of HF; with no band in the table, a horizontal dipole 10 m up at both ends, no gain.
BandInput band_with_table_antennas(const Settings& settings, real freq_mhz);

// Band rows 1..BAND_SLOTS as the program keeps them (slot 0 unused).
using BandRows = std::array<BandResult, BAND_SLOTS + 1>;

// One prediction's inputs beyond the settings (which give the minimum elevation, the power and
// the band table).
struct PathCall {
    int16 method_code = 0;   // |1| MAXIMUF, else MINIMUF; < 0 only end hops count
    real tx_lat = 0;         // home, degrees
    real tx_lon = 0;         // home, degrees EAST
    real rx_lat = 0;         // DX, degrees
    real rx_lon = 0;         // DX, degrees EAST
    bool long_path = false;  // the long great circle
    int16 month = 1;         // 1..12
    real day = 1;            // 1..31
    real local_time = 0;     // home local time, hours
    real ssn = 0;            // sunspot number (flux already converted)
    int16 extra_hops = 0;    // added to the least hop count; reports pass 0
    bool trace = false;      // replay the hops to the listener (the F10 toggle)
};

// What one prediction hands back. band_results holds rows 1..band_count; the others are zero.
struct PathOutcome {
    int16 hops = 0;
    real muf = 0, luf = 0, e_cutoff = 0;  // MHz
    real utc = 0;                         // hours [0, 24)
    real elevation = 0;                   // degrees
    EngineCarry carry{};                  // what the next prediction's trace shows of this one
    int16 band_count = 0;                 // the rows of band_results the prediction set
    BandRows band_results{};
};

// The prediction's two side outputs, held by the caller (the reports' printer, a test's record).
// on_call runs first in every call; on_hop for every hop, in order, while the call traces, with
// the band rows as they stood after that hop. Either may be empty.
struct EngineListener {
    std::function<void()> on_call;
    std::function<void(const BandRows& bands, const PathGeometry&, const HopRecord&)> on_hop;
};

// The prediction, never failing (see predict). Reads the settings' min_elevation, tx_power_w,
// band_count and band rows 1..band_count.
PathOutcome predict_path(const Settings& settings, const PathCall& call, const EngineCarry& carry, const SeaLookup& sea,
                         const EngineListener& listener = {});

// The outcome into the last report: hops, muf, luf, e_cutoff, utc, elevation, the carry and band
// rows 1..band_count (the rows past it keep what they held).
void keep_outcome(const PathOutcome& outcome, LastReport& report);
