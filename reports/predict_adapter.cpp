// predict_path: the settings and the call in, the engine's value call, the trace replayed hop by
// hop to the caller's listener, the results out as a value.
#include "reports/predict_adapter.h"

#include <algorithm>

namespace {

void put_band_results(BandRows& rows, const std::array<BandResult, BAND_SLOTS>& results, int band_count) {
    for (int b = 1; b <= band_count; ++b) rows[static_cast<std::size_t>(b)] = results[static_cast<std::size_t>(b - 1)];
}

}  // namespace

PathOutcome predict_path(const Settings& settings, const PathCall& call, const EngineCarry& carry, const SeaLookup& sea,
                         const EngineListener& listener) {
    if (listener.on_call) listener.on_call();  // the printer's line width for the trace
    PathQuery query = settings_query(settings);
    query.method_code = call.method_code;
    query.tx_lat_deg = call.tx_lat;
    query.tx_lon_east_deg = call.tx_lon;
    query.rx_lat_deg = call.rx_lat;
    query.rx_lon_east_deg = call.rx_lon;
    query.long_path = call.long_path;
    query.month = call.month;
    query.day = call.day;
    query.local_time_h = call.local_time;
    query.ssn = call.ssn;
    query.extra_hops = call.extra_hops;
    query.trace = call.trace && static_cast<bool>(listener.on_hop);

    const PathResult result = predict(query, sea, carry);

    PathOutcome out;
    out.hops = result.hops;
    out.muf = result.muf;
    out.luf = result.luf;
    out.e_cutoff = result.e_cutoff;
    out.utc = result.utc;
    out.elevation = result.elevation;
    out.carry = result.carry;
    out.band_count = static_cast<int16>(query.band_count);
    // The listener prints each hop's block with the band rows as they stood after that hop; the
    // last hop's rows are the results.
    for (const HopTrace& traced : result.trace) {
        put_band_results(out.band_results, traced.bands, query.band_count);
        listener.on_hop(out.band_results, result.path, traced.hop);
    }
    put_band_results(out.band_results, result.bands, query.band_count);
    return out;
}

void keep_outcome(const PathOutcome& outcome, LastReport& report) {
    report.hops = outcome.hops;
    report.muf = outcome.muf;
    report.luf = outcome.luf;
    report.e_cutoff = outcome.e_cutoff;
    report.utc = outcome.utc;
    report.elevation = outcome.elevation;
    report.engine_carry = outcome.carry;
    for (int b = 1; b <= outcome.band_count; ++b)
        report.band_results[static_cast<std::size_t>(b)] = outcome.band_results[static_cast<std::size_t>(b)];
}
