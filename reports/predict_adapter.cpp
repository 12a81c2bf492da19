// predict_path: the program state in, the engine's value call, the results back into the state's
// fields and band rows, then the trace replayed hop by hop to the listener.
#include "reports/predict_adapter.h"

#include <algorithm>

#include "map/sea_mask.h"

namespace {

// The program's one listener (the printer's trace), installed by the reports.
EngineListener listener;

void put_band_results(ProgramState& state, const std::array<BandResult, BAND_SLOTS>& results, int band_count) {
    for (int b = 1; b <= band_count; ++b) {
        const BandResult& r = results[static_cast<std::size_t>(b - 1)];
        state.band_results[static_cast<std::size_t>(b)] = r;
    }
}

}  // namespace

void set_engine_listener(EngineListener l) { listener = std::move(l); }

void predict_path(ProgramState& state, const int16& method_code, const real& tx_lat, const real& tx_lon,
                  const real& rx_lat, const real& rx_lon, const int16& long_path, const int16& month, const real& day,
                  const real& local_time, const real& ssn, int16& hops, const int16& extra_hops, real& muf, real& luf,
                  real& e_cutoff, real& utc) {
    if (listener.on_call) listener.on_call(state);  // the printer's line width for the trace
    PathQuery query = settings_query(state);
    query.method_code = method_code;
    query.tx_lat_deg = tx_lat;
    query.tx_lon_east_deg = tx_lon;
    query.rx_lat_deg = rx_lat;
    query.rx_lon_east_deg = rx_lon;
    query.long_path = long_path != 0;
    query.month = month;
    query.day = day;
    query.local_time_h = local_time;
    query.ssn = ssn;
    query.extra_hops = extra_hops;
    query.trace = state.trace_on && static_cast<bool>(listener.on_hop);

    const PathResult result = predict(query, program_sea_lookup(), state.engine_carry);

    hops = result.hops;
    muf = result.muf;
    luf = result.luf;
    e_cutoff = result.e_cutoff;
    utc = result.utc;
    state.elevation = result.elevation;
    state.engine_carry = result.carry;
    // The listener prints each hop's block with the band rows as they stood after that hop; the
    // last hop's rows are the results.
    for (const HopTrace& traced : result.trace) {
        put_band_results(state, traced.bands, query.band_count);
        listener.on_hop(state, result.path, traced.hop);
    }
    put_band_results(state, result.bands, query.band_count);
}
