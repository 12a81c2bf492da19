// One line of a batch run as run_predict would run it, over the files the batch reads once.
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/great_circle.h"
#include "predict/path_forms.h"
#include "predict/path_rows.h"
#include "predict/predict_cli.h"
#include "predict/run_inputs.h"

std::shared_ptr<RunFiles> load_batch_files(const PredictOptions& o, std::ostream& err) {
    auto files = std::make_shared<RunFiles>();
    files->start = start_settings();
    if (!o.defaults_file.empty() && !load_defaults(o.defaults_file, files->start, err)) return nullptr;
    // What fails every line that needs it ends the batch before the first, with the single run's
    // message and in its order: SUNSPOT.TBL when the command line gives no sunspot number, the CCIR
    // maps when its method may take them, then the sea mask.
    PredictOptions shared = o;
    Settings state = files->start;
    apply_flags(shared, state);
    if (!choose_sunspots(shared, state, *files, err) || !choose_ccir(shared, state, *files, err)) return nullptr;
    if (!choose_sea(o, files->sea, err)) return nullptr;
    return files;
}

std::string batch_csv_header(const PredictOptions& o, const RunFiles& files) {
    Settings state = files.start;
    apply_flags(o, state);
    return "id," + csv_header(state.band_count, o.mode_set);
}

// As run_predict over files loaded once, in the order it takes its steps; csv or json only. CSV:
// the rows without the header, each after csv_prefix, appended to text.
int run_predict_line(const PredictOptions& given, RunFiles& files, std::string& text, std::ostream& err,
                     std::string_view csv_prefix) {
    PredictOptions o = given;
    if (!place_calls(o, files, err)) return 2;
    Settings state = files.start;
    apply_flags(o, state);
    if (!choose_sunspots(o, state, files, err)) return 2;
    if (!choose_ccir(o, state, files, err)) return 2;
    std::vector<Row> rows = predict_rows(o, state, lookup_of(files.sea));
    if (o.mode_set) add_reliability(rows, o);
    if (o.format == OutputFormat::JSON) {
        GreatCirclePath path;
        great_circle_path(state.home_lat, state.home_lon, o.dx_lat, o.dx_lon, o.long_path, path);
        std::ostringstream out;
        print_json(out, o, state, path, files.sea.name, rows);
        text += out.str();
        return 0;
    }
    text.reserve(text.size() +
                 rows.size() * (csv_prefix.size() + 64 + 56 * static_cast<std::size_t>(state.band_count)));
    for (const Row& r : rows) {
        text += csv_prefix;
        append_csv_row(text, r, o.mode_set);
    }
    return 0;
}
