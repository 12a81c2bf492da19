// One path's rows: the engine run at the moment asked for, or over the 24 hours of the day.
#include "predict/path_rows.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "engine/coverage.h"
#include "predict/run_inputs.h"
#include "reports/predict_adapter.h"
#include "reports/reports.h"

namespace {

// The row of one prediction made at home local time `local`.
Row row_of(const PathQuery& query, const PathResult& result, real gmt, real local) {
    Row r;
    r.gmt = gmt;
    r.local_time = local;
    r.utc = result.utc;
    r.hops = result.hops;
    r.muf = result.muf;
    r.luf = result.luf;
    r.e_cutoff = result.e_cutoff;
    r.elevation = result.elevation;
    for (int b = 0; b < query.band_count; ++b) {
        const real freq = query.bands[static_cast<std::size_t>(b)].freq_mhz;
        const BandResult& values = result.bands[static_cast<std::size_t>(b)];
        r.bands.push_back({freq, values, band_feasible(freq, values.prcv, r.muf, r.luf)});
    }
    return r;
}

// One prediction at home local time `local`, from the carry of none before it.
Row predicted_row(PathQuery query, real gmt, real local, const SeaLookup& sea) {
    query.local_time_h = local;
    return row_of(query, predict(query, sea), gmt, local);
}

}  // namespace

std::vector<Row> predict_rows(const PredictOptions& o, const Settings& s, const SeaLookup& sea) {
    const PathQuery query = path_query(s, o);
    std::vector<Row> rows;
    switch (o.time_mode) {
        case TimeMode::LOCAL:
            rows.push_back(predicted_row(query, 0, o.time_h, sea));
            rows.back().gmt = rows.back().utc;
            break;
        case TimeMode::UTC:
            rows.push_back(predicted_row(query, o.time_h, home_local_time(o.time_h, s.home_lon), sea));
            rows.back().gmt = rows.back().utc;
            break;
        case TimeMode::DAY_TABLE: {
            // As the 24-hour report: GMT 0 to 24, each at the home local time of that hour, the
            // carry going from each hour to the next as the report passes it.
            std::array<real, 25> local{};
            for (int hour = 0; hour <= 24; ++hour)
                local[static_cast<std::size_t>(hour)] = home_local_time(static_cast<real>(hour), s.home_lon);
            const std::vector<PathResult> day = predict_day(query, sea, local);
            rows.reserve(day.size());
            for (std::size_t hour = 0; hour < day.size(); ++hour)
                rows.push_back(row_of(query, day[hour], static_cast<real>(hour), local[hour]));
            break;
        }
    }
    return rows;
}

void add_reliability(std::vector<Row>& rows, const PredictOptions& o) {
    for (Row& r : rows)
        for (BandRow& b : r.bands)
            b.rel = band_reliability(b.freq_mhz, r.muf, r.luf, b.values.prcv, o.mode, o.noise).reliability;
}

ClassRule class_rule(const PredictOptions& o) {
    ClassRule rule;
    rule.by_reliability = o.mode_set;
    rule.mode = o.mode;
    rule.site = o.noise;
    return rule;
}

DayPlotRequest day_of(const std::vector<Row>& rows, const ClassRule& rule) {
    DayPlotRequest day;
    day.rule = rule;
    for (std::size_t h = 0; h < rows.size() && h < day.muf.size(); ++h) {
        day.muf[h] = rows[h].muf;
        day.luf[h] = rows[h].luf;
        day.e_cutoff[h] = rows[h].e_cutoff;
    }
    const std::size_t bands = rows.empty() ? 0 : rows[0].bands.size();
    for (std::size_t b = 0; b < bands; ++b) {
        DayPlotBand band;
        band.freq_mhz = rows[0].bands[b].freq_mhz;
        for (std::size_t h = 0; h < band.hours.size() && h < rows.size(); ++h)
            band.hours[h] = band_class(rule, band.freq_mhz, rows[h].bands[b].values.prcv, rows[h].muf, rows[h].luf);
        day.bands.push_back(band);
    }
    return day;
}
