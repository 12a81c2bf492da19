// skyhop-predict --batch's lines: the two input forms read, each line turned into the options of one
// run, parsed as the single run parses its command line, and run over the batch's files.
#include "predict/batch_lines.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <exception>
#include <new>
#include <sstream>
#include <utility>

#include "core/json.h"

namespace batch_lines {

namespace {

// The columns a line may give, named as the flags are (min_elev for --min-elev). A column given
// replaces the command line's flags of its group: a line's --flux replaces a shared --ssn, a
// line's --utc a shared --local.
struct Column {
    const char* name;
    const char* flag;  // nullptr: id, which is no flag
    std::array<const char*, 2> replaces;
};
constexpr Column COLUMNS[] = {
    {"id", nullptr, {}},
    {"home", "--home", {"--home"}},
    {"dx", "--dx", {"--dx"}},
    {"long", "--long", {"--long"}},
    {"date", "--date", {"--date"}},
    {"local", "--local", {"--local", "--utc"}},
    {"utc", "--utc", {"--local", "--utc"}},
    {"ssn", "--ssn", {"--ssn", "--flux"}},
    {"flux", "--flux", {"--ssn", "--flux"}},
    {"method", "--method", {"--method"}},
    {"power", "--power", {"--power"}},
    {"min_elev", "--min-elev", {"--min-elev"}},
};
constexpr std::size_t COLUMN_COUNT = std::size(COLUMNS);
constexpr std::size_t ID_COLUMN = 0;
constexpr std::size_t LONG_COLUMN = 3;

// A line's values by column; an empty text is a column not given (an empty CSV cell, a JSON null).
using Values = std::array<std::string, COLUMN_COUNT>;

int column_of(std::string_view name) {
    for (std::size_t c = 0; c < COLUMN_COUNT; ++c)
        if (name == COLUMNS[c].name) return static_cast<int>(c);
    return -1;
}

std::string column_names() {
    std::string names;
    for (const Column& c : COLUMNS) names += (names.empty() ? "" : ", ") + std::string(c.name);
    return names;
}

std::string lower(std::string_view text) {
    std::string t(text);
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t;
}

bool blank(char c) { return c == ' ' || c == '\t'; }

// ---- CSV ------------------------------------------------------------------------------------------

// One line's fields: separated by commas, blanks around a field dropped, a field in double quotes
// taking commas and "" for a quote. A quoted field ends on its line (a request is one line).
bool csv_fields(std::string_view line, std::vector<std::string>& fields, std::string& why) {
    fields.clear();
    std::size_t i = 0;
    for (;;) {
        while (i < line.size() && blank(line[i])) ++i;
        std::string field;
        if (i < line.size() && line[i] == '"') {
            for (++i;; ++i) {
                if (i >= line.size()) {
                    why = "a quoted field has no closing quote";
                    return false;
                }
                if (line[i] == '"') {
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        field += '"';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line[i];
            }
            while (i < line.size() && blank(line[i])) ++i;
            if (i < line.size() && line[i] != ',') {
                why = "text after a quoted field";
                return false;
            }
        } else {
            const std::size_t comma = std::min(line.find(',', i), line.size());
            field = std::string(line.substr(i, comma - i));
            while (!field.empty() && blank(field.back())) field.pop_back();
            i = comma;
        }
        fields.push_back(std::move(field));
        if (i >= line.size()) return true;
        ++i;  // the comma
    }
}

// A field as CSV writes it: quoted when it holds a comma, a quote, a line end or edge blanks.
std::string csv_field(const std::string& text) {
    const bool plain = text.find_first_of(",\"\r\n") == std::string::npos &&
                       (text.empty() || (!blank(text.front()) && !blank(text.back())));
    if (plain) return text;
    std::string quoted = "\"";
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + '"';
}

// ---- JSON Lines -----------------------------------------------------------------------------------

// One flat object a line: its names the columns, its values strings, numbers (kept as written),
// true, false or null (a column not given). Nothing else: a request has no nested parts.
class JsonLine {
  public:
    explicit JsonLine(std::string_view text) : t_(text) {}

    bool object(Values& values, std::string& why) {
        std::array<bool, COLUMN_COUNT> seen{};
        skip();
        if (!take('{')) return fail(why, "not a JSON object");
        skip();
        if (!take('}')) {
            for (;;) {
                std::string name, value;
                skip();
                if (!string(name, why)) return false;
                skip();
                if (!take(':')) return fail(why, "expected ':' after \"" + name + "\"");
                skip();
                if (!scalar(name, value, why)) return false;
                const int c = column_of(name);
                if (c < 0) return fail(why, "unknown name \"" + name + "\" (the names are " + column_names() + ")");
                if (seen[static_cast<std::size_t>(c)]) return fail(why, "\"" + name + "\" given twice");
                seen[static_cast<std::size_t>(c)] = true;
                values[static_cast<std::size_t>(c)] = std::move(value);
                skip();
                if (take('}')) break;
                if (!take(',')) return fail(why, "expected ',' or '}' after the value of \"" + name + "\"");
            }
        }
        skip();
        if (i_ < t_.size()) return fail(why, "text after the object");
        return true;
    }

  private:
    std::string_view t_;
    std::size_t i_ = 0;

    static bool fail(std::string& why, std::string text) {
        why = std::move(text);
        return false;
    }
    void skip() {
        while (i_ < t_.size() && (blank(t_[i_]) || t_[i_] == '\r')) ++i_;
    }
    bool take(char c) {
        if (i_ >= t_.size() || t_[i_] != c) return false;
        ++i_;
        return true;
    }
    bool word(std::string_view w) {
        if (t_.substr(i_, w.size()) != w) return false;
        i_ += w.size();
        return true;
    }
    std::size_t digits() {
        const std::size_t start = i_;
        while (i_ < t_.size() && t_[i_] >= '0' && t_[i_] <= '9') ++i_;
        return i_ - start;
    }

    // The value of `name`, as the text its flag would be given.
    bool scalar(const std::string& name, std::string& value, std::string& why) {
        if (i_ < t_.size() && t_[i_] == '"') return string(value, why);
        for (const std::string_view literal : {"true", "false", "null"}) {
            if (word(literal)) {
                value = literal == "null" ? "" : std::string(literal);  // null: the column not given
                return true;
            }
        }
        const std::size_t start = i_;
        take('-');
        const std::size_t whole = digits();
        bool ok = whole > 0 && !(whole > 1 && t_[start + (t_[start] == '-' ? 1 : 0)] == '0');
        if (ok && take('.')) ok = digits() > 0;
        if (ok && (take('e') || take('E'))) {
            if (!take('+')) take('-');
            ok = digits() > 0;
        }
        if (!ok) {
            i_ = start;
            return fail(why, "the value of \"" + name + "\" is not a string, number, true, false or null");
        }
        value = std::string(t_.substr(start, i_ - start));
        return true;
    }

    static void append_utf8(std::string& out, unsigned code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    bool hex4(unsigned& code) {
        if (i_ + 4 > t_.size()) return false;
        code = 0;
        for (int k = 0; k < 4; ++k) {
            const int c = std::tolower(static_cast<unsigned char>(t_[i_++]));
            const int d = c >= '0' && c <= '9' ? c - '0' : (c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1);
            if (d < 0) return false;
            code = code * 16 + static_cast<unsigned>(d);
        }
        return true;
    }

    bool escape(std::string& out) {
        if (i_ >= t_.size()) return false;
        const char c = t_[i_++];
        constexpr std::string_view FROM = "\"\\/bfnrt", TO = "\"\\/\b\f\n\r\t";
        if (const std::size_t k = FROM.find(c); k != std::string_view::npos) {
            out += TO[k];
            return true;
        }
        unsigned code = 0;
        if (c != 'u' || !hex4(code)) return false;
        if (code >= 0xD800 && code < 0xDC00) {  // a surrogate pair's first half: the second follows
            unsigned low = 0;
            if (!word("\\u") || !hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        } else if (code >= 0xDC00 && code <= 0xDFFF) {
            return false;
        }
        append_utf8(out, code);
        return true;
    }

    bool string(std::string& out, std::string& why) {
        out.clear();
        if (!take('"')) return fail(why, "expected a name in double quotes");
        for (;;) {
            if (i_ >= t_.size()) return fail(why, "a string has no closing quote");
            const char c = t_[i_++];
            if (c == '"') return true;
            if (static_cast<unsigned char>(c) < 0x20) return fail(why, "a control character inside a string");
            if (c != '\\')
                out += c;
            else if (!escape(out))
                return fail(why, "a bad escape in a string");
        }
    }
};

// ---- one line, one run ----------------------------------------------------------------------------

// The single run's argument list for a line: the command line's flags less those a column
// replaces, then the columns' flags in column order, the output as CSV unless --format says.
// The columns a line gives, one bit each.
unsigned given_columns(const Values& values) {
    unsigned given = 0;
    for (std::size_t c = 0; c < COLUMN_COUNT; ++c)
        if (COLUMNS[c].flag != nullptr && !values[c].empty()) given |= 1U << c;
    return given;
}

// The shared flags a line with the `given` columns keeps (those of the columns' settings left
// out), with --format csv at the end when the command line has no --format.
std::vector<std::string> kept_shared_args(const Batch& b, unsigned given) {
    std::vector<std::string> replaced;
    for (std::size_t c = 0; c < COLUMN_COUNT; ++c)
        if ((given >> c) & 1U)
            for (const char* flag : COLUMNS[c].replaces)
                if (flag != nullptr) replaced.emplace_back(flag);
    std::vector<std::string> args;
    bool format = false;
    for (const SharedFlag& f : b.shared) {
        if (std::find(replaced.begin(), replaced.end(), f.flag) != replaced.end()) continue;
        format = format || f.flag == "--format";
        args.insert(args.end(), f.args.begin(), f.args.end());
    }
    if (!format) {
        args.emplace_back("--format");
        args.emplace_back("csv");
    }
    return args;
}

// The flags of the line's own columns. Empty with why for a long that is no yes or no.
std::vector<std::string> column_args(const Values& values, std::string& why) {
    std::vector<std::string> args;
    for (std::size_t c = 0; c < COLUMN_COUNT; ++c) {
        if (COLUMNS[c].flag == nullptr || values[c].empty()) continue;
        if (c == LONG_COLUMN) {
            const std::string v = lower(values[c]);
            if (v == "true" || v == "1") {
                args.emplace_back("--long");
            } else if (v != "false" && v != "0") {
                why = "long: must be true, false, 1 or 0, got \"" + values[c] + "\"";
                return {};
            }
            continue;
        }
        args.emplace_back(COLUMNS[c].flag);
        args.push_back(values[c]);
    }
    return args;
}

bool parse_line(const Batch& b, const Values& values, SharedParses& parses, PredictOptions& options, std::string& why) {
    const std::vector<std::string> own = column_args(values, why);
    if (!why.empty()) return false;
    const unsigned given = given_columns(values);
    auto found = parses.find(given);
    if (found == parses.end()) {
        found = parses.emplace(given, SharedParse{}).first;
        SharedParse& shared = found->second;
        shared.read = parse_predict_flags(kept_shared_args(b, given), shared.options, shared.error);
    }
    if (!found->second.read) {
        why = found->second.error;
        return false;
    }
    return parse_more_predict_args(found->second.options, own, options, why);
}

// The run's messages without the program's name, one line: what an error record carries.
std::string message_of(const std::string& err) {
    constexpr std::string_view NAME = "skyhop-predict: ";
    std::string message;
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(NAME, 0) == 0) line.erase(0, NAME.size());
        if (!line.empty()) message += (message.empty() ? "" : "; ") + line;
    }
    return message.empty() ? "failed" : message;
}

// The single run's output as the batch writes it. CSV: each row after the header with the id
// first. JSON: the object on one line (every line end and the indent after it dropped, a blank
// kept after a comma; no string holds a raw line end) with the id as its first member.
std::string batch_rows(const std::string& id, const std::string& single, bool json_out) {
    std::string rows;
    if (json_out) {
        rows = "{\"id\": " + json_string(id) + ", ";
        for (std::size_t i = single.find('{') + 1; i < single.size(); ++i) {
            if (single[i] != '\n') {
                rows += single[i];
                continue;
            }
            while (i + 1 < single.size() && single[i + 1] == ' ') ++i;
            if (rows.back() == ',') rows += ' ';  // as the members of one line are set apart
        }
        return rows + '\n';
    }
    const std::string id_field = csv_field(id) + ',';
    std::size_t start = single.find('\n');
    while (start != std::string::npos && start + 1 < single.size()) {
        const std::size_t end = single.find('\n', start + 1);
        rows += id_field;
        rows.append(single, start + 1, (end == std::string::npos ? single.size() : end + 1) - (start + 1));
        start = end;
    }
    return rows;
}

// The line's values, in either form. False with why.
bool line_values(const Batch& b, const std::string& line, Values& values, std::string& why) {
    if (b.form == InputForm::JSON_LINES) return JsonLine(line).object(values, why);
    std::vector<std::string> fields;
    const bool read = csv_fields(line, fields, why);
    // The fields before a fault still give the id its error record names.
    for (std::size_t f = 0; f < fields.size() && f < b.header.size(); ++f)
        values[static_cast<std::size_t>(b.header[f])] = fields[f];
    if (!read) return false;
    if (fields.size() != b.header.size()) {
        why = std::to_string(fields.size()) + " fields where the header has " + std::to_string(b.header.size());
        return false;
    }
    return true;
}

// The run of one parsed line: true with its rows as the batch writes them in a.text.
bool run_line(const Batch& b, const PredictOptions& options, Answer& a, std::ostringstream& err) {
    try {
        std::string text;
        if (b.json_out) {
            if (run_predict_line(options, *b.files, text, err, {}) != 0) return false;
            a.text = batch_rows(a.id, text, true);
        } else {
            if (run_predict_line(options, *b.files, a.text, err, csv_field(a.id) + ',') != 0) return false;
        }
        return true;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        // As the single run reports what it did not foresee.
        a.text.clear();
        err << "skyhop-predict: " << e.what() << '\n';
        return false;
    }
}

}  // namespace

bool blank_line(std::string_view line) {
    return std::all_of(line.begin(), line.end(), [](char c) { return blank(c) || c == '\r'; });
}

// The header row: each field a column name, each at most once. Empty when it reads.
std::string read_csv_header(std::string_view line, std::vector<int>& columns) {
    std::vector<std::string> names;
    std::string why;
    if (!csv_fields(line, names, why)) return why;
    columns.clear();
    for (const std::string& name : names) {
        const int c = column_of(lower(name));
        if (c < 0) return "unknown column \"" + name + "\" (the columns are " + column_names() + ")";
        if (std::find(columns.begin(), columns.end(), c) != columns.end()) return "column \"" + name + "\" given twice";
        columns.push_back(c);
    }
    return "";
}

std::vector<SharedFlag> shared_flags(const std::vector<std::string>& args) {
    std::vector<SharedFlag> flags;
    for (std::size_t i = 0; i < args.size(); ++i) {
        SharedFlag f;
        const std::string& a = args[i];
        const std::size_t eq = a.rfind("--", 0) == 0 ? a.find('=') : std::string::npos;
        f.flag = a.substr(0, eq);
        f.args.push_back(a);
        if (eq == std::string::npos && predict_flag_takes_value(f.flag) && i + 1 < args.size())
            f.args.push_back(args[++i]);
        if (f.flag != "--batch" && f.flag != "--threads") flags.push_back(std::move(f));  // the batch's own
    }
    return flags;
}

Answer answer_line(const Batch& b, std::size_t line_no, const std::string& line, bool too_long, SharedParses& parses) {
    Answer a;
    a.line = line_no;
    a.failed = true;
    try {
        Values values;
        std::string why;
        if (too_long) {
            a.text = "line longer than " + std::to_string(MAX_LINE_BYTES) + " bytes";
        } else if (!line_values(b, line, values, why)) {
            a.text = why;
        } else {
            a.id = values[ID_COLUMN].empty() ? std::to_string(line_no) : values[ID_COLUMN];
            // The line's flags parsed as the single run parses them, and run over the files the
            // batch read once; its messages are the single run's.
            PredictOptions options;
            std::ostringstream err;
            if (!parse_line(b, values, parses, options, why)) {
                a.text = why;
            } else if (run_line(b, options, a, err)) {
                a.failed = false;
            } else {
                a.text = message_of(err.str());
            }
        }
        if (a.id.empty()) a.id = values[ID_COLUMN].empty() ? std::to_string(line_no) : values[ID_COLUMN];
    } catch (const std::bad_alloc&) {
        a.failed = true;
        a.text = "out of memory";
    }
    if (a.id.empty()) a.id = std::to_string(line_no);
    return a;
}

std::string error_record(const Answer& a, bool json_out) {
    if (json_out)
        return "{\"id\": " + json_string(a.id) + ", \"line\": " + std::to_string(a.line) +
               ", \"error\": " + json_string(a.text) + "}\n";
    // The message always quoted, whatever it holds: a reader can tell the record by its second field
    // and take the rest of the line as one field.
    std::string quoted = "\"";
    for (char c : a.text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return csv_field(a.id) + ",error," + std::to_string(a.line) + ',' + quoted + "\"\n";
}

std::string failed_line_note(const Batch& b, const Answer& a) {
    return "skyhop-predict: " + b.label + ": line " + std::to_string(a.line) + ": " + a.text + '\n';
}
}  // namespace batch_lines
