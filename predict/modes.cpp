// skyhop-predict's modes: the one path's table, CSV, JSON, grid and plot, the area and the batch
// handed on, --get-ccir, --help and --version.
#include "predict/predict_cli.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "core/great_circle.h"
#include "core/text.h"
#include "map/area_picture.h"
#include "platform/ccir_files.h"
#include "platform/files.h"
#include "predict/batch.h"
#include "predict/get_ccir.h"
#include "predict/modes.h"
#include "predict/path_forms.h"
#include "predict/path_rows.h"
#include "predict/predict_forms.h"
#include "predict/run_inputs.h"

using namespace predict_forms;

namespace {

// Takes one run from its argument list to its exit status. predict_main parses the arguments,
// answers help and version first, then hands on a download or a batch, and leaves the rest to
// run_predict. That function settles positions, settings, sunspot number, CCIR maps and sea in
// this order, passes an area run on, and otherwise computes one set of rows that the plot and the
// printed formats share. Bad input ends in status 2, while printed runs end in finish_output,
// which counts on errno having been cleared before the writing began.
std::string date_text(const PredictOptions& o) {
    // The day is a real, so it goes through fixed without decimals; month 3 and day 7 give 03-07.
    return std::string(o.month < 10 ? "0" : "") + std::to_string(o.month) + '-' + (o.day < 10 ? "0" : "") +
           fixed(o.day, 0, 0);
}

std::string version_text(const PredictOptions& o) {
    // Searched with the --ccir value, so --version together with --ccir reports on that choice.
    const platform::CcirSearch search = platform::find_ccir_dir(o.ccir_dir);
    return std::string("skyhop-predict ") + SKYHOP_VERSION +
           "\nCCIR maps: " + (search.found.empty() ? "not found" : search.found) + "\n";
}

}  // namespace

// The flush comes before the test because buffered text may fail only when it is pushed out.
int finish_output(std::ostream& out, std::ostream& err) {
    out.flush();
    if (out) return 0;
    // Copied before the message is written, since writing to err can change errno; 0 means no
    // reason is known and none is named.
    const int cause = errno;
    err << "skyhop-predict: the output could not be written" << (cause ? std::string(": ") + std::strerror(cause) : "")
        << '\n';
    return 1;
}

bool save_picture(const std::string& flag, const std::string& name, const platform::PaletteImage& image,
                  std::ostream& err) {
    std::string why;
    if (platform::write_png_image(name, image, why)) return true;
    err << "skyhop-predict: " << flag << ": " << why << '\n';
    return false;
}

int run_predict(const PredictOptions& given, std::ostream& out, std::ostream& err) {
    // A copy, so what the steps below write into the options stays within this run.
    PredictOptions o = given;
    RunFiles files;
    if (!place_calls(o, files, err)) return 2;
    // Built-in settings, then the defaults file, then the flags: the flags come last so that they
    // can override the file.
    Settings state = start_settings();
    if (!o.defaults_file.empty() && !load_defaults(o.defaults_file, state, err)) return 2;
    apply_flags(o, state);
    if (!choose_sunspots(o, state, files, err)) return 2;
    if (!choose_ccir(o, state, files, err)) return 2;
    // A reference rather than a copy, so it shows what choose_sea leaves in files.sea on the next
    // line.
    const SeaChoice& sea = files.sea;
    if (!choose_sea(o, files.sea, err)) return 2;
    // Leaves before the path is computed, because an area run may have no DX position.
    if (o.area) return run_area(o, state, sea, out, err);
    std::vector<Row> rows = predict_rows(o, state, lookup_of(sea));
    if (o.mode_set) add_reliability(rows, o);

    GreatCirclePath path;
    // Home is read from the settings, not the options: --home may be missing when a defaults file
    // is given.
    great_circle_path(state.home_lat, state.home_lon, o.dx_lat, o.dx_lon, o.long_path, path);
    if (!o.plot_file.empty()) {
        DayPlotRequest day = day_of(rows, class_rule(o));
        day.title = date_text(o) + "  SSN " + fixed(state.sunspot_number, 0, 0) + "  " +
                    method_name(state.method_code) + "  " + fixed(state.tx_power_w, 0, 0) + " W";
        day.subtitle = "home " + position_text(state.home_lat, state.home_lon) + "  DX " +
                       position_text(o.dx_lat, o.dx_lon) + (o.long_path ? "  long path " : "  short path ") +
                       fixed(path.range_km, 0, 0) + " km, azimuth " + fixed(path.azimuth_deg, 0, 1) +
                       " deg; MUF, LUF and E cutoff over UTC";
        // The picture comes before any printing, so a failure here leaves the output empty.
        if (!save_picture("--plot", o.plot_file, day_plot_picture(day), err)) return 2;
        // Nothing has been printed, so there is no stream to check; with --format the same rows
        // are printed below.
        if (!o.format_set) return 0;
    }
    errno = 0;  // what a failed write leaves here is the reason finish_output names
    switch (o.format) {
        case OutputFormat::CSV:
            print_csv(out, rows, state.band_count, o.mode_set);
            break;
        case OutputFormat::JSON:
            print_json(out, o, state, path, sea.name, rows);
            break;
        case OutputFormat::TABLE:
            print_table(out, o, state, path, rows);
            break;
        case OutputFormat::GRID:
            print_summary(out, o, state, path);
            print_band_hour_grid(out, day_of(rows, class_rule(o)));
            break;
    }
    return finish_output(out, err);
}

// The batch's files: the defaults file and the sea mask are the command line's, the same for every
// line; the atlas is read by the first line with a call sign, and its fault, if any, is every

int predict_main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    try {
        PredictOptions options;
        std::string error;
        if (!parse_predict_args(args, options, error)) {
            err << "skyhop-predict: " << error << '\n';
            return 2;
        }
        if (options.help || options.version) {
            errno = 0;
            out << (options.help ? predict_usage() : version_text(options));
            return finish_output(out, err);
        }
        // CSV has no place for it beside the columns: the clock's reading is said on stderr.
        if (!options.now.empty() && options.format == OutputFormat::CSV)
            err << "skyhop-predict: " << (options.time_from_clock ? "the moment is now, " : "the date is today, ")
                << (options.time_from_clock ? options.now : options.now.substr(0, 10)) << " (UTC)\n";
        // An empty origin means no mirror was named. The status passes straight through, including
        // 3 for a failed download.
        if (options.get_ccir) return get_ccir(options.ccir_origin.empty() ? CCIR_ORIGIN : options.ccir_origin, err);
        if (!options.batch_file.empty()) return run_batch(args, options, out, err);
        return run_predict(options, out, err);
    } catch (const std::bad_alloc&) {
        // bad_alloc derives from std::exception, so its handler has to stand before the general
        // one.
        err << "skyhop-predict: out of memory\n";
        return 1;
    } catch (const std::exception& e) {
        err << "skyhop-predict: " << e.what() << '\n';
        return 1;
    }
}
