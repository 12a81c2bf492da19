// The inputs of one run of skyhop-predict: the defaults file checked whole and read over the start
// settings, the flags over those, the sea mask, the atlas, SUNSPOT.TBL and the CCIR maps.
#include "predict/run_inputs.h"

#include <cmath>
#include <cstdint>
#include <ostream>
#include <span>
#include <sstream>
#include <string_view>

#include "config/config.h"
#include "platform/data_search.h"
#include "platform/files.h"
#include "predict/option_values.h"
#include "predict/station.h"
#include "predict/sunspot_choice.h"
#include "reports/predict_adapter.h"

using namespace predict_values;

namespace {

// A SKYHOP.DEF is 23 short lines (under 2 KB); a megabyte is no settings file, and /dev/zero
// named by mistake must not be read until memory runs out.
constexpr std::size_t MAX_DEFAULTS_BYTES = 1 << 20;
constexpr std::size_t MAX_SEA_MASK_BYTES = 1 << 20;
constexpr int DEFAULTS_LINES = 23;
constexpr const char* SEA_MASK_NAME = "SEA-MAP.DAT";

// Lines end as the defaults reader ends them: CR LF, a lone LF or a lone CR.
std::vector<std::string> text_lines(const std::string& data) {
    std::vector<std::string> lines;
    std::string line;
    bool open_line = false;
    for (std::size_t i = 0; i < data.size(); ++i) {
        const char c = data[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            open_line = false;
            if (c == '\r' && i + 1 < data.size() && data[i + 1] == '\n') ++i;
        } else {
            line += c;
            open_line = true;
        }
    }
    if (open_line) lines.push_back(line);
    return lines;
}

// Whether one line holds exactly the items of `items` ('N' a finite number, 'T' a text) and
// nothing after them, read with the console's item rules as the defaults reader reads them.
bool line_holds(const std::string& line, std::string_view items, std::vector<real>& numbers) {
    platform::SeqReader reader;
    platform::seq_from_text(reader, line);
    numbers.clear();
    for (char kind : items) {
        if (kind == 'N') {
            real v = 0;
            if (!platform::seq_read_number(reader, v) || !std::isfinite(v)) return false;
            numbers.push_back(v);
        } else {
            std::string text;
            // An empty text at the end of the line (an unused band's polarization) is a text.
            if (!platform::seq_eof(reader) && !platform::seq_read_text(reader, text)) return false;
        }
    }
    return platform::seq_eof(reader);
}

// The interactive reader makes the best of a damaged file; predictions for a script must not. A
// defaults file is whole when it has its 23 lines, each with the items of the layout, and the
// method is one the engine knows. Returns 0, or the first line at fault with why.
int defaults_fault(const std::string& data, std::string& why) {
    const std::vector<std::string> lines = text_lines(data);
    std::vector<real> numbers;
    for (int n = 1; n <= DEFAULTS_LINES; ++n) {
        if (n > static_cast<int>(lines.size())) {
            why = "the file ends before it (" + std::to_string(DEFAULTS_LINES) + " lines expected)";
            return n;
        }
        const std::string& line = lines[static_cast<std::size_t>(n - 1)];
        if (n == 1) continue;  // the graphics type: any text, and not used here
        if (n == 2 && !line_holds(line, "NNNN", numbers)) {
            why = "expected latitude, longitude, sunspot number and redraw minutes";
            return n;
        }
        if (n > 2 && n < DEFAULTS_LINES && !line_holds(line, "NNTN", numbers)) {
            why = "expected frequency, antenna height, polarization and gain";
            return n;
        }
        if (n == DEFAULTS_LINES) {
            if (!line_holds(line, "NNN", numbers)) {
                why = "expected power, minimum elevation and method";
                return n;
            }
            const real method = numbers[2];
            if (method != 1 && method != 2 && method != 3 && method != -1 && method != -2 && method != -3) {
                why = "method " + stream_number(method) + " is none of 1, 2, 3, -1, -2, -3";
                return n;
            }
        }
    }
    // Blanks, empty lines or a DOS end-of-file mark may follow; anything else is no defaults file.
    for (std::size_t n = DEFAULTS_LINES; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos) continue;
        if (line[first] == 0x1A) break;
        why = "text after the " + std::to_string(DEFAULTS_LINES) + " lines of the layout";
        return static_cast<int>(n) + 1;
    }
    return 0;
}

bool starts_with_v(const std::string& pol) { return !pol.empty() && (pol[0] == 'V' || pol[0] == 'v'); }

// The defaults file holds what the operator typed on the option screens; the same limits apply.
bool check_defaults(const Settings& s, std::string& why) {
    if (!in_range(s.home_lat, -90, 90) || !in_range(s.home_lon, -180, 180))
        why = "home position out of range";
    else if (!in_range(s.sunspot_number, sunspot_number_of_flux(0), MAX_SSN))
        why = "sunspot number outside -103.78..300";
    else if (!in_range(s.tx_power_w, 0, MAX_POWER_W))
        why = "power outside 0..10000 W";
    else if (!in_range(s.min_elevation, MIN_ELEVATION_LOW, MIN_ELEVATION_HIGH))
        why = "minimum elevation outside 0..60";
    for (int b = 1; why.empty() && b <= s.band_count; ++b) {
        const BandEntry& e = s.bands[b];
        if (!in_range(e.freq_mhz, BAND_LOW_MHZ, BAND_HIGH_MHZ))
            why = "band " + std::to_string(b) + " outside 1..100 MHz";
        else if (!in_range(e.home_height_m, 0, MAX_HEIGHT_M) || !in_range(e.dx_height_m, 0, MAX_HEIGHT_M))
            why = "band " + std::to_string(b) + " antenna height outside 0..100 m";
        else if (!in_range(e.home_gain_dbi, -MAX_GAIN_DBI, MAX_GAIN_DBI) ||
                 !in_range(e.dx_gain_dbi, -MAX_GAIN_DBI, MAX_GAIN_DBI))
            why = "band " + std::to_string(b) + " gain outside -100..100 dBi";
    }
    return why.empty();
}

}  // namespace

std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
    return text;
}

// Reads the defaults file over the start settings. False, with one line on err, when it cannot be
// read or does not read whole.
bool load_defaults(const std::string& path, Settings& state, std::ostream& err) {
    std::string text, why;
    // Only a regular file of a sane size is read: a FIFO would block, /dev/zero never ends.
    if (!platform::read_regular_file(path, MAX_DEFAULTS_BYTES, text, why)) {
        err << "skyhop-predict: --defaults " << path << ": cannot be read: " << why << '\n';
        return false;
    }
    if (const int line = defaults_fault(text, why)) {
        err << "skyhop-predict: --defaults " << path << ": line " << line << ": " << why << '\n';
        return false;
    }
    const DefaultsRead read = read_defaults(path, state);
    if (!read.opened) {
        err << "skyhop-predict: --defaults " << path << ": cannot be read\n";
        return false;
    }
    // A number outside its setting's range is held to the nearer end, as the window and the
    // server hold it, and said so; the figures are for the value held.
    for (const std::string& held : read.held) err << "skyhop-predict: --defaults " << path << ": " << held << '\n';
    if (!check_defaults(state, why)) {
        err << "skyhop-predict: --defaults " << path << ": " << why << '\n';
        return false;
    }
    return true;
}

// Flags given on the command line override the defaults file.
void apply_flags(const PredictOptions& o, Settings& state) {
    if (o.home_set) {
        state.home_lat = o.home_lat;
        state.home_lon = o.home_lon;
    }
    if (o.ssn_set) state.sunspot_number = o.ssn;
    if (o.flux_set) state.sunspot_number = sunspot_number_of_flux(o.flux);
    if (o.method_set) state.method_code = o.method;
    if (o.power_set) state.tx_power_w = o.power_w;
    if (o.min_elev_set) state.min_elevation = o.min_elev;
    if (!o.bands.empty()) {
        state.band_count = static_cast<int16>(o.bands.size());
        for (int b = 1; b <= state.band_count; ++b) {
            const BandSpec& band_option = o.bands[static_cast<std::size_t>(b - 1)];
            BandEntry& e = state.bands[b];
            e = BandEntry{};
            e.freq_mhz = band_option.freq_mhz;
            e.home_height_m = band_option.home_height_m;
            e.dx_height_m = band_option.dx_height_m;
            e.home_pol = band_option.home_vertical ? "Vert" : "Hor";
            e.dx_pol = band_option.dx_vertical ? "Vert" : "Hor";
            e.home_gain_dbi = band_option.home_gain_dbi;
            e.dx_gain_dbi = band_option.dx_gain_dbi;
        }
    }
    for (int b = 1; b <= state.band_count; ++b) {
        BandEntry& e = state.bands[b];
        e.wavelength_m = 300.0f / e.freq_mhz;
        e.home_vertical = starts_with_v(e.home_pol);
        e.dx_vertical = starts_with_v(e.dx_pol);
    }
}

SeaLookup lookup_of(const SeaChoice& sea) { return sea.from_mask ? sea_lookup_of(sea.mask) : sea.answer; }

// The sea mask: the one named, else the first found by the data search. Without one the answer
// would be land at every bounce, several dB off, so it is an error unless the caller chose an
// answer with --all-sea or --all-land. False with one line on err.
bool choose_sea(const PredictOptions& o, SeaChoice& sea, std::ostream& err) {
    if (o.sea_mode == SeaMode::ALL_SEA || o.sea_mode == SeaMode::ALL_LAND) {
        const bool all_sea = o.sea_mode == SeaMode::ALL_SEA;
        sea.name = all_sea ? "all-sea" : "all-land";
        sea.answer = all_sea ? ALL_SEA : ALL_LAND;
        return true;
    }
    std::string named = "--sea-mask ";
    if (o.sea_mode == SeaMode::FILE) {
        sea.name = o.sea_file;
    } else {
        const platform::DataSearch search = platform::find_data_file(SEA_MASK_NAME);
        if (search.found.empty()) {
            err << "skyhop-predict: " << SEA_MASK_NAME << " not found in " << joined(search.searched)
                << " (give --sea-mask FILE, --all-sea or --all-land)\n";
            return false;
        }
        sea.name = search.found;
        named = "";
    }
    std::string bytes, why;
    if (!platform::read_regular_file(sea.name, MAX_SEA_MASK_BYTES, bytes, why)) {
        err << "skyhop-predict: " << named << sea.name << ": cannot be read: " << why << '\n';
        return false;
    }
    // The program's own lookup takes a damaged mask as land everywhere; a script's prediction
    // refuses the file instead.
    const std::span<const std::uint8_t> image(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    if (!parse_sea_mask(image, sea.mask, why)) {
        err << "skyhop-predict: " << named << sea.name << ": damaged: not a sea mask image\n";
        return false;
    }
    sea.from_mask = true;
    return true;
}

// The engine's query for the settings in force, the path and the date; each row sets its moment.
PathQuery path_query(const Settings& s, const PredictOptions& o) {
    PathQuery q = settings_query(s);
    q.rx_lat_deg = o.dx_lat;
    q.rx_lon_east_deg = o.dx_lon;
    q.long_path = o.long_path;
    q.month = o.month;
    q.day = o.day;
    q.extra_hops = 0;  // as the reports predict
    if (o.isotropic)
        for (int b = 0; b < q.band_count; ++b)
            q.bands[static_cast<std::size_t>(b)] = isotropic_band(q.bands[static_cast<std::size_t>(b)].freq_mhz);
    return q;
}

bool choose_ccir(const PredictOptions& o, Settings& state, RunFiles& files, std::ostream& err) {
    const bool told = o.method_set || !o.defaults_file.empty();
    const bool wants = state.method_code == 3 || state.method_code == -3;
    if (told && !wants) return true;
    // Read once a run, and once a process for a folder: a batch's lines (--ccir is the command
    // line's) all take the first load without asking the process's cache again.
    const std::shared_ptr<const CcirLoad>& load = files.ccir.get([&o] { return shared_ccir_load(o.ccir_dir); });
    if (load->maps) {
        use_ccir(*load, state);
        if (!told) state.method_code = 3;
        return true;
    }
    if (!told && load->search.found.empty()) return true;  // not found: the method stays MAXIMUF
    err << "skyhop-predict: " << load->error << '\n';
    return false;
}

// A run's settings before the defaults file and the flags.
Settings start_settings() {
    Settings state;
    state.sunspot_number = 100;
    state.method_code = 1;
    state.tx_power_w = 100;
    state.min_elevation = 3;
    state.band_count = 1;
    state.bands[1].freq_mhz = 14.2f;
    state.bands[1].home_height_m = state.bands[1].dx_height_m = 10;
    state.bands[1].home_pol = state.bands[1].dx_pol = "Hor";
    return state;
}

bool place_calls(PredictOptions& o, RunFiles& files, std::ostream& err) {
    if (o.home_call.empty() && o.dx_call.empty()) return true;
    const RunFiles::AtlasRead& read = files.atlas.get([] {
        RunFiles::AtlasRead r;
        // The tables are large (500 records of four items each, twice): on the heap, not the stack.
        r.atlas = std::make_unique<Atlas>();
        std::ostringstream fault;
        if (!load_station_atlas(*r.atlas, fault)) {
            r.atlas.reset();
            r.fault = fault.str();
        }
        return r;
    });
    if (!read.atlas) {
        err << read.fault;
        return false;
    }
    return place_station_calls(o, *read.atlas, err);
}

bool choose_sunspots(PredictOptions& o, Settings& state, RunFiles& files, std::ostream& err) {
    // Only a run that gives no number reads the table.
    if (o.ssn_set || o.flux_set) return choose_sunspot_number(o, state, platform::SunspotLoad{}, err);
    return choose_sunspot_number(o, state, files.sunspots.get([] { return platform::load_sunspot_table(); }), err);
}
