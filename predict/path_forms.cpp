// One path's rows as CSV, JSON and the text table. One list of columns drives all three forms.
#include "predict/path_forms.h"

#include <cmath>
#include <cstddef>
#include <iterator>
#include <ostream>
#include <string>

#include "core/fixed_text.h"
#include "core/json.h"
#include "core/text.h"
#include "engine/reliability.h"
#include "predict/predict_forms.h"

using predict_forms::fixed;
using predict_forms::method_name;

namespace {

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

constexpr RowColumn ROW_COLUMNS[] = {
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
constexpr BandColumn BAND_COLUMNS[] = {
    {"f", false, "     MHz", {8, 2}, {}, [](const BandRow& b) { return b.freq_mhz; }},
    {"ltx", false, "      Ltx", {9, 2}, {}, [](const BandRow& b) { return b.values.ltx; }},
    {"lrx", false, "     Lrx", {8, 2}, {}, [](const BandRow& b) { return b.values.lrx; }},
    {"lref", false, "    Lref", {8, 2}, {}, [](const BandRow& b) { return b.values.lref; }},
    {"labs", false, "    Labs", {8, 2}, {}, [](const BandRow& b) { return b.values.labs; }},
    {"prcv", false, "    Prcv", {8, 2}, {10, 1}, [](const BandRow& b) { return b.values.prcv; }},
    {"open", true, "", {}, {}, [](const BandRow& b) { return b.open ? real(1) : real(0); }},
};

// A JSON member of a column: whole columns as integers, the rest with 4 decimals.
void json_column(JsonObject& object, const char* name, bool whole, real value) {
    if (whole)
        object.whole(name, std::lround(value));
    else
        object.number(name, value, 4);
}

// CSV values: whole columns as integers, the rest with 4 decimals.
char* put_column(char* at, bool whole, real value) { return whole ? put_whole(at, value) : put_fixed(at, value, 4); }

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

}  // namespace

std::string csv_header(int band_count, bool with_rel) {
    std::string line;
    for (const RowColumn& c : ROW_COLUMNS) (line += line.empty() ? "" : ",") += c.name;
    for (int i = 1; i <= band_count; ++i)
        for (const BandColumn& c : BAND_COLUMNS) ((line += ',') += c.name) += std::to_string(i);
    if (with_rel)
        for (int i = 1; i <= band_count; ++i) (line += ",rel") += std::to_string(i);
    line += '\n';
    return line;
}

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
    std::string line = csv_header(band_count, with_rel);
    out << line;
    for (const Row& r : rows) {
        line.clear();
        append_csv_row(line, r, with_rel);
        out << line;
    }
}

void print_json(std::ostream& out, const PredictOptions& o, const Settings& s, const GreatCirclePath& path,
                const std::string& sea, const std::vector<Row>& rows) {
    std::string text = "{\n  \"inputs\": " + predict_forms::json_inputs(o, s, sea, true) + ",\n  \"path\": " +
                       JsonObject(JSON_SPACED)
                           .number("range_km", path.range_km, 4)
                           .number("range_nm", path.range_nm, 4)
                           .number("azimuth_deg", path.azimuth_deg, 4)
                           .flag("long_path", o.long_path)
                           .done() +
                       ",\n  \"rows\": [";
    out << text;
    // One object a row, its bands an array of objects; the two objects are reused from row to row.
    JsonObject row(JSON_SPACED), band(JSON_SPACED);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        row.reset();
        for (const RowColumn& c : ROW_COLUMNS) json_column(row, c.name, c.whole, c.value(r));
        std::string& bands = row.name("bands") += '[';
        for (std::size_t b = 0; b < r.bands.size(); ++b) {
            band.reset();
            for (const BandColumn& c : BAND_COLUMNS) json_column(band, c.name, c.whole, c.value(r.bands[b]));
            // The reliability prints with two decimals, 0.00 to 1.00: finer steps than a hundredth
            // would claim a precision the estimate does not have.
            if (o.mode_set) band.number("rel", r.bands[b].rel, 2);
            if (b) bands += ", ";
            band.append_to(bands);
        }
        bands += ']';
        text = i ? ",\n    " : "\n    ";
        row.append_to(text);
        out << text;
    }
    out << "\n  ]\n}\n";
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
