// The SKYHOP.DEF layout: a tolerant reader and the exact 23-line writer. Nothing here touches the
// screen, so skyhop-predict --defaults shares the reader with the interactive program.
#include <cmath>
#include <string>
#include <vector>

#include "config/config.h"
#include "platform/console.h"
#include "shell/helpers.h"

namespace {

constexpr int DEFAULTS_LINES = 23;

// Lines end at CR LF as the program writes them; a lone LF or CR from an edited file ends a line
// too. Only the first 23 lines matter, so a long file costs nothing past them.
std::vector<std::string> split_lines(const std::string& data) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < data.size() && lines.size() < DEFAULTS_LINES; ++i) {
        const char c = data[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < data.size() && data[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    if (!line.empty() && lines.size() < DEFAULTS_LINES) lines.push_back(line);
    return lines;
}

// Reads the items of one line at a time. Once an item is missing or does not parse, every later
// read fails too: the values read so far stay, the previous values stand for the rest.
struct LineItems {
    explicit LineItems(const std::vector<std::string>& all_lines) : lines(all_lines) {}
    const std::vector<std::string>& lines;
    std::size_t next_line = 0;
    platform::SeqReader reader;
    bool failed = false;

    bool begin_line() {
        if (failed || next_line >= lines.size()) return fail();
        platform::seq_from_text(reader, lines[next_line++]);
        return true;
    }
    bool number(real& value) {
        if (failed) return false;
        real v = 0;
        // An overflowing entry ("1e999") is no number: every value the file gives stays finite.
        if (!platform::seq_read_number(reader, v) || !std::isfinite(v)) return fail();
        value = v;
        return true;
    }
    bool text(std::string& value) {
        if (failed) return false;
        std::string t;
        // An empty item at the end of a line is an empty text, as an empty first line is.
        if (!platform::seq_eof(reader) && !platform::seq_read_text(reader, t)) return fail();
        // Control characters (a damaged or binary file) would upset the screen and the layout of
        // the file when it is written back; they are dropped. Blanks before a comma come from
        // hand editing and are no part of the text.
        std::string clean;
        for (char c : t)
            if (static_cast<unsigned char>(c) >= 32 && c != 127) clean += c;
        while (!clean.empty() && clean.back() == ' ') clean.pop_back();
        value = clean;
        return true;
    }
    bool fail() {
        failed = true;
        return false;
    }
};

// The six adapter names as the option screen stores them, upper case.
const char* const STORED_GRAPHICS_TYPES[] = {"CGA", "EGA", "EGA-MONOCHROME", "VGA", "MCGA", "HERC"};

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

void write_band_line(platform::SeqWriter& w, real freq, real height, const std::string& pol,
                     real gain) {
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

}  // namespace

long redraw_interval_seconds(real minutes) {
    return std::isfinite(minutes) ? round_half_even(static_cast<double>(minutes) * 60.0) : 0;
}

bool redraw_interval_ok(real minutes) {
    const long seconds = redraw_interval_seconds(minutes);
    return seconds >= 1 && seconds <= 86400;
}

void normalise_graphics_type(ProgramState& state) {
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

bool read_defaults_file(const std::string& path, ProgramState& state, std::string* why) {
    platform::SeqReader file;
    if (!platform::seq_open(file, path)) {
        if (why != nullptr) *why = file.error;
        return false;
    }
    const std::vector<std::string> lines = split_lines(file.data);
    LineItems in(lines);

    if (in.begin_line()) in.text(state.graphics_type);

    if (in.begin_line()) {
        in.number(state.home_lat) && in.number(state.home_lon) && in.number(state.sunspot_number);
        real minutes = state.redraw_minutes;
        // An interval the timer cannot hold keeps the previous one; the items after it still count.
        if (in.number(minutes) && redraw_interval_ok(minutes)) state.redraw_minutes = minutes;
    }

    // Each slot record is two lines; records of 1 MHz or less are skipped and later ones move up.
    // A record cut short is dropped whole. The table is replaced once one record has been read.
    std::array<BandEntry, BAND_SLOTS + 1> bands = state.bands;
    int used = 0;
    int records_read = 0;
    for (int record = 1; record <= BAND_SLOTS; ++record) {
        BandEntry e;
        real repeated_freq = 0;
        if (!(in.begin_line() && in.number(e.freq_mhz) && in.number(e.home_height_m) &&
              in.text(e.home_pol) && in.number(e.home_gain_dbi) && in.begin_line() &&
              in.number(repeated_freq) && in.number(e.dx_height_m) && in.text(e.dx_pol) &&
              in.number(e.dx_gain_dbi)))
            break;
        ++records_read;
        if (e.freq_mhz > 1) {
            BandEntry& slot = bands[++used];
            slot.freq_mhz = e.freq_mhz;
            slot.home_height_m = e.home_height_m;
            slot.home_pol = e.home_pol;
            slot.home_gain_dbi = e.home_gain_dbi;
            slot.dx_height_m = e.dx_height_m;
            slot.dx_pol = e.dx_pol;
            slot.dx_gain_dbi = e.dx_gain_dbi;
        }
    }
    if (records_read > 0) {
        state.bands = bands;
        state.band_count = static_cast<int16>(used);
        for (int i = 1; i <= used; ++i) state.bands[i].wavelength_m = 300.0f / state.bands[i].freq_mhz;
    }

    if (in.begin_line()) {
        real method = 0;
        if (in.number(state.tx_power_w) && in.number(state.min_elevation) && in.number(method)) {
            const long code = round_half_even(method);
            if (code >= -32767 && code <= 32767) state.method_code = static_cast<int16>(code);
        }
    }

    normalise_graphics_type(state);
    return true;
}

std::string defaults_text(const ProgramState& state) {
    platform::SeqWriter w;
    platform::seq_write_text(w, state.graphics_type);
    platform::seq_end_line(w);

    platform::seq_write_number(w, state.home_lat);
    platform::seq_next_zone(w);
    platform::seq_write_number(w, state.home_lon);
    platform::seq_next_zone(w);
    platform::seq_write_number(w, state.sunspot_number);
    platform::seq_next_zone(w);
    platform::seq_write_number(w, state.redraw_minutes);
    platform::seq_end_line(w);

    // All ten slots are written, the unused ones too, so the file always has its 23 lines.
    for (int i = 1; i <= BAND_SLOTS; ++i) {
        const BandEntry& b = state.bands[i];
        write_band_line(w, b.freq_mhz, b.home_height_m, b.home_pol, b.home_gain_dbi);
        write_band_line(w, b.freq_mhz, b.dx_height_m, b.dx_pol, b.dx_gain_dbi);
    }

    platform::seq_write_number(w, state.tx_power_w);
    platform::seq_write_text(w, ",");
    platform::seq_next_zone(w);
    platform::seq_write_number(w, state.min_elevation);
    platform::seq_next_zone(w);
    platform::seq_write_text(w, ",");
    platform::seq_next_zone(w);
    platform::seq_write_number(w, static_cast<real>(state.method_code));
    platform::seq_end_line(w);
    return w.data;
}
