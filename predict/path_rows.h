// The rows of one path's prediction: the engine's results at each moment asked for (one, or GMT 0
// to 24 for the day), each band's with its listing rule and, for --mode, its reliability.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "core/state.h"
#include "engine/predict.h"
#include "engine/sea_lookup.h"
#include "map/area_picture.h"
#include "predict/predict_cli.h"

// One band's results at one moment. `open` is the signal table's listing rule: a script reading
// a Prcv for a band above 1.2 x MUF (the engine still computes one) can tell it is no signal.
struct BandRow {
    real freq_mhz = 0;
    BandResult values;
    bool open = false;
    real rel = 0;  // the band reliability for --mode, 0..1; printed only with --mode
};

// A row's bands, held in the row (at most BAND_SLOTS): a batch line's 25 rows took 25 allocations
// more as vectors.
class RowBands {
  public:
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    void push_back(const BandRow& band) { items_.at(count_++) = band; }
    BandRow& operator[](std::size_t b) { return items_[b]; }
    const BandRow& operator[](std::size_t b) const { return items_[b]; }
    BandRow* begin() { return items_.data(); }
    BandRow* end() { return items_.data() + count_; }
    const BandRow* begin() const { return items_.data(); }
    const BandRow* end() const { return items_.data() + count_; }

  private:
    std::array<BandRow, BAND_SLOTS> items_{};
    std::size_t count_ = 0;
};

struct Row {
    real gmt = 0, local_time = 0, utc = 0;
    int16 hops = 0;
    real muf = 0, luf = 0, e_cutoff = 0, elevation = 0;
    RowBands bands;
};

// The rows of the options' moment: one at --local or --utc, else the 24-hour table.
std::vector<Row> predict_rows(const PredictOptions& o, const Settings& s, const SeaLookup& sea);
// Each band's reliability for --mode at its row's MUF and LUF.
void add_reliability(std::vector<Row>& rows, const PredictOptions& o);
// What the grid, the plot and the map class a band by: its reliability for --mode when one is
// given, else its received power.
ClassRule class_rule(const PredictOptions& o);
// The 24 hours as the plot and the grid see them: UTC 0..24 from the hour rows, each band's class
// by the rule of the options.
DayPlotRequest day_of(const std::vector<Row>& rows, const ClassRule& rule);
