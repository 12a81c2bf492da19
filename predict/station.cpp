// Call signs as skyhop-predict's positions: the text's form, and its resolution through the atlas
// files found by the data search, read without the console (no disk prompt: a script has no one to
// answer it).
#include "predict/station.h"

#include <cctype>
#include <memory>
#include <ostream>
#include <vector>

#include "atlas/atlas.h"
#include "core/locator.h"
#include "core/text.h"
#include "platform/data_search.h"
#include "platform/files.h"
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
            lat = atlas.record(n).lat;
            lon_east = -atlas.record(n).lon;  // the atlas files hold longitude WEST positive
            return true;
        case CallMatch::Source::range:
            lat = atlas.range(n).lat;
            lon_east = -atlas.range(n).lon;
            return true;
        case CallMatch::Source::alias:
            lat = atlas.aliases[n].lat;
            lon_east = -atlas.aliases[n].lon;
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

bool could_be_locator(std::string_view text) {
    const auto is_locator = [](std::string_view t) {
        real lat, lon;
        return parse_locator(t, lat, lon);
    };
    if ((text.size() == 5 && is_locator(text.substr(0, 4))) || (text.size() == 7 && is_locator(text.substr(0, 6))))
        return true;
    if (text.size() != 4 && text.size() != 6) return false;
    std::string digits(text);
    for (std::size_t i = 2; i < 4; ++i) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(digits[i])));
        if (c == 'O') digits[i] = '0';
        if (c == 'I') digits[i] = '1';
    }
    return digits != text && is_locator(digits);
}

namespace {

// The line that says how a text that could be either was read.
void say_reading(const char* flag, const std::string& call, std::ostream& err) {
    err << "skyhop-predict: " << flag << ": \"" << call << "\" is no locator (fields A-R, squares 0-9, subsquares "
        << "A-X): read as a call sign\n";
}

}  // namespace

bool load_station_atlas(Atlas& atlas, std::ostream& err) {
    platform::SeqReader atlas_file, range_file;
    if (!open_atlas_file(ATLAS_FILE, atlas_file, err) || !open_atlas_file(RANGE_FILE, range_file, err)) return false;
    read_atlas_records(atlas_file, atlas);
    read_range_records(range_file, atlas);
    read_alias_file(platform::find_data_file("ALIAS.ATL").found, atlas, "skyhop-predict");
    return true;
}

bool place_station_calls(PredictOptions& o, const Atlas& atlas, std::ostream& err) {
    if (!o.home_call.empty() && !place_call(atlas, "--home", o.home_call, o.home_lat, o.home_lon, err)) return false;
    if (!o.dx_call.empty() && !place_call(atlas, "--dx", o.dx_call, o.dx_lat, o.dx_lon, err)) return false;
    if (o.home_could_be_locator) say_reading("--home", o.home_call, err);
    if (o.dx_could_be_locator) say_reading("--dx", o.dx_call, err);
    return true;
}

bool resolve_station_calls(PredictOptions& o, std::ostream& err) {
    if (o.home_call.empty() && o.dx_call.empty()) return true;
    // The tables are large (500 records of four items each, twice): on the heap, not the stack.
    const auto atlas = std::make_unique<Atlas>();
    return load_station_atlas(*atlas, err) && place_station_calls(o, *atlas, err);
}
