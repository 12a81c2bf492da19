// skyhop-predict --batch's lines: the two input forms (CSV with a header row, JSON Lines), their
// columns, and a line turned into the single run's options and run over the batch's files. Each
// line's answer is its rows as the batch writes them, or its error record's message.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "predict/predict_cli.h"

namespace batch_lines {

// A request is a few hundred bytes; a line beyond this is a mistake (a file with no line ends), and
// holding it whole would let one line take the memory a million lines must not.
constexpr std::size_t MAX_LINE_BYTES = std::size_t{64} * 1024;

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
    std::vector<int> header;          // CSV: the column of each field
    std::shared_ptr<RunFiles> files;  // read once, before any line
};

// What a line answers: its rows, or the error record's message.
struct Answer {
    std::string id;
    std::size_t line = 0;
    bool failed = false;
    std::string text;  // the rows as written (failed: the message)
};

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

// The command line's flags less the batch's own (--batch, --threads), each with its value.
std::vector<SharedFlag> shared_flags(const std::vector<std::string>& args);
// Blanks, tabs and CRs alone.
bool blank_line(std::string_view line);
// The CSV header row: each field a column name, each at most once. Empty when it reads, else why.
std::string read_csv_header(std::string_view line, std::vector<int>& columns);
// One line answered: parsed (with the worker's own parses), run and written as the batch writes it.
Answer answer_line(const Batch& b, std::size_t line_no, const std::string& line, bool too_long, SharedParses& parses);
// A failed line's record, in the output's form.
std::string error_record(const Answer& a, bool json_out);
// A failed line's line for err: "skyhop-predict: --batch FILE: line N: why".
std::string failed_line_note(const Batch& b, const Answer& a);

}  // namespace batch_lines
