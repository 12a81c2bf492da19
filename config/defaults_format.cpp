// The SKYHOP.DEF layout: a tolerant reader and the exact 23-line writer. Nothing here touches the
// screen, so skyhop-predict --defaults shares the reader with the interactive program.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "config/config.h"
#include "core/constants.h"
#include "core/numeric.h"
#include "core/setting_rules.h"
#include "core/text.h"
#include "platform/files.h"

namespace {

constexpr int DEFAULTS_LINES = 23;
constexpr char DOS_EOF = 0x1A;

// The built-in start values. An item of SKYHOP.DEF that does not read gets its start value, so a
// damaged item costs that item alone and never becomes a 0 that the next save writes over a good
// value. They are the example settings shipped with the program; the method is the answer the
// option screen offers first (1*, all hops).
const char* const START_GRAPHICS_TYPE = "VGA";
constexpr real START_HOME_LAT = static_cast<real>(setting_rule::HOME_LAT.start);
constexpr real START_HOME_LON = static_cast<real>(setting_rule::HOME_LON.start);  // east positive: 75 W
constexpr real START_SUNSPOT_NUMBER = static_cast<real>(setting_rule::SUNSPOT_NUMBER.start);
constexpr real START_REDRAW_MINUTES = 20;
constexpr real START_TX_POWER_W = static_cast<real>(setting_rule::TX_POWER_W.start);
constexpr real START_MIN_ELEVATION = static_cast<real>(setting_rule::MIN_ELEVATION_DEG.start);
constexpr int16 START_METHOD_CODE = 1;
constexpr real START_BAND_MHZ[] = {3.6f, 7.1f, 10.12f, 14.2f, 18.1f, 21.2f, 24.9f, 28.5f};
constexpr real START_HEIGHT_M = static_cast<real>(setting_rule::ANTENNA_HEIGHT_M.start);
const char* const START_POL = "Hor";
constexpr real START_GAIN_DBI = static_cast<real>(setting_rule::ANTENNA_GAIN_DBI.start);

void set_start_antennas(BandEntry& b) {
    b.home_height_m = b.dx_height_m = START_HEIGHT_M;
    b.home_pol = b.dx_pol = START_POL;
    b.home_gain_dbi = b.dx_gain_dbi = START_GAIN_DBI;
}

void set_start_bands(Settings& state) {
    constexpr int count = static_cast<int>(std::size(START_BAND_MHZ));
    for (int i = 1; i <= BAND_SLOTS; ++i) {
        BandEntry& b = state.bands[i];
        b = BandEntry{};
        if (i > count) continue;
        b.freq_mhz = START_BAND_MHZ[i - 1];
        set_start_antennas(b);
        b.wavelength_m = 300.0f / b.freq_mhz;
    }
    state.band_count = static_cast<int16>(count);
}

struct FileLines {
    std::vector<std::string> lines;  // at most 23
    bool more = false;               // something other than blanks and line ends after line 23
};

// Lines end at CR LF as the program writes them; a lone LF or CR from an edited file ends a line
// too, and a DOS editor's end-of-file mark ends the file. Only the first 23 lines are kept; past
// them the file is only looked at for anything that the save would lose.
FileLines split_lines(const std::string& data) {
    FileLines out;
    const std::size_t end = std::min(data.find(DOS_EOF), data.size());
    std::string line;
    std::size_t i = 0;
    for (; i < end && out.lines.size() < DEFAULTS_LINES; ++i) {
        const char c = data[i];
        if (c == '\r' || c == '\n') {
            out.lines.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < end && data[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    if (!line.empty() && out.lines.size() < DEFAULTS_LINES) out.lines.push_back(line);
    for (; i < end && !out.more; ++i) {
        const char c = data[i];
        out.more = c != ' ' && c != '\t' && c != '\r' && c != '\n';
    }
    return out;
}

enum class Kind { Number, Text };

struct Item {
    bool ok = false;  // read, and its place on the line is certain
    real number = 0;
    std::string text;
};

bool is_control(char c) { return (static_cast<unsigned char>(c) < 32 && c != '\t') || c == 127; }

// One line's reading: where the reader stands, and what the faults so far say about the line.
struct ItemScan {
    platform::SeqReader r;
    std::size_t first_fault;
    bool whole = true;
    bool count_right = true;

    void fault(std::size_t k) {
        whole = false;
        if (k < first_fault) first_fault = k;
    }
    void skip_blanks() {
        while (r.pos < r.data.size() && (r.data[r.pos] == ' ' || r.data[r.pos] == '\t')) ++r.pos;
    }
};

// False when the line ended before item k.
bool read_number_item(ItemScan& s, std::size_t k, Item& item) {
    // No number item of the layout is empty: an empty one is a stray comma.
    s.skip_blanks();
    while (s.r.pos < s.r.data.size() && s.r.data[s.r.pos] == ',') {
        s.fault(k);
        ++s.r.pos;
        s.skip_blanks();
    }
    if (platform::seq_eof(s.r)) return false;
    real v = 0;
    // An overflowing number ("1e39") is no number: every value the file gives is finite.
    item.ok = platform::seq_read_number(s.r, v) && std::isfinite(v);
    if (item.ok)
        item.number = v;
    else
        s.fault(k);
    return true;
}

// Control characters (a damaged or binary file) would upset the screen and the layout of the file
// when it is written back, and a quote cannot be written back at all: they are dropped and the
// line counts as damaged. Blanks before a comma come from hand editing and are no part of the text.
std::string clean_text(const std::string& t, bool& whole) {
    std::string clean;
    for (char c : t) {
        if (c == '"' || is_control(c)) {
            whole = false;
            if (c == '"') continue;
        }
        if (!is_control(c)) clean += c == '\t' ? ' ' : c;
    }
    while (!clean.empty() && clean.back() == ' ') clean.pop_back();
    return clean;
}

// False when the line ended before item k.
bool read_text_item(ItemScan& s, std::size_t k, Item& item) {
    if (platform::seq_eof(s.r)) return false;
    s.skip_blanks();
    // An opening quote with no closing one is a stray quote, not the start of a quoted text.
    if (s.r.data[s.r.pos] == '"' && s.r.data.find('"', s.r.pos + 1) == std::string::npos) {
        s.fault(k);
        ++s.r.pos;
    }
    std::string t;
    platform::seq_read_text(s.r, t);
    item.text = clean_text(t, s.whole);
    item.ok = true;
    return true;
}

// Reads the items of one line by the sequential rules (a number ends at a blank, a comma or the
// line end, a text at a comma or the line end). False when the line is not as the program writes
// it: an item missing, not reading, or more items after the last one. Then only the items before
// the first fault are certain, unless the count still comes out right (a damaged number in its
// place, a stray comma, a stray quote), when every item that read keeps its place.
bool read_items(const std::string& line, const std::vector<Kind>& kinds, std::vector<Item>& items) {
    ItemScan s{{}, kinds.size()};
    platform::seq_from_text(s.r, line);
    items.assign(kinds.size(), Item{});
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        const bool present =
            kinds[k] == Kind::Number ? read_number_item(s, k, items[k]) : read_text_item(s, k, items[k]);
        if (!present) {
            s.count_right = false;
            break;
        }
    }
    if (!platform::seq_eof(s.r)) s.count_right = false;  // more items than the line has
    if (!s.count_right) {
        s.whole = false;
        for (std::size_t k = s.first_fault; k < items.size(); ++k) items[k].ok = false;
    }
    return s.whole;
}

// Line by line over the 23 lines; remembers the first line that was not whole.
struct LineReader {
    const FileLines& file;
    int first_bad_line = 0;
    std::vector<std::string> held;

    std::vector<Item> line(int number, const std::vector<Kind>& kinds) {
        std::vector<Item> items(kinds.size());
        const auto index = static_cast<std::size_t>(number - 1);
        const bool whole = index < file.lines.size() && read_items(file.lines[index], kinds, items);
        if (!whole) bad(number);
        return items;
    }
    void bad(int number) {
        if (first_bad_line == 0 || number < first_bad_line) first_bad_line = number;
    }
    // An item that read but whose value the program cannot use counts as not read.
    real number(int line_number, const Item& item, real start, bool usable = true) {
        if (item.ok && usable) return item.number;
        bad(line_number);
        return start;
    }
    // A number under its setting's rule: one that does not read gets the start value, one outside
    // the range is held to the nearer end and said so (a hand-edited sunspot number of 1E+38 once
    // showed as "%9999..." in the window, and a longitude of 1E+38 moved every UTC hour the server
    // answered). Either way the line counts as damaged, so the file is kept as it was.
    real ranged(int line_number, const Item& item, const SettingRule& rule) {
        if (!item.ok) {
            bad(line_number);
            return static_cast<real>(rule.start);
        }
        if (rule.contains(item.number)) return item.number;
        held.push_back(rule.held_text(item.number));
        bad(line_number);
        return static_cast<real>(rule.held(item.number));
    }
};

// The six adapter names as the option screen stores them, upper case; held in place (no pointers
// to relocate), so the table lies in read-only data.
constexpr char STORED_GRAPHICS_TYPES[6][15] = {"CGA", "EGA", "EGA-MONOCHROME", "VGA", "MCGA", "HERC"};

// A polarization text as the file can hold it and give back: a quote, a line end or the DOS
// end-of-file mark in it (only a hand-edited file brings them) would read back as other items
// and shift the rest of the band table, so they are left out, and a text with a comma is quoted.
std::string file_text(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != '"' && c != '\r' && c != '\n' && c != 0x1A) out += c;
    if (out.find(',') != std::string::npos) out = '"' + out + '"';
    return out;
}

// A value the file could not give back: an infinite or undefined number is never written (the
// reader would refuse it); the item's start value stands in, so the file always reads whole.
real finite_or(real value, real start) { return std::isfinite(value) ? value : start; }

void write_band_line(platform::SeqWriter& w, real freq, real height, const std::string& pol, real gain) {
    platform::seq_write_number(w, freq);
    platform::seq_write_text(w, ",");
    platform::seq_next_zone(w);
    platform::seq_write_number(w, height);
    platform::seq_write_text(w, ",");
    platform::seq_next_zone(w);
    platform::seq_write_text(w, file_text(pol));
    platform::seq_write_text(w, ",");
    platform::seq_next_zone(w);
    platform::seq_write_number(w, gain);
    platform::seq_end_line(w);
}

// Empty slots sort behind every real frequency while the table is compacted.
constexpr real SORTS_LAST_MHZ = 1000000.0f;

// Only the settings move; the wavelength and the vertical flags are derived again on save and on
// acceptance of the option screen, and the engine's results are rewritten by every prediction.
void exchange_slots(BandEntry& a, BandEntry& b) {
    std::swap(a.freq_mhz, b.freq_mhz);
    std::swap(a.home_height_m, b.home_height_m);
    std::swap(a.dx_height_m, b.dx_height_m);
    std::swap(a.home_pol, b.home_pol);
    std::swap(a.dx_pol, b.dx_pol);
    std::swap(a.home_gain_dbi, b.home_gain_dbi);
    std::swap(a.dx_gain_dbi, b.dx_gain_dbi);
}

}  // namespace

void compact_band_table(Settings& state) {
    auto& bands = state.bands;
    for (int i = 1; i <= BAND_SLOTS; ++i)
        if (bands[i].freq_mhz < 1) bands[i].freq_mhz = SORTS_LAST_MHZ;
    // The exchange sort of the original, kept so that equal frequencies end in the same order.
    for (int i = 1; i <= BAND_SLOTS; ++i)
        for (int j = i; j <= BAND_SLOTS; ++j)
            if (bands[j].freq_mhz < bands[i].freq_mhz) exchange_slots(bands[i], bands[j]);
    state.band_count = 0;
    // The slots kept are those the defaults reader keeps too (1 MHz among them), so a band seen
    // in the table is never lost at the next start. An emptied slot keeps its antenna values.
    for (int i = 1; i <= BAND_SLOTS; ++i) {
        if (!band_frequency_kept(bands[i].freq_mhz)) {
            bands[i].freq_mhz = 0;
        } else {
            ++state.band_count;
        }
    }
}

long redraw_interval_seconds(real minutes) {
    return std::isfinite(minutes) ? round_half_even(static_cast<double>(minutes) * 60.0) : 0;
}

bool redraw_interval_ok(real minutes) {
    const long seconds = redraw_interval_seconds(minutes);
    return seconds >= 1 && seconds <= 86400;
}

void normalise_graphics_type(Settings& state) {
    std::string name = state.graphics_type;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    upper_case(name);
    for (const char* known : STORED_GRAPHICS_TYPES) {
        if (name == known) {
            state.graphics_type = name;
            return;
        }
    }
    // A name that fits no adapter (an edited or damaged file) would leave the program without a
    // graphics mode; VGA is the one every machine of today can show.
    state.graphics_type = "VGA";
}

bool latitude_ok(real lat_deg) { return setting_rule::HOME_LAT.contains(lat_deg); }

bool band_frequency_kept(real freq_mhz) { return setting_rule::BAND_MHZ.contains(freq_mhz); }

void set_start_settings(Settings& state) {
    state.graphics_type = START_GRAPHICS_TYPE;
    state.home_lat = START_HOME_LAT;
    state.home_lon = START_HOME_LON;
    state.sunspot_number = START_SUNSPOT_NUMBER;
    state.redraw_minutes = START_REDRAW_MINUTES;
    set_start_bands(state);
    state.tx_power_w = START_TX_POWER_W;
    state.min_elevation = START_MIN_ELEVATION;
    state.method_code = START_METHOD_CODE;
}

DefaultsRead read_defaults(const std::string& path, Settings& state) {
    DefaultsRead result;
    platform::SeqReader file;
    if (!platform::seq_open(file, path)) {
        result.error = file.error;
        return result;
    }
    result.opened = true;
    const FileLines lines = split_lines(file.data);
    LineReader in{lines, 0, {}};
    using K = Kind;

    {
        const auto items = in.line(1, {K::Text});
        state.graphics_type = items[0].text;
        normalise_graphics_type(state);
        // A name that fits no adapter shows as VGA, and the line counts as damaged.
        std::string name = items[0].text;
        upper_case(name);
        if (name != state.graphics_type) in.bad(1);
    }

    {
        const auto items = in.line(2, {K::Number, K::Number, K::Number, K::Number});
        state.home_lat = in.ranged(2, items[0], setting_rule::HOME_LAT);
        state.home_lon = in.ranged(2, items[1], setting_rule::HOME_LON);
        state.sunspot_number = in.ranged(2, items[2], setting_rule::SUNSPOT_NUMBER);
        // An interval the timer cannot hold is no interval.
        state.redraw_minutes = in.number(2, items[3], START_REDRAW_MINUTES, redraw_interval_ok(items[3].number));
    }

    // Each slot record is two lines. A record whose frequency does not read is left out, as is one
    // whose frequency the band table would not keep; later ones move up. The antenna items of a
    // kept record that do not read get the start antennas. When no record reads at all the table
    // is the start table.
    std::array<BandEntry, BAND_SLOTS + 1> bands = state.bands;
    int used = 0;
    int records_read = 0;
    const std::vector<Kind> band_line = {K::Number, K::Number, K::Text, K::Number};
    for (int record = 1; record <= BAND_SLOTS; ++record) {
        const int home_line = 3 + 2 * (record - 1);
        const auto home = in.line(home_line, band_line);
        const auto dx = in.line(home_line + 1, band_line);  // its repeated frequency is not used
        if (!home[0].ok) continue;
        ++records_read;
        if (!band_frequency_kept(home[0].number)) continue;
        BandEntry& slot = bands[++used];
        slot.freq_mhz = home[0].number;
        slot.home_height_m = in.ranged(home_line, home[1], setting_rule::ANTENNA_HEIGHT_M);
        slot.home_pol = home[2].ok ? home[2].text : START_POL;
        slot.home_gain_dbi = in.ranged(home_line, home[3], setting_rule::ANTENNA_GAIN_DBI);
        slot.dx_height_m = in.ranged(home_line + 1, dx[1], setting_rule::ANTENNA_HEIGHT_M);
        slot.dx_pol = dx[2].ok ? dx[2].text : START_POL;
        slot.dx_gain_dbi = in.ranged(home_line + 1, dx[3], setting_rule::ANTENNA_GAIN_DBI);
    }
    if (records_read > 0) {
        state.bands = bands;
        state.band_count = static_cast<int16>(used);
        for (int i = 1; i <= used; ++i) state.bands[i].wavelength_m = 300.0f / state.bands[i].freq_mhz;
    } else {
        set_start_bands(state);
    }

    {
        const auto items = in.line(23, {K::Number, K::Number, K::Number});
        state.tx_power_w = in.ranged(23, items[0], setting_rule::TX_POWER_W);
        state.min_elevation = in.ranged(23, items[1], setting_rule::MIN_ELEVATION_DEG);
        const long code = round_half_even(items[2].number);
        if (items[2].ok && code >= -32767 && code <= 32767) {
            state.method_code = static_cast<int16>(code);
        } else {
            state.method_code = START_METHOD_CODE;
            in.bad(23);
        }
    }

    if (lines.more) in.bad(DEFAULTS_LINES + 1);
    result.first_bad_line = in.first_bad_line;
    result.held = std::move(in.held);
    result.bytes = std::move(file.data);
    return result;
}

bool read_defaults_file(const std::string& path, Settings& state, std::string* why) {
    const DefaultsRead read = read_defaults(path, state);
    if (!read.opened && why != nullptr) *why = read.error;
    return read.opened;
}

std::string defaults_text(const Settings& state) {
    platform::SeqWriter w;
    platform::seq_write_text(w, state.graphics_type);
    platform::seq_end_line(w);

    platform::seq_write_number(w, finite_or(state.home_lat, START_HOME_LAT));
    platform::seq_next_zone(w);
    platform::seq_write_number(w, finite_or(state.home_lon, START_HOME_LON));
    platform::seq_next_zone(w);
    platform::seq_write_number(w, finite_or(state.sunspot_number, START_SUNSPOT_NUMBER));
    platform::seq_next_zone(w);
    platform::seq_write_number(w, finite_or(state.redraw_minutes, START_REDRAW_MINUTES));
    platform::seq_end_line(w);

    // All ten slots are written, the unused ones too, so the file always has its 23 lines.
    for (int i = 1; i <= BAND_SLOTS; ++i) {
        const BandEntry& b = state.bands[i];
        const real freq = finite_or(b.freq_mhz, 0);
        write_band_line(w, freq, finite_or(b.home_height_m, START_HEIGHT_M), b.home_pol,
                        finite_or(b.home_gain_dbi, START_GAIN_DBI));
        write_band_line(w, freq, finite_or(b.dx_height_m, START_HEIGHT_M), b.dx_pol,
                        finite_or(b.dx_gain_dbi, START_GAIN_DBI));
    }

    platform::seq_write_number(w, finite_or(state.tx_power_w, START_TX_POWER_W));
    platform::seq_write_text(w, ",");
    platform::seq_next_zone(w);
    platform::seq_write_number(w, finite_or(state.min_elevation, START_MIN_ELEVATION));
    platform::seq_next_zone(w);
    platform::seq_write_text(w, ",");
    platform::seq_next_zone(w);
    platform::seq_write_number(w, static_cast<real>(state.method_code));
    platform::seq_end_line(w);
    return w.data;
}
