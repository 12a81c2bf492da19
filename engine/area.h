// Area prediction: the path prediction from one home station at one moment to every cell of a
// latitude/longitude grid over the whole globe, for the coverage maps and the CLI that writes them.
// Each cell is one `predict` call from home to the cell's centre, so a cell holds exactly what the
// single-path prediction gives for that position; the rows are shared out among a few threads.
//
// Notation: latitudes north positive, longitudes EAST positive (the query's convention), degrees.
// The grid has step s degrees (0.5 to 10), rows R = floor(180 / s) + 1 and columns C = floor(360 / s):
//   centre of row r     latitude  -90 + r s    (r = 0 .. R - 1: row 0 is the south pole)
//   centre of column c  longitude -180 + c s   (c = 0 .. C - 1: column 0 is the date line, 180 W)
// A cell spans its centre +- s/2 in both directions: the pole rows are half cells (their centres sit
// on the poles), and the last column ends at 180 - s/2, where column 0 begins. A step that does not
// divide 180 (or 360) leaves the last row (column) short of 90 N (180 E), the uncovered strip
// narrower than one step; 1 degree gives 181 x 360 cells, 0.5 gives 361 x 720, 10 gives 19 x 36.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "core/constants.h"
#include "core/types.h"
#include "engine/predict.h"
#include "engine/sea_lookup.h"

constexpr real AREA_STEP_DEFAULT_DEG = 1.0f;
constexpr real AREA_STEP_MIN_DEG = 0.5f;
constexpr real AREA_STEP_MAX_DEG = 10.0f;

// The grid of an area prediction: its step and counts, and the centre of each row and column.
struct AreaGrid {
    real step_deg = AREA_STEP_DEFAULT_DEG;
    int rows = 181;
    int columns = 360;
    real lat_deg(int row) const;          // -90 + row * step, never above 90
    real lon_east_deg(int column) const;  // -180 + column * step, below 180
};
// The grid of a step, which is held to 0.5..10 degrees (a NaN step is the default 1 degree).
AreaGrid area_grid(real step_deg);

// One cell: the path from home to the cell's centre, as `predict` and the reports' great circle give
// it. Range and azimuth follow the path taken: the long path's range is 2 pi Re minus the short one
// and its azimuth is turned by 180 degrees.
struct AreaCell {
    real muf = 0, luf = 0, e_cutoff = 0;  // MHz
    real elevation_deg = 0;               // ray elevation of the hops
    real range_km = 0;
    real azimuth_deg = 0;  // from home, clockwise from true north, [0, 360)
    int16 hops = 0;
    std::uint16_t open_bands = 0;            // bit b: band b is open (band_open)
    std::array<real, BAND_SLOTS> prcv_db{};  // received power of bands 0 .. band_count - 1; rest 0
    bool open(int band) const { return band >= 0 && band < BAND_SLOTS && ((open_bands >> band) & 1U) != 0; }
};

// The whole map: cells row by row from the south pole, each row from the date line eastward.
struct AreaResult {
    AreaGrid grid;
    int band_count = 0;  // the query's, held to 0..10 as predict holds it
    bool long_path = false;
    real utc = 0;                 // hours [0, 24), the same for every cell
    std::vector<AreaCell> cells;  // grid.rows * grid.columns
    const AreaCell& at(int row, int column) const {
        return cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(grid.columns) +
                     static_cast<std::size_t>(column)];
    }
};

// The area prediction. `query` is the template of every cell's prediction: home (tx), the moment
// (month, day and HOME LOCAL time: a caller holding UTC passes utc + home_lon_east / 15, mod 24),
// sunspot number, method, minimum elevation, power, extra hops, the band table and long_path; its rx
// position is replaced by each cell's centre and its trace is not kept. Each cell starts from an
// empty carry (the trace's leftovers do not reach any result). `sea` answers at every bounce of
// every cell, from several threads at once: a caller's SeaRule must be safe to call so.
// thread_count: 0 counts as 1, more than the rows as one per row. The cells are the same bit for
// bit whatever the thread count; should the system refuse a thread, the calling thread does its rows.
AreaResult predict_area(const PathQuery& query, const SeaLookup& sea, real step_deg = AREA_STEP_DEFAULT_DEG,
                        unsigned thread_count = std::thread::hardware_concurrency());

// The same prediction with the caller's threads: `run(shares, share)` must call share(0) ..
// share(shares - 1), each once, on any threads and in any order, and return when all have
// returned. Share s of S predicts rows s, s + S, ...; the cells are the same bit for bit as
// predict_area's. A server runs the shares on its one bounded pool instead of starting threads
// for each request. shares: 0 counts as 1, more than the rows as one per row.
using AreaShare = std::function<void(int share)>;
using AreaShareRunner = std::function<void(int shares, const AreaShare& share)>;
AreaResult predict_area_shared(const PathQuery& query, const SeaLookup& sea, real step_deg, int shares,
                               const AreaShareRunner& run);
