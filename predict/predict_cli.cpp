// skyhop-predict: argument parsing, the run over one moment or the 24 hours of a day, and the three
// output forms. Every formula is the engine's; this file only gathers inputs and prints.
#include "predict/predict_cli.h"

#include "predict/batch.h"
#include "predict/get_ccir.h"
#include "predict/predict_forms.h"

#include "reports/ccir_load.h"
#include "reports/predict_adapter.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <ostream>
#include <span>
#include <sstream>
#include <utility>
#include <system_error>
#include <thread>

#include "config/config.h"
#include "core/calendar.h"
#include "core/constants.h"
#include "core/locator.h"
#include "core/numeric.h"
#include "core/text.h"
#include "engine/area.h"
#include "engine/coverage.h"
#include "engine/predict.h"
#include "engine/sea_lookup.h"
#include "geometry/great_circle.h"
#include "map/map.h"
#include "platform/console.h"
#include "platform/cpus.h"
#include "platform/data_search.h"
#include "platform/download.h"
#include "platform/options.h"
#include "platform/png_image.h"
#include "platform/utc_clock.h"
#include "predict/station.h"
#include "predict/sunspot_choice.h"
#include "reports/reports.h"

namespace {

// Input ranges the engine is proven finite over (see the engine's guard tests): the settings'
// rules, which the window, the server and the library take too.
constexpr real MAX_SSN = static_cast<real>(setting_rule::SUNSPOT_NUMBER.high);
constexpr real MAX_FLUX = 350;  // converts to a sunspot number of about 305
constexpr real MAX_POWER_W = static_cast<real>(setting_rule::TX_POWER_W.high);
constexpr real MIN_ELEVATION_LOW = static_cast<real>(setting_rule::MIN_ELEVATION_DEG.low),
               MIN_ELEVATION_HIGH = static_cast<real>(setting_rule::MIN_ELEVATION_DEG.high);
constexpr real MAX_HEIGHT_M = static_cast<real>(setting_rule::ANTENNA_HEIGHT_M.high);
constexpr real MAX_GAIN_DBI = static_cast<real>(setting_rule::ANTENNA_GAIN_DBI.high);
constexpr real BAND_LOW_MHZ = static_cast<real>(setting_rule::BAND_MHZ.low),
               BAND_HIGH_MHZ = static_cast<real>(setting_rule::BAND_MHZ.high);

// A SKYHOP.DEF is 23 short lines (under 2 KB); a megabyte is no settings file, and /dev/zero
// named by mistake must not be read until memory runs out.
constexpr std::size_t MAX_DEFAULTS_BYTES = 1 << 20;
constexpr std::size_t MAX_SEA_MASK_BYTES = 1 << 20;
constexpr int DEFAULTS_LINES = 23;
constexpr const char* SEA_MASK_NAME = "SEA-MAP.DAT";

std::string lower(std::string_view text) {
    std::string t(text);
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t;
}

// A whole decimal number and nothing else: no blanks, no hexadecimal, no "nan" or "inf".
bool parse_number(std::string_view text, real& value) {
    if (!plain_decimal_form(text)) return false;
    const std::string t(text);
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    if (end != t.c_str() + t.size() || !std::isfinite(v)) return false;
    if (std::fabs(v) > 1e30) return false;
    value = static_cast<real>(v);
    return true;
}

bool parse_whole(std::string_view text, int& value) {
    if (text.empty() || text.size() > 4) return false;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    value = v;
    return true;
}

std::vector<std::string_view> split(std::string_view text, char at) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(at, start);
        parts.push_back(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) return parts;
        start = comma + 1;
    }
}

std::string number_text(real value) {
    std::ostringstream t;
    t << value;
    return t.str();
}

bool in_range(real value, real low, real high) { return value >= low && value <= high; }

// One coordinate with an optional hemisphere letter: "40", "-75.5", "40N", "75w".
bool parse_coordinate(std::string_view text, bool is_lat, real& value) {
    if (text.empty()) return false;
    const char last = static_cast<char>(std::toupper(static_cast<unsigned char>(text.back())));
    const char positive = is_lat ? 'N' : 'E', negative = is_lat ? 'S' : 'W';
    if (last == positive || last == negative) {
        real v;
        if (!parse_number(text.substr(0, text.size() - 1), v) || v < 0 || text.front() == '+') return false;
        value = last == negative ? -v : v;
        return true;
    }
    if (std::isalpha(static_cast<unsigned char>(text.back()))) return false;
    return parse_number(text, value);
}

bool parse_clock(std::string_view text, real& hours) {
    const auto parts = split(text, ':');
    int h, m;
    if (parts.size() != 2 || parts[1].size() != 2 || !parse_whole(parts[0], h) || !parse_whole(parts[1], m))
        return false;
    if (h > 24 || m > 59 || (h == 24 && m != 0)) return false;
    hours = static_cast<real>(h) + static_cast<real>(m) / 60.0f;
    return true;
}

bool parse_polarization(std::string_view text, bool& vertical) {
    const std::string t = lower(text);
    if (t == "h")
        vertical = false;
    else if (t == "v")
        vertical = true;
    else
        return false;
    return true;
}

bool parse_band(std::string_view text, BandSpec& band, std::string& why) {
    const auto f = split(text, ',');
    if (f.size() != 7) {
        why = "expected FREQ,HOME_HT_M,HOME_POL,HOME_GAIN,DX_HT_M,DX_POL,DX_GAIN";
        return false;
    }
    if (!parse_number(f[0], band.freq_mhz) || !in_range(band.freq_mhz, BAND_LOW_MHZ, BAND_HIGH_MHZ)) {
        why = "frequency must be 1 to 100 MHz";
        return false;
    }
    if (!parse_number(f[1], band.home_height_m) || !in_range(band.home_height_m, 0, MAX_HEIGHT_M) ||
        !parse_number(f[4], band.dx_height_m) || !in_range(band.dx_height_m, 0, MAX_HEIGHT_M)) {
        why = "antenna heights must be 0 to 100 m";
        return false;
    }
    if (!parse_polarization(f[2], band.home_vertical) || !parse_polarization(f[5], band.dx_vertical)) {
        why = "polarization must be H or V";
        return false;
    }
    if (!parse_number(f[3], band.home_gain_dbi) || !in_range(band.home_gain_dbi, -MAX_GAIN_DBI, MAX_GAIN_DBI) ||
        !parse_number(f[6], band.dx_gain_dbi) || !in_range(band.dx_gain_dbi, -MAX_GAIN_DBI, MAX_GAIN_DBI)) {
        why = "gains must be numbers of dBi, -100 to 100";
        return false;
    }
    return true;
}

// ---- the rows and their columns ------------------------------------------------------------------

// One band's results at one moment. `open` is the signal table's listing rule: a script reading
// a Prcv for a band above 1.2 x MUF (the engine still computes one) can tell it is no signal.
struct BandRow {
    real freq_mhz = 0;
    BandResult values;
    bool open = false;
    real rel = 0;  // the band reliability for --mode, 0..1; printed only with --mode
};

struct Row {
    real gmt = 0, local_time = 0, utc = 0;
    int16 hops = 0;
    real muf = 0, luf = 0, e_cutoff = 0, elevation = 0;
    std::vector<BandRow> bands;
};

// How a column prints in the text table: right-aligned in `width` characters with `decimals`
// (a value that would print as -0 prints as 0). Width 0: not in that table.
struct TableField {
    int width = 0;
    int decimals = 0;
};

// The columns of a row and of each band, in order: one list drives all three forms. The CSV header
// is the names (a band's with its number), the JSON keys are the names, and the text table prints
// the columns that have a field there under their headings. In CSV and JSON `whole` columns print
// as integers, the rest with 4 decimals. A new column is one line here.
//
// Headings are printed as they stand, blanks included: the hour table's were set by eye over its
// numbers, not right-aligned to the widths, and scripts and people have read them that way.
struct RowColumn {
    const char* name;
    bool whole;
    const char* heading;  // over the hour rows
    TableField table;     // in each hour row
    real (*value)(const Row&);
};
struct BandColumn {
    const char* name;
    bool whole;
    const char* heading;  // over the band table of a single moment
    TableField moment;    // in that band table, one line a band
    TableField hour;      // in each hour row, under the band's frequency (Prcv alone fits there)
    real (*value)(const BandRow&);
};

const RowColumn ROW_COLUMNS[] = {
    {"gmt", false, "  GMT", {5, 1}, [](const Row& r) { return r.gmt; }},
    {"local_time", false, "  Local", {6, 1}, [](const Row& r) { return r.local_time; }},
    {"utc", false, "  UTC", {6, 1}, [](const Row& r) { return r.utc; }},
    {"hops", true, "   Hops", {6, 0}, [](const Row& r) { return static_cast<real>(r.hops); }},
    {"muf", false, "   MUF", {7, 2}, [](const Row& r) { return r.muf; }},
    {"luf", false, "    LUF", {7, 2}, [](const Row& r) { return r.luf; }},
    {"e_cutoff", false, "  E cut", {7, 2}, [](const Row& r) { return r.e_cutoff; }},
    {"elevation", false, "   Elev", {7, 2}, [](const Row& r) { return r.elevation; }},
};
// `open` has no column in the text table: a closed band's Prcv carries a "*" there instead.
const BandColumn BAND_COLUMNS[] = {
    {"f", false, "     MHz", {8, 2}, {}, [](const BandRow& b) { return b.freq_mhz; }},
    {"ltx", false, "      Ltx", {9, 2}, {}, [](const BandRow& b) { return b.values.ltx; }},
    {"lrx", false, "     Lrx", {8, 2}, {}, [](const BandRow& b) { return b.values.lrx; }},
    {"lref", false, "    Lref", {8, 2}, {}, [](const BandRow& b) { return b.values.lref; }},
    {"labs", false, "    Labs", {8, 2}, {}, [](const BandRow& b) { return b.values.labs; }},
    {"prcv", false, "    Prcv", {8, 2}, {10, 1}, [](const BandRow& b) { return b.values.prcv; }},
    {"open", true, "", {}, {}, [](const BandRow& b) { return b.open ? real(1) : real(0); }},
};

// ---- the files named or found ---------------------------------------------------------------------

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
                why = "method " + number_text(method) + " is none of 1, 2, 3, -1, -2, -3";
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

std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
    return text;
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

namespace predict_forms {

namespace {

// Two digits at a time: the divisions a number takes halved.
constexpr char DIGIT_PAIRS[] =
    "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243444546474849"
    "5051525354555657585960616263646566676869707172737475767778798081828384858687888990919293949596979899";

}  // namespace

// The digits "%*.*f" prints, without its locale and format parsing; a value that rounds to nothing
// prints without its sign (the float nearest -0.00005 is a hair smaller in size and printed
// "-0.0000" before). The tables, CSV and JSON print thousands of these a run.
//
// A float times 10^d (d <= 4, at most 14 bits) is exact in a double, so rounding that product to
// an integer (to nearest, ties to even, as printf rounds the exact value) gives printf's digits;
// beyond 2^53, and for nan and inf, std::to_chars in fixed form does what printf does.
char* put_fixed(char* at, real value, int decimals) {
    constexpr double SCALE[] = {1, 10, 100, 1000, 10000};
    constexpr double EXACT_INTEGERS = 9007199254740992.0;  // 2^53
    const double scaled = decimals >= 0 && decimals <= 4 ? static_cast<double>(value) * SCALE[decimals] : 0;
    if (decimals >= 0 && decimals <= 4 && std::fabs(scaled) < EXACT_INTEGERS) {
        // The digits from the last one back, into a buffer's end: the decimals (zeros where the
        // number has fewer), the point, then the integer part ("0" when every digit is a decimal).
        const double whole = std::nearbyint(scaled);
        auto units = static_cast<std::uint64_t>(std::fabs(whole));
        char digits[FIXED_TEXT_MAX];
        char* const end = digits + sizeof digits;
        char* first = end;
        int d = 0;
        for (; d + 2 <= decimals; d += 2) {
            const std::size_t pair = 2 * static_cast<std::size_t>(units % 100);
            units /= 100;
            *--first = DIGIT_PAIRS[pair + 1];
            *--first = DIGIT_PAIRS[pair];
        }
        if (d < decimals) {
            *--first = static_cast<char>('0' + units % 10);
            units /= 10;
        }
        if (decimals > 0) *--first = '.';
        while (units >= 100) {
            const std::size_t pair = 2 * static_cast<std::size_t>(units % 100);
            units /= 100;
            *--first = DIGIT_PAIRS[pair + 1];
            *--first = DIGIT_PAIRS[pair];
        }
        if (units >= 10) {
            *--first = DIGIT_PAIRS[2 * units + 1];
            *--first = DIGIT_PAIRS[2 * units];
        } else {
            *--first = static_cast<char>('0' + units);
        }
        if (whole < 0) *--first = '-';
        const auto length = static_cast<std::size_t>(end - first);
        std::memcpy(at, first, length);
        return at + length;
    }
    const auto [end, fault] = std::to_chars(at, at + FIXED_TEXT_MAX, static_cast<double>(value),
                                            std::chars_format::fixed, decimals);
    if (fault == std::errc{}) return end;
    char digits[FIXED_TEXT_MAX + 1];
    const int length = std::snprintf(digits, sizeof digits, "%.*f", decimals, static_cast<double>(value));
    const std::size_t kept = std::min<std::size_t>(static_cast<std::size_t>(std::max(length, 0)), FIXED_TEXT_MAX);
    std::memcpy(at, digits, kept);
    return at + kept;
}

char* put_whole(char* at, real value) { return std::to_chars(at, at + FIXED_TEXT_MAX, std::lround(value)).ptr; }

namespace {

void append_digits(std::string& text, real value, int width, int decimals) {
    char digits[FIXED_TEXT_MAX];
    const auto length = static_cast<std::size_t>(put_fixed(digits, value, decimals) - digits);
    if (static_cast<int>(length) < width) text.append(static_cast<std::size_t>(width) - length, ' ');
    text.append(digits, length);
}

}  // namespace

void append_fixed4(std::string& text, real value) { append_digits(text, value, 0, 4); }

void append_fixed(std::string& text, real value, int width, int decimals) {
    append_digits(text, value, width, decimals);
}

std::string fixed4(real value) {
    std::string text;
    append_fixed4(text, value);
    return text;
}

std::string fixed(real value, int width, int decimals) {
    std::string text;
    append_fixed(text, value, width, decimals);
    return text;
}

// The length of the well-formed UTF-8 sequence at text[i] (1 to 4), or 0 when the bytes there
// are not one: a stray continuation byte, an overlong form, a surrogate, a code point past
// U+10FFFF or a sequence cut short.
static std::size_t utf8_sequence(const std::string& text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0u; };
    const unsigned c = byte(0);
    const auto cont = [&](std::size_t k, unsigned lo = 0x80, unsigned hi = 0xBF) {
        return byte(k) >= lo && byte(k) <= hi;
    };
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
    if (c == 0xE0) return cont(1, 0xA0) && cont(2) ? 3 : 0;
    if (c == 0xED) return cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0;
    if (c >= 0xE1 && c <= 0xEF) return cont(1) && cont(2) ? 3 : 0;
    if (c == 0xF0) return cont(1, 0x90) && cont(2) && cont(3) ? 4 : 0;
    if (c >= 0xF1 && c <= 0xF3) return cont(1) && cont(2) && cont(3) ? 4 : 0;
    if (c == 0xF4) return cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
    return 0;
}

// A JSON string of text. Bytes that are not UTF-8 (a batch line in another encoding, a cut
// multibyte character) each become U+FFFD, so the output is always valid JSON.
std::string json_text(const std::string& text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const std::size_t n = utf8_sequence(text, i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", c);
            out += esc;
        } else {
            out.append(text, i, n);
        }
        i += n;
    }
    return out + "\"";
}

std::string method_name(int16 method) {
    // A run with method 3 always has the maps: without them it stops before predicting.
    const std::string model = method_model_name(method, true);
    return model + (method > 0 ? ", all hops" : ", end hops");
}

std::string json_inputs(const PredictOptions& o, const Settings& s, const std::string& sea, bool with_dx) {
    const char* time_mode = o.time_mode == TimeMode::LOCAL ? "local" : (o.time_mode == TimeMode::UTC ? "utc" : "day");
    std::string out = "{\"home_lat\": ";
    append_fixed4(out, s.home_lat);
    out += ", \"home_lon\": ";
    append_fixed4(out, s.home_lon);
    // A call that could have been a mistyped locator says how it was read.
    if (o.home_could_be_locator) out += ", \"home_read_as\": " + json_text("call sign " + o.home_call);
    if (with_dx) {
        out += ", \"dx_lat\": ";
        append_fixed4(out, o.dx_lat);
        out += ", \"dx_lon\": ";
        append_fixed4(out, o.dx_lon);
        if (o.dx_could_be_locator) out += ", \"dx_read_as\": " + json_text("call sign " + o.dx_call);
    }
    out += std::string(", \"long_path\": ") + (o.long_path ? "true" : "false") +
           ", \"month\": " + std::to_string(o.month) + ", \"day\": ";
    append_fixed4(out, o.day);
    out += std::string(", \"time_mode\": \"") + time_mode + "\"";
    if (o.time_mode != TimeMode::DAY_TABLE) {
        out += ", \"time_h\": ";
        append_fixed4(out, o.time_h);
    }
    // Where the clock gave the date or the moment: what it read, and which of the two it gave.
    if (!o.now.empty())
        out += ", \"now\": " + json_text(o.now) + ", \"from_clock\": \"" +
               (o.time_from_clock ? "date and time" : "date") + '"';
    out += ", \"ssn\": ";
    append_fixed4(out, s.sunspot_number);
    out += ", \"ssn_source\": " + json_text(o.ssn_source);
    if (!o.ssn_month.empty())
        out += ", \"ssn_month\": " + json_text(o.ssn_month) + ", \"ssn_kind\": " + json_text(o.ssn_kind);
    out += ", \"method\": " + std::to_string(s.method_code) + ", \"power_w\": ";
    append_fixed4(out, s.tx_power_w);
    out += ", \"min_elevation\": ";
    append_fixed4(out, s.min_elevation);
    if (o.mode_set)
        out += std::string(", \"mode\": \"") + std::string(mode_needs(o.mode).name) + "\", \"noise\": \"" +
               std::string(noise_site_name(o.noise)) + '"';
    out += ", \"sea\": " + json_text(sea) + ",\n    \"bands\": [";
    for (int b = 1; b <= s.band_count; ++b) {
        const BandEntry& e = s.bands[b];
        out += b > 1 ? ", {\"f\": " : "{\"f\": ";
        append_fixed4(out, e.freq_mhz);
        out += ", \"home_height_m\": ";
        append_fixed4(out, e.home_height_m);
        out += std::string(", \"home_pol\": \"") + (e.home_vertical ? 'V' : 'H') + "\", \"home_gain_dbi\": ";
        append_fixed4(out, e.home_gain_dbi);
        out += ", \"dx_height_m\": ";
        append_fixed4(out, e.dx_height_m);
        out += std::string(", \"dx_pol\": \"") + (e.dx_vertical ? 'V' : 'H') + "\", \"dx_gain_dbi\": ";
        append_fixed4(out, e.dx_gain_dbi);
        out += '}';
    }
    out += "]}";
    return out;
}

}  // namespace predict_forms

namespace {

using namespace predict_forms;

// CSV and JSON values: whole columns as integers, the rest with 4 decimals.
void append_column(std::string& text, bool whole, real value) {
    char digits[FIXED_TEXT_MAX];
    text.append(digits, static_cast<std::size_t>((whole ? put_whole(digits, value) : put_fixed(digits, value, 4)) - digits));
}

char* put_column(char* at, bool whole, real value) { return whole ? put_whole(at, value) : put_fixed(at, value, 4); }

// The reliability prints with two decimals, 0.00 to 1.00: finer steps than a hundredth would
// claim a precision the estimate does not have.
void append_rel(std::string& text, real rel) { append_fixed(text, rel, 0, 2); }

// Each line is built whole and written once: the stream sees one write a line, not one a field.
// With --mode the bands' reliabilities follow every other column, rel1..relN, so a script that
// reads the columns by place reads the same places as before.
// One row, written straight into the line's room for the longest it can be: one pass over the
// digits, no text built and copied per number (a batch line's 25 rows are 600 numbers).
void append_csv_row(std::string& line, const Row& r, bool with_rel) {
    const std::size_t fields = std::size(ROW_COLUMNS) + r.bands.size() * (std::size(BAND_COLUMNS) + (with_rel ? 1 : 0));
    const std::size_t start = line.size();
    line.resize(start + fields * (FIXED_TEXT_MAX + 1) + 1);
    char* const first = line.data() + start;
    char* at = first;
    for (const RowColumn& c : ROW_COLUMNS) {
        if (at != first) *at++ = ',';
        at = put_column(at, c.whole, c.value(r));
    }
    for (const BandRow& b : r.bands)
        for (const BandColumn& c : BAND_COLUMNS) {
            *at++ = ',';
            at = put_column(at, c.whole, c.value(b));
        }
    if (with_rel)
        for (const BandRow& b : r.bands) {
            *at++ = ',';
            at = put_fixed(at, b.rel, 2);
        }
    *at++ = '\n';
    line.resize(start + static_cast<std::size_t>(at - first));
}

void print_csv(std::ostream& out, const std::vector<Row>& rows, int band_count, bool with_rel) {
    std::string line;
    for (const RowColumn& c : ROW_COLUMNS) (line += line.empty() ? "" : ",") += c.name;
    for (int i = 1; i <= band_count; ++i)
        for (const BandColumn& c : BAND_COLUMNS) ((line += ',') += c.name) += std::to_string(i);
    if (with_rel)
        for (int i = 1; i <= band_count; ++i) (line += ",rel") += std::to_string(i);
    line += '\n';
    out << line;
    for (const Row& r : rows) {
        line.clear();
        append_csv_row(line, r, with_rel);
        out << line;
    }
}

void print_json(std::ostream& out, const PredictOptions& o, const Settings& s, const GreatCirclePath& path,
                const std::string& sea, const std::vector<Row>& rows) {
    std::string text = "{\n  \"inputs\": " + json_inputs(o, s, sea, true) + ",\n  \"path\": {\"range_km\": ";
    append_fixed4(text, path.range_km);
    text += ", \"range_nm\": ";
    append_fixed4(text, path.range_nm);
    text += ", \"azimuth_deg\": ";
    append_fixed4(text, path.azimuth_deg);
    text += std::string(", \"long_path\": ") + (o.long_path ? "true" : "false") + "},\n  \"rows\": [";
    out << text;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        text = i ? ",\n    {" : "\n    {";
        for (const RowColumn& c : ROW_COLUMNS) {
            ((text += '"') += c.name) += "\": ";
            append_column(text, c.whole, c.value(r));
            text += ", ";
        }
        text += "\"bands\": [";
        for (std::size_t b = 0; b < r.bands.size(); ++b) {
            const char* sep = "";
            text += b ? ", {" : "{";
            for (const BandColumn& c : BAND_COLUMNS) {
                (((text += sep) += '"') += c.name) += "\": ";
                append_column(text, c.whole, c.value(r.bands[b]));
                sep = ", ";
            }
            if (o.mode_set) {
                text += ", \"rel\": ";
                append_rel(text, r.bands[b].rel);
            }
            text += '}';
        }
        text += "]}";
        out << text;
    }
    out << "\n  ]\n}\n";
}

void append_cell(std::string& line, const TableField& field, real value) {
    append_fixed(line, value, field.width, field.decimals);
}

// A table line ends without trailing blanks.
void print_trimmed(std::ostream& out, std::string& line) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    line += '\n';
    out << line;
}

// Where the sunspot number came from, as the header says it after the number: nothing for the
// number typed (--ssn, --flux: the header stays as it always was for a scripted run that gives it),
// else " (table 2027-01 predicted)", " (SKYHOP.DEF)" (the --defaults file's, outside the table) or
// " (built-in)".
std::string ssn_note(const PredictOptions& o) {
    if (o.ssn_source == "option") return "";
    return " (" + (o.ssn_month.empty() ? o.ssn_source : o.ssn_source + " " + o.ssn_month + " " + o.ssn_kind) + ")";
}

// What the clock gave, after the date: nothing where --date and the moment were typed (the header
// stays as it was), else " (now 2027-01-02T15:30Z)" for the moment, " (today 2027-01-02)" for the date.
std::string clock_note(const PredictOptions& o) {
    if (o.now.empty()) return "";
    return o.time_from_clock ? " (now " + o.now + ")" : " (today " + o.now.substr(0, 10) + ")";
}

void print_summary(std::ostream& out, const PredictOptions& o, const Settings& s, const GreatCirclePath& path) {
    const auto read_as = [](bool could_be_locator, const std::string& call) {
        return could_be_locator ? " (call sign " + call + ")" : std::string();
    };
    std::string text = "SKYHOP prediction  home " + position_text(s.home_lat, s.home_lon) +
                       read_as(o.home_could_be_locator, o.home_call) + "  DX " + position_text(o.dx_lat, o.dx_lon) +
                       read_as(o.dx_could_be_locator, o.dx_call) + (o.long_path ? "  long path" : "  short path") +
                       '\n';
    text += "Range " + fixed(path.range_km, 0, 0) + " km (" + fixed(path.range_nm, 0, 0) + " nm)  azimuth " +
            fixed(path.azimuth_deg, 0, 1) + " deg  date " + (o.month < 10 ? "0" : "") + std::to_string(o.month) + '-' +
            (o.day < 10 ? "0" : "") + fixed(o.day, 0, 0) + clock_note(o) + "  SSN " + fixed(s.sunspot_number, 0, 1) +
            ssn_note(o) + "  " + method_name(s.method_code) + "  " + fixed(s.tx_power_w, 0, 0) + " W  min elev " +
            fixed(s.min_elevation, 0, 1) + " deg\n\n";
    out << text;
}

// The reliability cells of the text table: width 6 in the band table of a moment, after the
// closed mark; in an hour row one cell of width 7 a band after all the bands' Prcv cells, headed
// REL1..RELn as the CSV names them.
constexpr TableField REL_MOMENT{6, 2};
constexpr TableField REL_HOUR{7, 2};

// One line an hour: the row's columns, then each band's cells with a "*" after a closed band,
// then with --mode each band's reliability.
void print_hour_rows(std::ostream& out, const Settings& s, const std::vector<Row>& rows, bool with_rel) {
    std::string line;
    for (const RowColumn& c : ROW_COLUMNS)
        if (c.table.width > 0) line += c.heading;
    for (int b = 1; b <= s.band_count; ++b) {
        line += "  ";
        append_fixed(line, s.bands[b].freq_mhz, 5, 1);
        line += " MHz";
    }
    if (with_rel)
        for (int b = 1; b <= s.band_count; ++b) {
            const std::string heading = "REL" + std::to_string(b);
            line.append(static_cast<std::size_t>(REL_HOUR.width) - heading.size(), ' ') += heading;
        }
    line += '\n';
    out << line;
    for (const Row& r : rows) {
        line.clear();
        for (const RowColumn& c : ROW_COLUMNS)
            if (c.table.width > 0) append_cell(line, c.table, c.value(r));
        for (const BandRow& band : r.bands) {
            for (const BandColumn& c : BAND_COLUMNS)
                if (c.hour.width > 0) append_cell(line, c.hour, c.value(band));
            line += band.open ? ' ' : '*';
        }
        if (with_rel)
            for (const BandRow& band : r.bands) append_cell(line, REL_HOUR, band.rel);
        print_trimmed(out, line);
    }
}

// A single moment's bands, one line each, a closed one marked with a "*" after its Prcv; with
// --mode the REL column follows the mark.
void print_band_table(std::ostream& out, const Row& row, bool with_rel) {
    std::string line;
    for (const BandColumn& c : BAND_COLUMNS)
        if (c.moment.width > 0) line += c.heading;
    if (with_rel) line += "    REL";  // over the mark's place and the six of the cell
    line += '\n';
    out << line;
    for (const BandRow& band : row.bands) {
        line.clear();
        for (const BandColumn& c : BAND_COLUMNS)
            if (c.moment.width > 0) append_cell(line, c.moment, c.value(band));
        if (!band.open) line += '*';
        if (with_rel) {
            if (band.open) line += ' ';
            append_cell(line, REL_MOMENT, band.rel);
        }
        print_trimmed(out, line);
    }
}

void print_table(std::ostream& out, const PredictOptions& o, const Settings& s, const GreatCirclePath& path,
                 const std::vector<Row>& rows) {
    print_summary(out, o, s, path);
    print_hour_rows(out, s, rows, o.mode_set);
    if (s.band_count == 0) return;
    out << "\nBand columns: received power (Prcv), dB above 0.5 uV in 50 ohms; * marks a closed band\n"
           "(the signal table would not list it: Prcv -20 dB or less, or outside 0.8 x LUF .. 1.2 x MUF).";
    if (o.mode_set) {
        const ModeNeeds needs = mode_needs(o.mode);
        out << "\nREL: reliability 0..1 for " << needs.name << " (" << fixed(needs.required_snr_db, 0, 1)
            << " dB SNR in " << fixed(needs.bandwidth_hz, 0, 0) << " Hz) at a " << noise_site_name(o.noise)
            << " site:\nP(below the day's MUF) x P(the signal clears the mode's need over the noise).";
    }
    if (rows.size() == 1) {
        out << "\n\n";
        print_band_table(out, rows[0], o.mode_set);
    } else {
        out << '\n';
    }
}

}  // namespace

bool parse_position(std::string_view text, real& lat, real& lon, std::string& error) {
    const auto parts = split(text, ',');
    real la = 0, lo = 0;
    if (parts.size() == 1) {
        if (!parse_locator(text, la, lo)) {
            error = "not a position or Maidenhead locator: \"" + std::string(text) + "\"";
            return false;
        }
    } else if (parts.size() != 2 || !parse_coordinate(parts[0], true, la) || !parse_coordinate(parts[1], false, lo)) {
        error = "not a position LAT,LON: \"" + std::string(text) + "\"";
        return false;
    }
    if (!in_range(la, -90, 90)) {
        error = "latitude " + number_text(la) + " outside -90..90";
        return false;
    }
    if (!in_range(lo, -180, 180)) {
        error = "longitude " + number_text(lo) + " outside -180..180";
        return false;
    }
    lat = la;
    lon = lo;
    return true;
}

std::string predict_usage() {
    return "Usage: skyhop-predict --home LAT,LON --dx LAT,LON [--long] [--date MM-DD|today]\n"
           "                      [--local HH:MM | --utc HH:MM]        default: the 24-hour table, GMT 0 to 24\n"
           "                      [--ssn N | --flux F] [--method 1|2|3|-1|-2|-3] [--power W] [--min-elev DEG]\n"
           "                      [--band FREQ,HOME_HT_M,HOME_POL,HOME_GAIN,DX_HT_M,DX_POL,DX_GAIN]...\n"
           "                      [--defaults FILE] [--sea-mask FILE | --all-sea | --all-land] [--ccir DIR]\n"
           "                      [--format table|csv|json|grid] [--plot FILE.png]\n"
           "                      [--mode CW|SSB|AM|RTTY|FT8|FT4|WSPR [--noise city|residential|rural|quiet-rural]]\n"
           "                      [--isotropic]\n"
           "       skyhop-predict --home LAT,LON [--date MM-DD|today] [--local HH:MM | --utc HH:MM] --area\n"
           "                      [--step DEG] [--png FILE.png [--band FREQ] [--dx STATION [--long]]] [--format csv|json]\n"
           "                      [the flags above]\n"
           "       skyhop-predict --batch FILE|- [--format csv|json] [the flags above]\n"
           "       (--batch and --area: [--threads N], 1..1024 workers; default one a CPU the program may run on)\n"
           "       skyhop-predict --get-ccir [--get-ccir-from URL]\n"
           "       skyhop-predict --help | --version\n"
           "Positions: decimal degrees north and EAST positive (40,-75), with hemisphere letters\n"
           "(40N,75W), a Maidenhead locator of 4 or 6 characters (FN20, IO91wm), or a call sign or\n"
           "prefix, placed by the DX atlas as skyhop's F1 places it (DL1ABC, VP8LP, JA1); a locator\n"
           "wins (FN20 is the square).\n"
           "Method: 1 MAXIMUF 3.0, 2 MINIMUF 3.5, 3 the CCIR maps' basic MUF; negative: only the two end\n"
           "hops set MUF, LUF, E cutoff (for 3, LUF and E cutoff).\n"
           "Ranges: --ssn 0..300, --flux 0..350, --power 0..10000 W, --min-elev 0..60, bands 1..100 MHz\n"
           "(at most 10), antenna heights 0..100 m, POL H or V. Without --defaults: SSN 100, method 3\n"
           "where the CCIR maps are found (else 1), 100 W, 3 degrees, one 14.2 MHz band, horizontal\n"
           "antennas 10 m high with 0 dBi at both ends.\n"
           "Without --date the date is today's (UTC); without --date, --local and --utc the moment is\n"
           "now, the current UTC time (--plot and --format grid: today's 24 hours). The header says so.\n"
           "Without --ssn or --flux the sunspot number is SUNSPOT.TBL's smoothed number for the month of\n"
           "--date in the year nearest today (UTC), else the defaults' number; the header says which.\n"
           "The CCIR maps (fof2CCIR.asc, coeff01.asc .. coeff12.asc) are looked for in --ccir DIR,\n"
           "$SKYHOP_CCIR, ccir/ in the data folders below, then ~/itshfbc/coeffs and the\n"
           "/usr/local/share and /usr/share voacapl/itshfbc/coeffs; --version names the folder in use.\n"
           "SEA-MAP.DAT is looked for in the current folder, $XDG_DATA_HOME/skyhop (~/.local/share/skyhop),\n"
           "../share/skyhop beside the program, then the installed data folder; SKYHOP.ATL and\n"
           "PREFIX.ATL likewise when a call sign is given, SUNSPOT.TBL when no --ssn or --flux is.\n"
           "--format grid: bands x UTC hours 00-23, one class a cell (. closed, - weak, + fair, # strong),\n"
           "MUF and LUF rows; --plot draws the 24 hours (MUF, LUF, E cutoff and the bands) as a PNG. The\n"
           "classes follow the received power, at most fair above the MUF; with --mode, the reliability\n"
           "(below 10 % closed, below 33 % weak, below 66 % fair, else strong), in the --png map too.\n"
           "--area: every cell of a --step grid (0.5..10 degrees, default 1) at one moment, as CSV or JSON;\n"
           "--png draws it on the home-centred map, by MUF or, with --band FREQ (a band of the table),\n"
           "by that band's class; --dx marks a DX station and its path (--long: the long one) on that map.\n"
           "With --png or --plot only the picture is written unless --format is given.\n"
           "--mode: each band's reliability for that mode, 0.00..1.00: P(below the day's MUF) x P(the signal\n"
           "clears the mode's need over the noise of the --noise site, default residential); rel1..relN at\n"
           "the end of a CSV line, \"rel\" in each JSON band, REL columns at the end of the table.\n"
           "--isotropic: isotropic antennas at both ends of every band (0 dBi, no gain over the ground),\n"
           "as the dashboards' figures are reckoned; the bands' heights, polarizations and gains are not read.\n"
           "--batch: one request a line, CSV with a header row of id,home,dx,long,date,local,utc,ssn,flux,\n"
           "method,power,min_elev or JSON Lines of those names; the flags given are each line's defaults.\n"
           "--get-ccir: fetches the CCIR foF2 and M(3000)F2 coefficient files (fof2CCIR.asc, coeff01..12.asc)\n"
           "into $XDG_DATA_HOME/skyhop/ccir (~/.local/share/skyhop/ccir), each checked by its SHA-256 sum;\n"
           "--get-ccir-from URL fetches them from a mirror (http:// or https://, the file names appended).\n"
           "Exit status: 0 done, 1 the output could not be written, 2 bad input, 3 a download failed.\n";
}

namespace {

// ---- the flags ------------------------------------------------------------------------------------

// Each flag's action: false with why, which follows the flag's name in the message. The options
// start from their defaults, so a time or sea choice already made shows in the mode.
using FlagAction = bool (*)(PredictOptions& o, const std::string& value, std::string& why);

bool refuse(std::string& why, std::string text) {
    why = std::move(text);
    return false;
}

// A plain decimal number in low..high.
bool number_in(const std::string& text, real low, real high, real& value) {
    return parse_number(text, value) && in_range(value, low, high);
}

// The flags without a value: they cannot fail.
bool set_help(PredictOptions& o, const std::string&, std::string&) {
    o.help = true;
    return true;
}

bool set_version(PredictOptions& o, const std::string&, std::string&) {
    o.version = true;
    return true;
}

bool set_long(PredictOptions& o, const std::string&, std::string&) {
    o.long_path = true;
    return true;
}

bool set_home(PredictOptions& o, const std::string& value, std::string& why) {
    if (!parse_station(value, o.home_lat, o.home_lon, o.home_call, why)) return false;
    o.home_could_be_locator = !o.home_call.empty() && could_be_locator(value);
    o.home_set = true;
    return true;
}

bool set_dx(PredictOptions& o, const std::string& value, std::string& why) {
    if (!parse_station(value, o.dx_lat, o.dx_lon, o.dx_call, why)) return false;
    o.dx_could_be_locator = !o.dx_call.empty() && could_be_locator(value);
    o.dx_set = true;
    return true;
}

// The date of the clock (UTC), for --date today and a run without --date.
void take_clock_date(PredictOptions& o, const platform::UtcMoment& now) {
    o.month = static_cast<int16>(now.month);
    o.day = static_cast<real>(now.day);
    o.date_set = true;
    o.now = platform::moment_text(now);
}

// MM-DD of a day that exists in some year: no year is given, so 02-29 stays possible; "today" is
// the clock's UTC date.
bool set_date(PredictOptions& o, const std::string& value, std::string& why) {
    if (value == "today" || value == "TODAY") {
        take_clock_date(o, platform::utc_now());
        return true;
    }
    const auto parts = split(value, '-');
    int month, day;
    if (parts.size() != 2 || parts[0].size() > 2 || parts[1].size() > 2 || !parse_whole(parts[0], month) ||
        !parse_whole(parts[1], day))
        return refuse(why, "expected MM-DD, got \"" + value + "\"");
    if (month < 1 || month > 12) return refuse(why, "month " + std::to_string(month) + " outside 1..12");
    if (!month_day_exists(month, day))
        return refuse(why, "no day " + std::to_string(day) + " in month " + std::to_string(month));
    o.month = static_cast<int16>(month);
    o.day = static_cast<real>(day);
    o.date_set = true;
    return true;
}

bool set_time(PredictOptions& o, const std::string& value, TimeMode mode, std::string& why) {
    if (o.time_mode != TimeMode::DAY_TABLE) return refuse(why, "give one of --local and --utc, once");
    if (!parse_clock(value, o.time_h)) return refuse(why, "expected HH:MM from 00:00 to 24:00, got \"" + value + "\"");
    o.time_mode = mode;
    return true;
}

bool set_local(PredictOptions& o, const std::string& value, std::string& why) {
    return set_time(o, value, TimeMode::LOCAL, why);
}

bool set_utc(PredictOptions& o, const std::string& value, std::string& why) {
    return set_time(o, value, TimeMode::UTC, why);
}

bool set_ssn(PredictOptions& o, const std::string& value, std::string& why) {
    if (o.flux_set) return refuse(why, "give one of --ssn and --flux");
    if (!number_in(value, 0, MAX_SSN, o.ssn)) return refuse(why, "sunspot number must be 0 to 300");
    o.ssn_set = true;
    return true;
}

bool set_flux(PredictOptions& o, const std::string& value, std::string& why) {
    if (o.ssn_set) return refuse(why, "give one of --ssn and --flux");
    if (!number_in(value, 0, MAX_FLUX, o.flux)) return refuse(why, "solar flux must be 0 to 350");
    o.flux_set = true;
    return true;
}

bool set_method(PredictOptions& o, const std::string& value, std::string& why) {
    for (const int16 method : {1, 2, 3, -1, -2, -3}) {
        if (value == std::to_string(method)) {
            o.method = method;
            o.method_set = true;
            return true;
        }
    }
    return refuse(why, "must be 1, 2, 3, -1, -2 or -3");
}

bool set_ccir(PredictOptions& o, const std::string& value, std::string& why) {
    if (value.empty()) return refuse(why, "needs a folder");
    o.ccir_dir = value;
    return true;
}

bool set_power(PredictOptions& o, const std::string& value, std::string& why) {
    if (!number_in(value, 0, MAX_POWER_W, o.power_w)) return refuse(why, "power must be 0 to 10000 W");
    o.power_set = true;
    return true;
}

bool set_min_elev(PredictOptions& o, const std::string& value, std::string& why) {
    if (!number_in(value, MIN_ELEVATION_LOW, MIN_ELEVATION_HIGH, o.min_elev))
        return refuse(why, "minimum elevation must be 0 to 60 degrees");
    o.min_elev_set = true;
    return true;
}

bool add_band(PredictOptions& o, const std::string& value, std::string& why) {
    // A lone frequency names the band a coverage map colours by; whether there is one to colour is
    // known only once the whole command line is read (see area_flags_agree).
    real lone_mhz = 0;
    if (value.find(',') == std::string::npos && parse_number(value, lone_mhz) && !o.map_band_set) {
        o.map_band_set = true;
        o.map_band_mhz = lone_mhz;
        o.map_band_text = value;
        return true;
    }
    if (o.bands.size() >= static_cast<std::size_t>(BAND_SLOTS)) return refuse(why, "at most 10 bands");
    BandSpec band;
    if (!parse_band(value, band, why)) return refuse(why, why + ", got \"" + value + "\"");
    o.bands.push_back(band);
    return true;
}

bool set_defaults(PredictOptions& o, const std::string& value, std::string& why) {
    if (value.empty()) return refuse(why, "needs a file name");
    o.defaults_file = value;
    return true;
}

bool set_sea(PredictOptions& o, SeaMode mode, std::string& why) {
    if (o.sea_mode != SeaMode::DEFAULT_FILE) return refuse(why, "give one of --sea-mask, --all-sea and --all-land");
    o.sea_mode = mode;
    return true;
}

bool set_sea_mask(PredictOptions& o, const std::string& value, std::string& why) {
    if (!set_sea(o, SeaMode::FILE, why)) return false;
    if (value.empty()) return refuse(why, "needs a file name");
    o.sea_file = value;
    return true;
}

bool set_all_sea(PredictOptions& o, const std::string&, std::string& why) { return set_sea(o, SeaMode::ALL_SEA, why); }
bool set_all_land(PredictOptions& o, const std::string&, std::string& why) {
    return set_sea(o, SeaMode::ALL_LAND, why);
}

bool set_format(PredictOptions& o, const std::string& value, std::string& why) {
    constexpr std::pair<const char*, OutputFormat> FORMATS[] = {{"table", OutputFormat::TABLE},
                                                                {"csv", OutputFormat::CSV},
                                                                {"json", OutputFormat::JSON},
                                                                {"grid", OutputFormat::GRID}};
    for (const auto& [name, format] : FORMATS) {
        if (value == name) {
            o.format = format;
            o.format_set = true;
            return true;
        }
    }
    // The words scripts already match; grid came later and is named in --help.
    return refuse(why, "must be table, csv or json");
}

bool set_area(PredictOptions& o, const std::string&, std::string&) {
    o.area = true;
    return true;
}

bool set_step(PredictOptions& o, const std::string& value, std::string& why) {
    if (!number_in(value, AREA_STEP_MIN_DEG, AREA_STEP_MAX_DEG, o.step_deg))
        return refuse(why, "must be 0.5 to 10 degrees");
    o.step_set = true;
    return true;
}

bool set_png(PredictOptions& o, const std::string& value, std::string& why) {
    if (value.empty()) return refuse(why, "needs a file name");
    o.png_file = value;
    return true;
}

bool set_plot(PredictOptions& o, const std::string& value, std::string& why) {
    if (value.empty()) return refuse(why, "needs a file name");
    o.plot_file = value;
    return true;
}

bool set_mode(PredictOptions& o, const std::string& value, std::string& why) {
    if (!mode_from_name(value, o.mode)) return refuse(why, "must be CW, SSB, AM, RTTY, FT8, FT4 or WSPR");
    o.mode_set = true;
    return true;
}

bool set_noise(PredictOptions& o, const std::string& value, std::string& why) {
    if (!noise_site_from_name(value, o.noise)) return refuse(why, "must be city, residential, rural or quiet-rural");
    o.noise_set = true;
    return true;
}

bool set_isotropic(PredictOptions& o, const std::string&, std::string&) {
    o.isotropic = true;
    return true;
}

bool set_batch(PredictOptions& o, const std::string& value, std::string& why) {
    if (value.empty()) return refuse(why, "needs a file name (- for standard input)");
    o.batch_file = value;
    return true;
}

bool set_get_ccir(PredictOptions& o, const std::string&, std::string&) {
    o.get_ccir = true;
    return true;
}

bool set_ccir_origin(PredictOptions& o, const std::string& value, std::string& why) {
    if (!platform::download_url_allowed(value, why)) return false;
    o.get_ccir = true;
    o.ccir_origin = value;
    return true;
}

// The workers of --batch and --area; a thousand is already far past any machine's cores.
bool set_threads(PredictOptions& o, const std::string& value, std::string& why) {
    int count = 0;
    if (!parse_whole(value, count) || count < 1 || count > 1024)
        return refuse(why, "expected a whole number 1..1024, got \"" + value + "\"");
    o.threads = static_cast<unsigned>(count);
    return true;
}

struct PredictFlag {
    platform::OptionRule rule;
    FlagAction apply;
};

constexpr bool VALUE = true, NO_VALUE = false;
constexpr bool ONCE = true, REPEATS = false;

// A second value for a one-value flag is refused rather than silently taking the last: a script
// that builds its command line from two sources must hear of the clash. --band repeats by design;
// --local, --utc and the sea choices have messages of their own for a second use.
const PredictFlag FLAGS[] = {
    {{"--help", NO_VALUE, REPEATS}, set_help},
    {{"-h", NO_VALUE, REPEATS}, set_help},
    {{"--version", NO_VALUE, REPEATS}, set_version},
    {{"--home", VALUE, ONCE}, set_home},
    {{"--dx", VALUE, ONCE}, set_dx},
    {{"--long", NO_VALUE, REPEATS}, set_long},
    {{"--date", VALUE, ONCE}, set_date},
    {{"--local", VALUE, REPEATS}, set_local},
    {{"--utc", VALUE, REPEATS}, set_utc},
    {{"--ssn", VALUE, ONCE}, set_ssn},
    {{"--flux", VALUE, ONCE}, set_flux},
    {{"--method", VALUE, ONCE}, set_method},
    {{"--ccir", VALUE, ONCE}, set_ccir},
    {{"--power", VALUE, ONCE}, set_power},
    {{"--min-elev", VALUE, ONCE}, set_min_elev},
    {{"--band", VALUE, REPEATS}, add_band},
    {{"--defaults", VALUE, ONCE}, set_defaults},
    {{"--sea-mask", VALUE, REPEATS}, set_sea_mask},
    {{"--all-sea", NO_VALUE, REPEATS}, set_all_sea},
    {{"--all-land", NO_VALUE, REPEATS}, set_all_land},
    {{"--format", VALUE, ONCE}, set_format},
    {{"--area", NO_VALUE, REPEATS}, set_area},
    {{"--step", VALUE, ONCE}, set_step},
    {{"--png", VALUE, ONCE}, set_png},
    {{"--plot", VALUE, ONCE}, set_plot},
    {{"--batch", VALUE, ONCE}, set_batch},
    {{"--mode", VALUE, ONCE}, set_mode},
    {{"--noise", VALUE, ONCE}, set_noise},
    {{"--isotropic", NO_VALUE, REPEATS}, set_isotropic},
    {{"--get-ccir", NO_VALUE, REPEATS}, set_get_ccir},
    {{"--get-ccir-from", VALUE, ONCE}, set_ccir_origin},
    {{"--threads", VALUE, ONCE}, set_threads},
};

const std::vector<platform::OptionRule>& flag_rules() {
    static const std::vector<platform::OptionRule> rules = [] {
        std::vector<platform::OptionRule> list;
        for (const PredictFlag& flag : FLAGS) list.push_back(flag.rule);
        return list;
    }();
    return rules;
}


// The area flags and the 24-hour pictures against the rest: each clash named by the flag that
// cannot be honoured. An area is one moment over every place; a grid or a plot is one path over
// the 24 hours.
bool area_flags_agree(const PredictOptions& o, std::string& error) {
    const bool day = o.time_mode == TimeMode::DAY_TABLE;
    if (o.map_band_set && !o.area)
        // Before the area maps a lone frequency was a malformed band; scripts match these words.
        error = "--band: expected FREQ,HOME_HT_M,HOME_POL,HOME_GAIN,DX_HT_M,DX_POL,DX_GAIN, got \"" + o.map_band_text +
                "\"";
    else if (o.map_band_set && o.png_file.empty())
        error = "--band " + o.map_band_text + ": a lone frequency is the band --png colours by; give --png FILE";
    else if (o.step_set && !o.area)
        error = "--step: only with --area";
    else if (!o.png_file.empty() && !o.area)
        error = "--png: only with --area (for one path over the 24 hours, give --plot FILE)";
    else if (o.area && day)
        error = "--area: needs the moment, --utc HH:MM or --local HH:MM";
    else if (o.area && o.dx_set && o.png_file.empty())
        error = "--dx: not with --area (the map covers every place)";
    else if (o.area && !o.plot_file.empty())
        error = "--plot: not with --area (give --png FILE for the map)";
    else if (o.area && o.format_set && o.format != OutputFormat::CSV && o.format != OutputFormat::JSON)
        error = "--format: --area writes csv or json";
    else if (!o.plot_file.empty() && !day)
        error = "--plot: draws the 24 hours; leave out --utc and --local";
    else if (o.format == OutputFormat::GRID && !day)
        error = "--format grid: covers the 24 hours; leave out --utc and --local";
    return error.empty();
}

// --noise tunes the reliability, which only --mode asks for.
bool reliability_flags_agree(const PredictOptions& o, std::string& error) {
    if (o.noise_set && !o.mode_set) error = "--noise: only with --mode";
    return error.empty();
}

// What a prediction cannot do without; --help and --version need none of it.
bool required_given(const PredictOptions& o, std::string& error) {
    if (!o.home_set && o.defaults_file.empty())
        error = "--home: missing (or give --defaults FILE)";
    else if (!o.dx_set && !o.area)
        error = "--dx: missing";
    else if (!o.date_set)
        error = "--date: missing";
    return error.empty();
}

}  // namespace

namespace {

// The flags of args applied in order over o; false with error at the first that does not read.
// other_flag: the first flag that is not a download one, for --get-ccir's message.
bool apply_args(const std::vector<std::string>& args, PredictOptions& o, std::string& error, std::string& other_flag) {
    for (const platform::Option& option : platform::read_options(args, flag_rules())) {
        std::string why;
        if (option.fault != platform::OptionFault::NONE)
            why = platform::option_fault_text(option.fault, "unknown argument (see --help)");
        else if (FLAGS[static_cast<std::size_t>(option.row)].apply(o, option.value, why)) {
            if (other_flag.empty() && option.flag.rfind("--get-ccir", 0) != 0) other_flag = option.flag;
            continue;
        }
        error = option.flag + ": " + why;
        return false;
    }
    return true;
}

// The checks of the whole command line once every flag is applied.
bool whole_line_agrees(PredictOptions& o, std::string& error, const std::string& other_flag) {
    if (o.help || o.version) return true;
    if (o.get_ccir) {
        if (!other_flag.empty()) error = "--get-ccir: a download alone, not with " + other_flag;
        return error.empty();
    }
    if (!reliability_flags_agree(o, error)) return false;
    if (o.threads != 0 && !o.area && o.batch_file.empty()) {
        error = "--threads: only with --batch or --area (one path is one engine run at a time)";
        return false;
    }
    // A batch's lines bring the path and the moment; they are checked line by line.
    if (!o.batch_file.empty()) return batch_flags_agree(o, error);
    // Without --date the date is the clock's (UTC), and without --local or --utc too the moment:
    // the current UTC date and time, but for the outputs that are the 24 hours (--plot, --format
    // grid), which take today's. A run given its date and time never reads the clock.
    if (!o.date_set) {
        const platform::UtcMoment now = platform::utc_now();
        take_clock_date(o, now);
        const bool day_only = !o.plot_file.empty() || (o.format_set && o.format == OutputFormat::GRID);
        if (o.time_mode == TimeMode::DAY_TABLE && !day_only) {
            o.time_mode = TimeMode::UTC;
            o.time_h = static_cast<real>(now.hour) + static_cast<real>(now.minute) / 60.0f;
            o.time_from_clock = true;
        }
    }
    return area_flags_agree(o, error) && required_given(o, error);
}

}  // namespace

bool parse_predict_args(const std::vector<std::string>& args, PredictOptions& o, std::string& error) {
    o = PredictOptions{};
    error.clear();
    std::string other_flag;
    return apply_args(args, o, error, other_flag) && whole_line_agrees(o, error, other_flag);
}

bool parse_predict_flags(const std::vector<std::string>& args, PredictOptions& o, std::string& error) {
    o = PredictOptions{};
    error.clear();
    std::string other_flag;
    return apply_args(args, o, error, other_flag);
}

bool parse_more_predict_args(const PredictOptions& base, const std::vector<std::string>& more, PredictOptions& o,
                             std::string& error) {
    o = base;
    error.clear();
    std::string other_flag;
    return apply_args(more, o, error, other_flag) && whole_line_agrees(o, error, other_flag);
}

bool predict_flag_takes_value(std::string_view flag) {
    for (const PredictFlag& f : FLAGS)
        if (flag == f.rule.name) return f.rule.takes_value;
    return false;
}

namespace {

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

}  // namespace

// Where the answer at each ground bounce comes from: the mask read (kept here: the lookup points
// at it) or one answer for the whole globe.
struct SeaChoice {
    std::string name;  // what the JSON calls it: the file read, "all-sea" or "all-land"
    bool from_mask = false;
    SeaMask mask;
    SeaLookup answer = ALL_LAND;  // when there is no mask
};

namespace {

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

// The row of one prediction made at home local time `local`.
Row row_of(const PathQuery& query, const PathResult& result, real gmt, real local) {
    Row r;
    r.gmt = gmt;
    r.local_time = local;
    r.utc = result.utc;
    r.hops = result.hops;
    r.muf = result.muf;
    r.luf = result.luf;
    r.e_cutoff = result.e_cutoff;
    r.elevation = result.elevation;
    r.bands.reserve(static_cast<std::size_t>(std::max(query.band_count, 0)));
    for (int b = 0; b < query.band_count; ++b) {
        const real freq = query.bands[static_cast<std::size_t>(b)].freq_mhz;
        const BandResult& values = result.bands[static_cast<std::size_t>(b)];
        r.bands.push_back({freq, values, band_feasible(freq, values.prcv, r.muf, r.luf)});
    }
    return r;
}

// One prediction at home local time `local`, from the carry of none before it.
Row predicted_row(PathQuery query, real gmt, real local, const SeaLookup& sea) {
    query.local_time_h = local;
    return row_of(query, predict(query, sea), gmt, local);
}

std::vector<Row> predict_rows(const PredictOptions& o, const Settings& s, const SeaLookup& sea) {
    const PathQuery query = path_query(s, o);
    std::vector<Row> rows;
    switch (o.time_mode) {
        case TimeMode::LOCAL:
            rows.push_back(predicted_row(query, 0, o.time_h, sea));
            rows.back().gmt = rows.back().utc;
            break;
        case TimeMode::UTC:
            rows.push_back(predicted_row(query, o.time_h, home_local_time(o.time_h, s.home_lon), sea));
            rows.back().gmt = rows.back().utc;
            break;
        case TimeMode::DAY_TABLE: {
            // As the 24-hour report: GMT 0 to 24, each at the home local time of that hour, the
            // carry going from each hour to the next as the report passes it.
            std::array<real, 25> local{};
            for (int hour = 0; hour <= 24; ++hour)
                local[static_cast<std::size_t>(hour)] = home_local_time(static_cast<real>(hour), s.home_lon);
            const std::vector<PathResult> day = predict_day(query, sea, local);
            rows.reserve(day.size());
            for (std::size_t hour = 0; hour < day.size(); ++hour)
                rows.push_back(row_of(query, day[hour], static_cast<real>(hour), local[hour]));
            break;
        }
    }
    return rows;
}

// Each band's reliability for --mode at its row's MUF and LUF.
void add_reliability(std::vector<Row>& rows, const PredictOptions& o) {
    for (Row& r : rows)
        for (BandRow& b : r.bands)
            b.rel = band_reliability(b.freq_mhz, r.muf, r.luf, b.values.prcv, o.mode, o.noise).reliability;
}

// The end of every run that printed: the stream is flushed and checked, so a full disk,
// /dev/full or a closed standard output ends with status 1 and a message instead of a silent 0.
int finish_output(std::ostream& out, std::ostream& err) {
    out.flush();
    if (out) return 0;
    const int cause = errno;
    err << "skyhop-predict: the output could not be written" << (cause ? std::string(": ") + std::strerror(cause) : "")
        << '\n';
    return 1;
}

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

std::string date_text(const PredictOptions& o) {
    return std::string(o.month < 10 ? "0" : "") + std::to_string(o.month) + '-' + (o.day < 10 ? "0" : "") +
           fixed(o.day, 0, 0);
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

bool save_picture(const std::string& flag, const std::string& name, const platform::PaletteImage& image,
                  std::ostream& err) {
    std::string why;
    if (platform::write_png_image(name, image, why)) return true;
    err << "skyhop-predict: " << flag << ": " << why << '\n';
    return false;
}

// What the grid, the plot and the map class a band by: its reliability for --mode when one is
// given, else its received power.
ClassRule class_rule(const PredictOptions& o) {
    ClassRule rule;
    rule.by_reliability = o.mode_set;
    rule.mode = o.mode;
    rule.site = o.noise;
    return rule;
}

// The area prediction at the moment given: the picture first (so a picture that cannot be written
// ends the run before anything is printed), then the cells, unless only the picture was asked for.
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

// The 24 hours as the plot and the grid see them: UTC 0..24 from the hour rows, each band's class
// by the rule of the options.
DayPlotRequest day_of(const std::vector<Row>& rows, const ClassRule& rule) {
    DayPlotRequest day;
    day.rule = rule;
    for (std::size_t h = 0; h < rows.size() && h < day.muf.size(); ++h) {
        day.muf[h] = rows[h].muf;
        day.luf[h] = rows[h].luf;
        day.e_cutoff[h] = rows[h].e_cutoff;
    }
    const std::size_t bands = rows.empty() ? 0 : rows[0].bands.size();
    for (std::size_t b = 0; b < bands; ++b) {
        DayPlotBand band;
        band.freq_mhz = rows[0].bands[b].freq_mhz;
        for (std::size_t h = 0; h < band.hours.size() && h < rows.size(); ++h)
            band.hours[h] = band_class(rule, band.freq_mhz, rows[h].bands[b].values.prcv, rows[h].muf, rows[h].luf);
        day.bands.push_back(band);
    }
    return day;
}

}  // namespace

namespace {

// The method's maps: without a method given (--method, the defaults file) the CCIR maps' method
// where they are found, else MAXIMUF as before; a method of 3 or -3 needs them. False with one
// line on err when it cannot have them.
bool choose_ccir(const PredictOptions& o, Settings& state, std::ostream& err) {
    const bool told = o.method_set || !o.defaults_file.empty();
    const bool wants = state.method_code == 3 || state.method_code == -3;
    if (told && !wants) return true;
    // Read once a process: a batch's lines (run on several threads) all take the first load.
    static CcirLoads loads;
    const std::shared_ptr<const CcirLoad> load = loads.load(o.ccir_dir);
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

std::string version_text(const PredictOptions& o) {
    const platform::CcirSearch search = platform::find_ccir_dir(o.ccir_dir);
    return std::string("skyhop-predict ") + SKYHOP_VERSION +
           "\nCCIR maps: " + (search.found.empty() ? "not found" : search.found) + "\n";
}

}  // namespace

int run_predict(const PredictOptions& given, std::ostream& out, std::ostream& err) {
    PredictOptions o = given;
    if (!resolve_station_calls(o, err)) return 2;
    Settings state = start_settings();
    if (!o.defaults_file.empty() && !load_defaults(o.defaults_file, state, err)) return 2;
    apply_flags(o, state);
    if (!choose_sunspot_number(o, state, err)) return 2;
    if (!choose_ccir(o, state, err)) return 2;
    SeaChoice sea;
    if (!choose_sea(o, sea, err)) return 2;
    if (o.area) return run_area(o, state, sea, out, err);
    std::vector<Row> rows = predict_rows(o, state, lookup_of(sea));
    if (o.mode_set) add_reliability(rows, o);

    GreatCirclePath path;
    great_circle_path(state.home_lat, state.home_lon, o.dx_lat, o.dx_lon, o.long_path, path);
    if (!o.plot_file.empty()) {
        DayPlotRequest day = day_of(rows, class_rule(o));
        day.title = date_text(o) + "  SSN " + fixed(state.sunspot_number, 0, 0) + "  " +
                    method_name(state.method_code) + "  " + fixed(state.tx_power_w, 0, 0) + " W";
        day.subtitle = "home " + position_text(state.home_lat, state.home_lon) + "  DX " +
                       position_text(o.dx_lat, o.dx_lon) + (o.long_path ? "  long path " : "  short path ") +
                       fixed(path.range_km, 0, 0) + " km, azimuth " + fixed(path.azimuth_deg, 0, 1) +
                       " deg; MUF, LUF and E cutoff over UTC";
        if (!save_picture("--plot", o.plot_file, day_plot_picture(day), err)) return 2;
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
// such line's.
struct BatchFiles {
    Settings start;  // the start settings with the defaults file read over them
    SeaChoice sea;
    std::once_flag atlas_once;
    std::unique_ptr<Atlas> atlas;
    std::string atlas_fault;  // the lines the atlas's reading wrote on err
};

std::shared_ptr<BatchFiles> load_batch_files(const PredictOptions& o, std::ostream& err) {
    auto files = std::make_shared<BatchFiles>();
    files->start = start_settings();
    if (!o.defaults_file.empty() && !load_defaults(o.defaults_file, files->start, err)) return nullptr;
    if (!choose_sea(o, files->sea, err)) return nullptr;
    return files;
}

// As run_predict over files loaded once, in the order it takes its steps; csv or json only. CSV:
// the rows without the header, each after csv_prefix, appended to text.
int run_predict_line(const PredictOptions& given, BatchFiles& files, std::string& text, std::ostream& err,
                     std::string_view csv_prefix) {
    PredictOptions o = given;
    if (!o.home_call.empty() || !o.dx_call.empty()) {
        std::call_once(files.atlas_once, [&files] {
            auto atlas = std::make_unique<Atlas>();
            std::ostringstream fault;
            if (load_station_atlas(*atlas, fault))
                files.atlas = std::move(atlas);
            else
                files.atlas_fault = fault.str();
        });
        if (!files.atlas) {
            err << files.atlas_fault;
            return 2;
        }
        if (!place_station_calls(o, *files.atlas, err)) return 2;
    }
    Settings state = files.start;
    apply_flags(o, state);
    if (!choose_sunspot_number(o, state, err)) return 2;
    if (!choose_ccir(o, state, err)) return 2;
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
    text.reserve(text.size() + rows.size() * (csv_prefix.size() + 64 + 56 * static_cast<std::size_t>(state.band_count)));
    for (const Row& r : rows) {
        text += csv_prefix;
        append_csv_row(text, r, o.mode_set);
    }
    return 0;
}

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
        if (options.get_ccir) return get_ccir(options.ccir_origin.empty() ? CCIR_ORIGIN : options.ccir_origin, err);
        if (!options.batch_file.empty()) return run_batch(args, options, out, err);
        return run_predict(options, out, err);
    } catch (const std::bad_alloc&) {
        err << "skyhop-predict: out of memory\n";
        return 1;
    } catch (const std::exception& e) {
        err << "skyhop-predict: " << e.what() << '\n';
        return 1;
    }
}
