// skyhop-predict --batch: the two input forms read line by line, each line turned into the flag
// list of one run and run through predict_main on a pool of workers, the answers written in input
// order as each one at the head of the window is done.
#include "predict/batch.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/cpus.h"
#include "platform/options.h"
#include "predict/predict_cli.h"
#include "predict/predict_forms.h"

namespace {

// A request is a few hundred bytes; a line beyond this is a mistake (a file with no line ends), and
// holding it whole would let one line take the memory a million lines must not.
constexpr std::size_t MAX_LINE_BYTES = 64 * 1024;
// Lines a worker takes at one turn of the input, when they are there to take: one turn a line
// made the workers queue on the input, each line waiting for the last reader's wake-up, and on 15
// cores that set the pace at a few microseconds a line whatever the lines' work.
constexpr std::size_t LINES_PER_TURN = 8;
// Lines read ahead of the one being written, per worker: enough that a slow line at the head does
// not idle the others, few enough that memory stays flat whatever the length of the input.
constexpr std::size_t WINDOW_PER_WORKER = 4 * LINES_PER_TURN;

// The columns a line may give, named as the flags are (min_elev for --min-elev). A column given
// replaces the command line's flags of its group: a line's --flux replaces a shared --ssn, a
// line's --utc a shared --local.
struct Column {
    const char* name;
    const char* flag;  // nullptr: id, which is no flag
    std::array<const char*, 2> replaces;
};
const Column COLUMNS[] = {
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

bool blank_line(std::string_view line) {
    return std::all_of(line.begin(), line.end(), [](char c) { return blank(c) || c == '\r'; });
}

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

// The header row: each field a column name, each at most once. Empty when it reads.
std::string csv_header(std::string_view line, std::vector<int>& columns) {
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

enum class InputForm { CSV, JSON_LINES };

// One flag of the command line with its value as it was typed: one argument ("--ssn=100",
// "--long") or two ("--ssn", "100").
struct SharedFlag {
    std::string flag;
    std::vector<std::string> args;
};

struct Batch {
    std::string label;               // "--batch FILE", for the messages on err
    std::vector<SharedFlag> shared;  // the command line without --batch
    bool json_out = false;
    InputForm form = InputForm::CSV;
    std::vector<int> header;  // CSV: the column of each field
    std::shared_ptr<BatchFiles> files;  // read once, before any line
};

// What a line answers: its rows, or the error record's message.
struct Answer {
    std::string id;
    std::size_t line = 0;
    bool failed = false;
    std::string text;  // the rows as written (failed: the message)
};

std::vector<SharedFlag> shared_flags(const std::vector<std::string>& args) {
    std::vector<SharedFlag> flags;
    for (std::size_t i = 0; i < args.size(); ++i) {
        SharedFlag f;
        const std::string& a = args[i];
        const std::size_t eq = a.rfind("--", 0) == 0 ? a.find('=') : std::string::npos;
        f.flag = a.substr(0, eq);
        f.args.push_back(a);
        if (eq == std::string::npos && predict_flag_takes_value(f.flag) && i + 1 < args.size()) f.args.push_back(args[++i]);
        if (f.flag != "--batch" && f.flag != "--threads") flags.push_back(std::move(f));  // the batch's own
    }
    return flags;
}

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

// The single run a line stands for: the shared flags it keeps, then its columns. (--format,
// appended to the shared ones, can neither fail nor change what a column's flag does, so its place
// in the list does not matter.)
std::vector<std::string> line_args(const Batch& b, const Values& values, std::string& why) {
    std::vector<std::string> own = column_args(values, why);
    if (!why.empty()) return {};
    std::vector<std::string> all = kept_shared_args(b, given_columns(values));
    all.insert(all.end(), own.begin(), own.end());
    return all;
}

// The shared flags a line keeps, parsed once for each set of columns the lines give: a line is
// then parsed as its own columns alone over that, as the single run would parse the whole (a
// line's columns replace the shared flags of their settings, so no single-use flag comes twice).
// A worker's own, so no lock is taken for it.
struct SharedParse {
    bool read = false;
    PredictOptions options;
    std::string error;
};
using SharedParses = std::map<unsigned, SharedParse>;

bool parse_line(const Batch& b, const Values& values, SharedParses& parses, PredictOptions& options,
                std::string& why) {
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
        rows = "{\"id\": " + predict_forms::json_text(id) + ", ";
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

Answer answer_line(const Batch& b, std::size_t line_no, const std::string& line, bool too_long,
                   SharedParses& parses) {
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
        return "{\"id\": " + predict_forms::json_text(a.id) + ", \"line\": " + std::to_string(a.line) +
               ", \"error\": " + predict_forms::json_text(a.text) + "}\n";
    // The message always quoted, whatever it holds: a reader can tell the record by its second field
    // and take the rest of the line as one field.
    std::string quoted = "\"";
    for (char c : a.text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return csv_field(a.id) + ",error," + std::to_string(a.line) + ',' + quoted + "\"\n";
}

// ---- the input, the workers and the writer ---------------------------------------------------------

// One line of at most MAX_LINE_BYTES (a line end of CR LF or LF, the last line with or without
// one); a longer one is read to its end and dropped, too_long set. False at the end of the input.
// lead is the line's first character other than a blank or tab (0 for none), kept even when the
// line itself is dropped, so an overlong first line still shows the input's form.
bool read_line(std::istream& in, std::string& line, bool& too_long, char& lead) {
    line.clear();
    too_long = false;
    lead = 0;
    std::streambuf* buffer = in.rdbuf();
    bool any = false;
    for (;;) {
        const int c = buffer->sbumpc();
        if (c == std::char_traits<char>::eof()) break;
        any = true;
        if (c == '\n') break;
        if (lead == 0 && c != ' ' && c != '\t') lead = static_cast<char>(c);
        if (line.size() <= MAX_LINE_BYTES)
            line += static_cast<char>(c);
        else
            too_long = true;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    too_long = too_long || line.size() > MAX_LINE_BYTES;
    if (too_long) line.clear();
    return any;
}

bool read_line(std::istream& in, std::string& line, bool& too_long) {
    char lead;
    return read_line(in, line, too_long, lead);
}

struct Slot {
    bool done = false;
    Answer answer;
};

// The lines in flight and the parties that share them. There is no reader or writer thread: each
// worker reads its own next line (one at a time), answers it, and the worker that finishes the
// line at the head writes every finished line from there. With a reader and a writer handing
// lines over, each line cost two or three thread wake-ups, and on a loaded machine those, not the
// predictions, set the pace. Held by pointer so workers left blocked on standard input after the
// output failed still hold what they touch.
struct Window {
    Batch batch;
    std::istream* in = nullptr;
    std::ostream *out = nullptr, *err = nullptr;

    std::mutex input;       // held by the one worker reading; the rest wait their turn here
    std::size_t line_no = 0;  // the input's line count, under `input`
    std::string first_line;  // JSON Lines: the line the form was seen in, a request not yet taken
    bool first_pending = false;
    bool first_too_long = false;  // that line was over the limit: its answer is the error record

    std::mutex lock;  // everything below
    std::condition_variable space;     // the reader waits for the head to be written
    std::condition_variable finished;  // run_batch waits for the workers to be done
    std::vector<Slot> slots;        // line n is slot n % size, free once line n - size is written
    std::size_t read = 0, written = 0;
    bool input_ended = false, writing = false, stopped = false, any_failed = false;
};

// One line taken from the input: its place in the batch and in the input.
struct TakenLine {
    std::size_t index = 0, line_no = 0;
    std::string text;
    bool too_long = false;
};

// The next requests of the input (blank lines passed over) once the window has room, each as
// line `index` of the batch: the first waits for the input, the others (up to LINES_PER_TURN) are
// taken only while the input already holds more and the window has room, so a caller on a pipe
// that waits for each answer is never kept waiting for a line it has not sent. False when the
// input has ended or the batch stopped before the first.
bool next_lines(Window& w, std::vector<TakenLine>& taken) {
    taken.clear();
    const std::lock_guard<std::mutex> turn(w.input);
    {
        std::unique_lock<std::mutex> hold(w.lock);
        w.space.wait(hold, [&] { return w.stopped || w.read - w.written < w.slots.size(); });
        if (w.stopped || w.input_ended) return false;
    }
    std::size_t room = 1;  // the window's room, known after the first line
    for (;;) {
        TakenLine line;
        bool got = false;
        if (w.first_pending) {
            w.first_pending = false;
            line.text.swap(w.first_line);
            line.too_long = w.first_too_long;
            got = true;
        } else {
            while ((got = read_line(*w.in, line.text, line.too_long))) {
                ++w.line_no;
                if (line.too_long || !blank_line(line.text)) break;
            }
        }
        const std::lock_guard<std::mutex> hold(w.lock);
        if (!got) {
            w.input_ended = true;
            return !taken.empty();
        }
        line.line_no = w.line_no;
        line.index = w.read++;
        taken.push_back(std::move(line));
        if (taken.size() == 1) room = w.slots.size() - (w.read - 1 - w.written);
        if (taken.size() >= std::min(room, LINES_PER_TURN) || w.in->rdbuf()->in_avail() <= 0) return true;
    }
}

// Writes the finished lines from the head on, each run flushed at once so a caller on a pipe reads
// an answer before it writes the next line. Called with the lock held by the worker that finished
// the head; one writer at a time, and it looks again after each run, so a line finished meanwhile
// by another worker is not left behind.
void write_from_head(Window& w, std::unique_lock<std::mutex>& hold) {
    if (w.writing || w.stopped) return;
    w.writing = true;
    std::vector<Answer> ready;
    for (;;) {
        for (std::size_t n = w.written; n < w.read && w.slots[n % w.slots.size()].done; ++n) {
            Slot& s = w.slots[n % w.slots.size()];
            ready.push_back(std::move(s.answer));
            s.done = false;
        }
        if (ready.empty()) break;
        hold.unlock();
        errno = 0;
        bool failed = false;
        for (const Answer& a : ready) {
            if (a.failed) {
                failed = true;
                *w.out << error_record(a, w.batch.json_out);
                *w.err << "skyhop-predict: " << w.batch.label << ": line " << a.line << ": " << a.text << '\n';
            } else {
                *w.out << a.text;
            }
        }
        w.out->flush();
        const bool out_failed = !*w.out;
        if (out_failed) {
            const int cause = errno;
            *w.err << "skyhop-predict: the output could not be written"
                   << (cause ? std::string(": ") + std::strerror(cause) : "") << '\n';
        }
        hold.lock();
        w.any_failed = w.any_failed || failed;
        w.written += ready.size();
        ready.clear();
        w.stopped = w.stopped || out_failed;
        w.space.notify_one();
        if (out_failed) break;
    }
    w.writing = false;
}

void work(const std::shared_ptr<Window>& window) {
    Window& w = *window;
    std::vector<TakenLine> taken;
    std::vector<Answer> answers;
    SharedParses parses;
    while (next_lines(w, taken)) {
        answers.clear();
        for (const TakenLine& line : taken)
            answers.push_back(answer_line(w.batch, line.line_no, line.text, line.too_long, parses));
        std::unique_lock<std::mutex> hold(w.lock);
        bool head = false;
        for (std::size_t k = 0; k < taken.size(); ++k) {
            Slot& s = w.slots[taken[k].index % w.slots.size()];
            s.answer = std::move(answers[k]);
            s.done = true;
            head = head || taken[k].index == w.written;
        }
        if (head) write_from_head(w, hold);
    }
    // The input has ended for every worker waiting on it, or the output has failed.
    const std::lock_guard<std::mutex> hold(w.lock);
    w.space.notify_all();
    w.finished.notify_all();
}

// The shared flags run once on a fixed path before any line: a defaults file or sea mask that
// cannot be read fails every line, so it ends the batch instead, with the single run's message;
// the run's CSV header is the batch's, after the id. False with the message on err.
bool check_shared(const Batch& b, std::string& header, std::ostream& err) {
    Batch probe = b;
    probe.shared.clear();
    for (const SharedFlag& f : b.shared)
        if (f.flag != "--format") probe.shared.push_back(f);
    Values values;
    values[1] = values[2] = "0,0";
    values[4] = "01-01";
    values[6] = "00:00";
    std::string why;
    std::ostringstream out, probe_err;
    if (predict_main(line_args(probe, values, why), out, probe_err) != 0) {
        err << probe_err.str();
        return false;
    }
    header = "id," + out.str().substr(0, out.str().find('\n') + 1);
    return true;
}

}  // namespace

bool batch_flags_agree(const PredictOptions& o, std::string& error) {
    if (o.area)
        error = "--area: not with --batch";
    else if (!o.png_file.empty())
        error = "--png: not with --batch";
    else if (!o.plot_file.empty())
        error = "--plot: not with --batch";
    else if (o.step_set)
        error = "--step: not with --batch";
    else if (o.map_band_set)
        // As a single run says it: a lone frequency is a band only for --png.
        error = "--band: expected FREQ,HOME_HT_M,HOME_POL,HOME_GAIN,DX_HT_M,DX_POL,DX_GAIN, got \"" + o.map_band_text + "\"";
    else if (o.format_set && o.format != OutputFormat::CSV && o.format != OutputFormat::JSON)
        error = "--format: --batch writes csv or json";
    return error.empty();
}

int run_batch(const std::vector<std::string>& args, const PredictOptions& options, std::istream& in,
              std::ostream& out, std::ostream& err, unsigned threads) {
    const auto w = std::make_shared<Window>();
    Batch& b = w->batch;
    b.label = "--batch " + options.batch_file;
    b.shared = shared_flags(args);
    b.json_out = options.format_set && options.format == OutputFormat::JSON;
    std::string csv_header_out;
    if (!check_shared(b, csv_header_out, err)) return 2;
    b.files = load_batch_files(options, err);
    if (!b.files) return 2;

    // The form is the first non-blank character's: "{" JSON Lines, anything else a CSV header.
    std::string first;
    bool too_long = false, have_first = false;
    char lead = 0;
    while (read_line(in, first, too_long, lead)) {
        ++w->line_no;
        if (too_long || !blank_line(first)) {
            have_first = true;
            break;
        }
    }
    // A JSON Lines run has no header: an overlong first request fails alone, as any later one.
    b.form = have_first && lead == '{' ? InputForm::JSON_LINES : InputForm::CSV;
    if (have_first && b.form == InputForm::CSV) {
        const std::string why = too_long ? "the header is longer than " + std::to_string(MAX_LINE_BYTES) + " bytes"
                                         : csv_header(first, b.header);
        if (!why.empty()) {
            err << "skyhop-predict: " << b.label << ": line " << w->line_no << ": " << why << '\n';
            return 2;
        }
    }
    w->first_pending = b.form == InputForm::JSON_LINES;
    w->first_too_long = too_long;
    w->first_line = std::move(first);
    errno = 0;
    if (!b.json_out) out << csv_header_out << std::flush;
    if (!out) {
        err << "skyhop-predict: the output could not be written\n";
        return 1;
    }

    if (threads == 0) threads = options.threads != 0 ? options.threads : platform::usable_cpus();
    w->slots.resize(WINDOW_PER_WORKER * threads);
    w->in = &in;
    w->out = &out;
    w->err = &err;
    std::vector<std::thread> workers;
    workers.reserve(threads);
    for (unsigned t = 0; t < threads; ++t) workers.emplace_back(work, w);
    bool stopped = false;
    {
        // The workers end once the input has (each line answered and written) or the output
        // failed; the stop is seen here only after the last writer has set it.
        std::unique_lock<std::mutex> hold(w->lock);
        w->finished.wait(hold, [&] { return w->stopped || (w->input_ended && w->written == w->read && !w->writing); });
        stopped = w->stopped;
    }
    // A worker waiting on standard input for a line that may never come is left to the end of the
    // process once the output has failed; any other input ends or sees the stop.
    for (std::thread& t : workers) {
        if (stopped && &in == &std::cin)
            t.detach();
        else
            t.join();
    }
    if (stopped) return 1;
    return w->any_failed ? 2 : 0;
}

int run_batch(const std::vector<std::string>& args, const PredictOptions& options, std::ostream& out,
              std::ostream& err) {
    if (options.batch_file == "-") return run_batch(args, options, std::cin, out, err);
    // A FIFO or a device named here would block or never end; standard input is the way to stream.
    std::error_code ec;
    const auto status = std::filesystem::status(options.batch_file, ec);
    std::string why;
    std::ifstream file;
    if (ec)
        why = ec.message();
    else if (!std::filesystem::exists(status))
        why = std::strerror(ENOENT);
    else if (!std::filesystem::is_regular_file(status))
        why = "not a regular file";
    else if (file.open(options.batch_file, std::ios::binary); !file.is_open())
        why = std::strerror(errno);
    if (!why.empty()) {
        err << "skyhop-predict: --batch " << options.batch_file << ": cannot be read: " << why << '\n';
        return 2;
    }
    return run_batch(args, options, file, out, err);
}
