// What skyhop-predict's output forms share: the number and text forms of its outputs, the JSON
// inputs object, and the area and 24-hour forms (predict_area.cpp) that its modes call.
#pragma once

#include <array>
#include <cstddef>
#include <iosfwd>
#include <string>

#include "core/fixed_text.h"
#include "core/state.h"
#include "core/text.h"
#include "engine/area.h"
#include "engine/reliability.h"
#include "map/area_picture.h"
#include "predict/predict_cli.h"

namespace predict_forms {

std::string fixed4(real value);                          // 4 decimals, never "-0.0000"
std::string fixed(real value, int width, int decimals);  // right-aligned, never a -0
// The same texts appended to a line being built, so a line is written to the stream once; the
// digits written at a place (put_fixed, put_whole) are the core's.
void append_fixed4(std::string& text, real value);
using ::append_fixed;
using ::FIXED_TEXT_MAX;
using ::put_fixed;
using ::put_whole;
std::string method_name(int16 method);  // "MAXIMUF 3.0, all hops"
// The JSON "inputs" object; with_dx false leaves out the DX position (an area has none).
std::string json_inputs(const PredictOptions& o, const Settings& s, const std::string& sea, bool with_dx);

// What the area's cells need for the bands' reliability (--mode): the bands' frequencies, the mode
// and the site's noise.
struct AreaReliability {
    std::array<real, BAND_SLOTS> freq_mhz{};
    Mode mode = Mode::ssb;
    NoiseSite noise = NoiseSite::residential;
};

// The area prediction: one line (CSV) or object (JSON) a cell, lat,lon the cell centres (east
// positive), then each band's prcv and open; with `rel` each band's reliability too, rel1..relN at
// the end of a CSV line and "rel" in each band's JSON object. The rows' text is made on `threads`
// threads and written in order: the same bytes whatever the count.
void print_area_csv(std::ostream& out, const AreaResult& area, const AreaReliability* rel = nullptr,
                    unsigned threads = 1);
void print_area_json(std::ostream& out, const std::string& inputs_json, const AreaResult& area,
                     const AreaReliability* rel = nullptr, unsigned threads = 1);

// The band x hour grid of one path: bands as rows, UTC 00..23 as columns, one class character a
// cell, MUF and LUF rows, and the legend.
void print_band_hour_grid(std::ostream& out, const DayPlotRequest& day);

}  // namespace predict_forms
