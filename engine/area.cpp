// The area prediction: the grid's cells, one `predict` call each, the rows shared out among threads.
// Thread t of T takes rows t, t + T, t + 2T ...: interleaved, so the long-path and many-hop rows
// fall to every thread alike, and no counter or queue is shared. Each thread writes only its own
// rows of the result, which is sized before any thread starts.
#include "engine/area.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <system_error>

#include "core/great_circle.h"
#include "core/numeric.h"
#include "engine/engine.h"

namespace {

// A step that divides the span in decimal (0.6, 0.9) is a hair off it in single precision, which
// would lose the row on 90 N or the last column: the counts allow this fraction of a cell.
constexpr double COUNT_MARGIN_CELLS = 1e-4;

struct AreaJob {
    const PathQuery& query;
    const SeaLookup& sea;
    const AreaGrid& grid;
    int band_count;
    AreaCell* cells;
};

AreaCell cell_of(const PathQuery& query, int band_count, const PathResult& path, const GreatCirclePath& circle) {
    AreaCell cell;
    cell.muf = path.muf;
    cell.luf = path.luf;
    cell.e_cutoff = path.e_cutoff;
    cell.elevation_deg = path.elevation;
    cell.range_km = circle.range_km;
    cell.azimuth_deg = circle.azimuth_deg;
    cell.hops = path.hops;
    for (int b = 0; b < band_count; ++b) {
        const real prcv = path.bands[static_cast<std::size_t>(b)].prcv;
        cell.prcv_db[static_cast<std::size_t>(b)] = prcv;
        if (band_open(query.bands[static_cast<std::size_t>(b)].freq_mhz, prcv, path.muf, path.luf)) {
            cell.open_bands = static_cast<std::uint16_t>(cell.open_bands | (1U << b));
        }
    }
    return cell;
}

void predict_rows(const AreaJob& job, int first_row, int row_stride) {
    PathQuery query = job.query;
    query.trace = false;
    // Every cell has the same month, day and sunspot number: the CCIR maps' season once.
    std::optional<CcirSeason> season;
    if (!ccir_season_of(query, season.emplace())) season.reset();
    for (int row = first_row; row < job.grid.rows; row += row_stride) {
        query.rx_lat_deg = job.grid.lat_deg(row);
        AreaCell* out = job.cells + static_cast<std::size_t>(row) * static_cast<std::size_t>(job.grid.columns);
        for (int column = 0; column < job.grid.columns; ++column) {
            query.rx_lon_east_deg = job.grid.lon_east_deg(column);
            const PathResult path = predict(query, job.sea, season ? &*season : nullptr);
            GreatCirclePath circle;
            great_circle_path(query.tx_lat_deg, query.tx_lon_east_deg, query.rx_lat_deg, query.rx_lon_east_deg,
                              query.long_path, circle);
            out[column] = cell_of(query, job.band_count, path, circle);
        }
    }
}

}  // namespace

real AreaGrid::lat_deg(int row) const {
    // Worked in double so that row * step carries no rounding of its own before the one to single.
    const auto lat = static_cast<real>(-90.0 + static_cast<double>(row) * static_cast<double>(step_deg));
    return std::min(lat, 90.0f);  // the margin of the count can put the last row a hair past 90
}

real AreaGrid::lon_east_deg(int column) const {
    return static_cast<real>(-180.0 + static_cast<double>(column) * static_cast<double>(step_deg));
}

AreaGrid area_grid(real step_deg) {
    AreaGrid grid;
    grid.step_deg =
        std::isnan(step_deg) ? AREA_STEP_DEFAULT_DEG : std::clamp(step_deg, AREA_STEP_MIN_DEG, AREA_STEP_MAX_DEG);
    const double step = grid.step_deg;
    grid.rows = static_cast<int>(std::floor(180.0 / step + COUNT_MARGIN_CELLS)) + 1;
    grid.columns = static_cast<int>(std::floor(360.0 / step + COUNT_MARGIN_CELLS));
    return grid;
}

namespace {

// The result sized and its fields set, before any cell is predicted.
AreaResult area_result(const PathQuery& query, real step_deg) {
    AreaResult result;
    result.grid = area_grid(step_deg);
    result.band_count = std::clamp(query.band_count, 0, BAND_SLOTS);
    result.long_path = query.long_path;
    // The engine's own UTC of the moment (as predict reckons it from the home local time), the
    // same for every cell.
    result.utc = utc_of_home_local_time(query.local_time_h, query.tx_lon_east_deg);
    result.cells.resize(static_cast<std::size_t>(result.grid.rows) * static_cast<std::size_t>(result.grid.columns));
    return result;
}

}  // namespace

AreaResult predict_area_shared(const PathQuery& query, const SeaLookup& sea, real step_deg, int shares,
                               const AreaShareRunner& run) {
    AreaResult result = area_result(query, step_deg);
    const AreaJob job{query, sea, result.grid, result.band_count, result.cells.data()};
    const int count = std::clamp(shares, 1, result.grid.rows);
    run(count, [&job, count](int share) { predict_rows(job, share, count); });
    return result;
}

AreaResult predict_area(const PathQuery& query, const SeaLookup& sea, real step_deg, unsigned thread_count) {
    AreaResult result = area_result(query, step_deg);

    const AreaJob job{query, sea, result.grid, result.band_count, result.cells.data()};
    const int threads =
        static_cast<int>(std::clamp<unsigned>(thread_count, 1, static_cast<unsigned>(result.grid.rows)));
    std::vector<std::thread> pool;
    pool.reserve(static_cast<std::size_t>(threads - 1));
    std::vector<int> refused;  // shares no thread could be started for
    for (int t = 1; t < threads; ++t) {
        try {
            pool.emplace_back(predict_rows, std::cref(job), t, threads);
        } catch (const std::system_error&) {
            refused.push_back(t);  // out of threads: the calling thread does this share below
        }
    }
    predict_rows(job, 0, threads);
    for (int t : refused) predict_rows(job, t, threads);
    for (std::thread& worker : pool) worker.join();
    return result;
}
