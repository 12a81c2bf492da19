// skyhop-predict --area: every cell of a grid at one moment, as CSV or JSON, and its coverage map.
#include <cerrno>
#include <cmath>
#include <exception>
#include <ostream>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>

#include "engine/area.h"
#include "engine/coverage.h"
#include "map/area_picture.h"
#include "map/map.h"
#include "platform/cpus.h"
#include "platform/files.h"
#include "predict/modes.h"
#include "predict/path_rows.h"
#include "predict/predict_forms.h"
#include "reports/predict_adapter.h"

using namespace predict_forms;

namespace {

// The band a coverage map colours by: the band of the table within 0.01 MHz of the one named
// (half the last digit the band table shows, and float's rounding of it). -1 when there is none.
int band_in_table(const Settings& s, real freq_mhz) {
    for (int b = 1; b <= s.band_count; ++b)
        if (std::fabs(s.bands[b].freq_mhz - freq_mhz) <= 0.0051f) return b - 1;
    return -1;
}

std::string band_list(const Settings& s) {
    std::string list;
    for (int b = 1; b <= s.band_count; ++b) list += (b > 1 ? ", " : "") + fixed(s.bands[b].freq_mhz, 0, 2);
    return list.empty() ? "none" : list + " MHz";
}

// WORLD.ALL for the map's strokes, found as the sea mask is. False with one line on err.
bool load_world(platform::RecordFile& world, std::ostream& err) {
    constexpr const char* WORLD_NAME = "WORLD.ALL";
    const platform::DataSearch search = platform::find_data_file(WORLD_NAME);
    if (search.found.empty()) {
        err << "skyhop-predict: " << WORLD_NAME << " not found in " << joined(search.searched) << '\n';
        return false;
    }
    if (!platform::record_open(world, search.found, WORLD_FILE_MAX_BYTES)) {
        err << "skyhop-predict: " << world.error << '\n';
        return false;
    }
    return true;
}

}  // namespace

int run_area(const PredictOptions& o, const Settings& s, const SeaChoice& sea, std::ostream& out, std::ostream& err) {
    const int map_band = o.map_band_set ? band_in_table(s, o.map_band_mhz) : -1;
    if (o.map_band_set && map_band < 0) {
        err << "skyhop-predict: --band " << o.map_band_text << ": not in the band table (" << band_list(s) << ")\n";
        return 2;
    }
    PathQuery query = path_query(s, o);
    query.local_time_h = o.time_mode == TimeMode::LOCAL ? o.time_h : home_local_time(o.time_h, s.home_lon);
    CoverageMapRequest request;
    request.home_lat = s.home_lat;
    request.home_lon = s.home_lon;
    request.moment.month_index = static_cast<int16>(o.month - 1);
    request.moment.day_of_month = o.day;
    request.moment.local_time_h = query.local_time_h;
    request.band = map_band;
    request.band_freq_mhz = map_band >= 0 ? s.bands[map_band + 1].freq_mhz : 0;
    request.rule = class_rule(o);
    request.dx_known = o.dx_set;
    request.dx_lat = o.dx_lat;
    request.dx_lon = o.dx_lon;
    request.dx_long_path = o.long_path;
    // The map's strokes need no prediction: WORLD.ALL is read and they are drawn on a thread of
    // their own while the area is predicted (on one after it, should the system refuse a thread).
    platform::RecordFile world;
    CoverageStrokes strokes;
    bool world_read = false;
    std::ostringstream world_err;
    std::exception_ptr drawing_fault;
    auto draw_strokes = [&] {
        try {
            world_read = load_world(world, world_err);
            if (world_read) strokes = coverage_map_strokes(request, world);
        } catch (...) {
            drawing_fault = std::current_exception();
        }
    };
    std::thread drawing;
    if (!o.png_file.empty()) {
        try {
            drawing = std::thread(draw_strokes);
        } catch (const std::system_error&) {
        }
    }
    const unsigned threads = o.threads ? o.threads : platform::usable_cpus();
    const AreaResult area = predict_area(query, lookup_of(sea), o.step_deg, threads);
    if (!o.png_file.empty()) {
        if (drawing.joinable())
            drawing.join();
        else
            draw_strokes();
        if (drawing_fault) std::rethrow_exception(drawing_fault);
        if (!world_read) {
            err << world_err.str();
            return 2;
        }
        CoverageCaption caption;
        caption.month = o.month;
        caption.day = static_cast<int>(o.day);
        caption.ssn = s.sunspot_number;
        caption.method = method_name(s.method_code);
        caption.power_w = s.tx_power_w;
        caption.long_path = o.long_path;
        caption_coverage_map(request, area, caption);
        if (!save_picture("--png", o.png_file, coverage_map_picture(area, request, strokes), err)) return 2;
        if (!o.format_set) return 0;
    }
    AreaReliability rel;
    rel.mode = o.mode;
    rel.noise = o.noise;
    for (int b = 0; b < area.band_count; ++b)
        rel.freq_mhz[static_cast<std::size_t>(b)] = query.bands[static_cast<std::size_t>(b)].freq_mhz;
    const AreaReliability* with_rel = o.mode_set ? &rel : nullptr;
    errno = 0;
    if (o.format == OutputFormat::JSON)
        print_area_json(out, json_inputs(o, s, sea.name, false), area, with_rel, threads);
    else
        print_area_csv(out, area, with_rel, threads);
    return finish_output(out, err);
}
