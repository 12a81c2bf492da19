// Call signs as skyhop-predict's positions: the text's form, and its resolution through the atlas
// files found by the data search, read without the console (no disk prompt: a script has no one to
// answer it).
#include "predict/station.h"

#include <cctype>
#include <memory>
#include <ostream>
#include <vector>

#include "atlas/atlas.h"
#include "core/text.h"
#include "platform/console.h"
#include "platform/data_search.h"
#include "predict/predict_cli.h"

namespace {

constexpr const char* ATLAS_FILE = "SKYHOP.ATL";
constexpr const char* RANGE_FILE = "PREFIX.ATL";

std::string folder_list(const std::vector<std::string>& folders) {
    std::string text;
    for (const std::string& folder : folders) text += (text.empty() ? "" : ", ") + folder;
    return text;
}

// One atlas file by the data search. False with one line on err naming the folders searched, or
// the file and why it could not be read.
bool open_atlas_file(const char* name, platform::SeqReader& file, std::ostream& err) {
    const platform::DataSearch search = platform::find_data_file(name);
    if (search.found.empty()) {
        err << "skyhop-predict: " << name << " not found in " << folder_list(search.searched)
            << " (needed for a call sign)\n";
        return false;
    }
    if (!platform::seq_open(file, search.found)) {
        err << "skyhop-predict: " << file.error << '\n';  // it names the file and why
        return false;
    }
    return true;
}

// Places one call; false with one line on err when the atlas has nothing for it.
bool place_call(const Atlas& atlas, const char* flag, const std::string& call, real& lat, real& lon_east,
                std::ostream& err) {
    const CallMatch match = locate_call(atlas, call);
    const auto n = static_cast<std::size_t>(match.index);
    switch (match.source) {
        case CallMatch::Source::atlas:
            lat = atlas.atlas_lat[n];
            lon_east = -atlas.atlas_lon[n];  // the atlas files hold longitude WEST positive
            return true;
        case CallMatch::Source::range:
            lat = atlas.range_lat[n];
            lon_east = -atlas.range_lon[n];
            return true;
        case CallMatch::Source::none:
            break;
    }
    err << "skyhop-predict: " << flag << ": unknown call sign or prefix \"" << call << "\" (not in " << ATLAS_FILE
        << " or " << RANGE_FILE << ")\n";
    return false;
}

}  // namespace

bool parse_station(std::string_view text, real& lat, real& lon, std::string& call, std::string& error) {
    std::string position_error;
    if (parse_position(text, lat, lon, position_error)) {
        call.clear();
        return true;
    }
    if (!call_sign_form(text)) {
        error = position_error;
        return false;
    }
    call = std::string(text);
    upper_case(call);
    return true;
}

bool load_station_atlas(Atlas& atlas, std::ostream& err) {
    platform::SeqReader atlas_file, range_file;
    if (!open_atlas_file(ATLAS_FILE, atlas_file, err) || !open_atlas_file(RANGE_FILE, range_file, err)) return false;
    read_atlas_records(atlas_file, atlas);
    read_range_records(range_file, atlas);
    return true;
}

bool place_station_calls(PredictOptions& o, const Atlas& atlas, std::ostream& err) {
    if (!o.home_call.empty() && !place_call(atlas, "--home", o.home_call, o.home_lat, o.home_lon, err)) return false;
    if (!o.dx_call.empty() && !place_call(atlas, "--dx", o.dx_call, o.dx_lat, o.dx_lon, err)) return false;
    return true;
}

bool resolve_station_calls(PredictOptions& o, std::ostream& err) {
    if (o.home_call.empty() && o.dx_call.empty()) return true;
    // The tables are large (500 records of four items each, twice): on the heap, not the stack.
    const auto atlas = std::make_unique<Atlas>();
    return load_station_atlas(*atlas, err) && place_station_calls(o, *atlas, err);
}
