// skyhop-predict --batch: 1000 generated lines, some bad, in both input forms and both output
// forms, each line held to the single run of the same flags (its rows, or its message), on one
// worker and on many; then a table of the forms' edge cases, the refusals of the command line, a
// caller on a pipe answered line by line, and an output that cannot be written (from the start,
// and filling halfway through a file).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "predict/batch.h"
#include "predict/predict_cli.h"

namespace {

namespace fs = std::filesystem;

const std::string PROGRAM = std::string(SKYHOP_BINARY_DIR) + "/skyhop-predict";

struct Outcome {
    int status = -1;
    std::string out, err;
};

// The batch in the process over `input`, with `threads` workers (0: every core); file: `input` read
// as a regular file of its size (its lines split among the workers a segment at a time), else as
// a stream.
Outcome batch(const std::vector<std::string>& args, const std::string& input, unsigned threads = 0, bool file = false) {
    Outcome r;
    PredictOptions options;
    std::string error;
    if (!parse_predict_args(args, options, error)) {
        r.status = 2;
        r.err = error;
        return r;
    }
    std::istringstream in(input);
    std::ostringstream out, err;
    r.status = run_batch(args, options, in, out, err, threads, file ? input.size() : 0);
    r.out = out.str();
    r.err = err.str();
    return r;
}

Outcome single(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    Outcome r;
    r.status = predict_main(args, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// ---- the generated batch -------------------------------------------------------------------------

// One request: the columns it gives, by name, in a fixed order.
using Request = std::vector<std::pair<std::string, std::string>>;

const char* const NAMES[] = {"id",  "home", "dx",   "long",   "date",  "local",
                             "utc", "ssn",  "flux", "method", "power", "min_elev"};

// A small generator of its own, so the lines are the same on every machine.
struct Lcg {
    unsigned state = 12345;
    unsigned next(unsigned n) {
        state = state * 1103515245u + 12345u;
        return (state >> 16) % n;
    }
};

// 1000 lines: positions, locators and call signs, short and long paths, the 24 hours or one
// moment by either clock, sunspot number or flux, each method; and every 37th line bad in a way a
// single run refuses.
std::vector<Request> generated_requests() {
    const char* const homes[] = {"40,-75", "FN20", "IO91wm", "35.7N,139.7E", "DL1ABC", "-33.9,151.2"};
    const char* const dxs[] = {"51.5,0", "PF95", "VP8LP", "0,0", "JA1", "64.1N,21.9W", "-54.8,-68.3"};
    const char* const bad[][2] = {{"home", "abc"}, {"date", "13-01"}, {"ssn", "500"},     {"dx", "91,0"},
                                  {"method", "3"}, {"power", "-1"},   {"min_elev", "61"}, {"local", "25:00"}};
    Lcg r;
    std::vector<Request> requests;
    for (int i = 0; i < 1000; ++i) {
        Request q;
        q.emplace_back("id", "r" + std::to_string(i));
        q.emplace_back("home", homes[r.next(std::size(homes))]);
        q.emplace_back("dx", dxs[r.next(std::size(dxs))]);
        if (r.next(4) == 0) q.emplace_back("long", r.next(2) ? "true" : "0");
        if (r.next(3) == 0)
            q.emplace_back("date", "0" + std::to_string(1 + r.next(9)) + "-1" + std::to_string(r.next(10)));
        const unsigned moment = r.next(3);  // 0: the 24 hours
        if (moment > 0) q.emplace_back(moment == 1 ? "local" : "utc", std::to_string(10 + r.next(14)) + ":30");
        if (r.next(3) == 0) q.emplace_back(r.next(2) ? "ssn" : "flux", std::to_string(20 + r.next(200)));
        if (r.next(3) == 0) q.emplace_back("method", r.next(2) ? "2" : "-1");
        if (r.next(5) == 0) q.emplace_back("power", "1500");
        if (r.next(5) == 0) q.emplace_back("min_elev", "10");
        if (i % 37 == 5) {
            const auto& b = bad[r.next(std::size(bad))];
            bool replaced = false;
            for (auto& [name, value] : q)
                if (name == b[0]) value = b[1], replaced = true;
            if (!replaced) q.emplace_back(b[0], b[1]);
        }
        requests.push_back(q);
    }
    return requests;
}

std::string csv_input(const std::vector<Request>& requests) {
    std::string text;
    for (const char* name : NAMES) text += std::string(text.empty() ? "" : ",") + name;
    text += '\n';
    for (const Request& q : requests) {
        std::string line;
        for (const char* name : NAMES) {
            std::string value;
            for (const auto& [n, v] : q)
                if (n == name) value = v;
            if (value.find(',') != std::string::npos) value = '"' + value + '"';
            line += std::string(name == NAMES[0] ? "" : ",") + value;
        }
        text += line + '\n';
    }
    return text;
}

std::string jsonl_input(const std::vector<Request>& requests) {
    std::string text;
    for (const Request& q : requests) {
        std::string line = "{";
        for (const auto& [name, value] : q) {
            const bool literal = name == "long" && value == "true";
            line += (line.size() > 1 ? ", \"" : "\"") + name + "\": " + (literal ? value : '"' + value + '"');
        }
        text += line + "}\n";
    }
    return text;
}

// The single run a line stands for: the shared flags less those its columns replace (ssn and
// flux are one setting, so are local and utc), then its columns as flags.
std::vector<std::string> single_args(const std::vector<std::pair<std::string, std::string>>& shared, const Request& q,
                                     const std::string& format) {
    const std::map<std::string, std::vector<std::string>> replaces = {{"local", {"--local", "--utc"}},
                                                                      {"utc", {"--local", "--utc"}},
                                                                      {"ssn", {"--ssn", "--flux"}},
                                                                      {"flux", {"--ssn", "--flux"}},
                                                                      {"min_elev", {"--min-elev"}}};
    std::vector<std::string> dropped;
    for (const auto& [name, value] : q) {
        const auto it = replaces.find(name);
        if (it != replaces.end())
            dropped.insert(dropped.end(), it->second.begin(), it->second.end());
        else
            dropped.push_back("--" + name);
    }
    std::vector<std::string> args;
    for (const auto& [flag, value] : shared) {
        if (std::find(dropped.begin(), dropped.end(), flag) != dropped.end()) continue;
        args.push_back(flag);
        if (!value.empty()) args.push_back(value);
    }
    for (const auto& [name, value] : q) {
        if (name == "id") continue;
        if (name == "long") {
            if (value == "true") args.emplace_back("--long");
            continue;
        }
        args.push_back(name == "min_elev" ? "--min-elev" : "--" + name);
        args.push_back(value);
    }
    args.emplace_back("--format");
    args.push_back(format);
    return args;
}

// A JSON text with the blanks and line ends between its tokens taken out (none of its strings
// holds one), so two layouts of the same object compare equal.
std::string compact(const std::string& json) {
    std::string out;
    bool in_string = false;
    for (std::size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (in_string && c == '\\') {
            out += c;
            out += json[++i];
            continue;
        }
        if (c == '"') in_string = !in_string;
        if (in_string || (c != ' ' && c != '\n')) out += c;
    }
    return out;
}

// A message inside a quoted field: each quote written as `quote` ("" in CSV, \" in JSON).
std::string escaped(const std::string& text, const std::string& quote) {
    std::string out;
    for (char c : text) out += c == '"' ? quote : std::string(1, c);
    return out;
}

std::string message(const Outcome& run) {
    std::string m = run.err;
    if (m.rfind("skyhop-predict: ", 0) == 0) m.erase(0, 16);
    while (!m.empty() && m.back() == '\n') m.pop_back();
    return m;
}

// Every line's answer against its single run, in order, and its stderr line for a bad one.
void expect_lines_match(const Outcome& run, const std::vector<Request>& requests,
                        const std::vector<std::pair<std::string, std::string>>& shared, bool json_out,
                        std::size_t first_line_no) {
    const std::vector<std::string> out = lines_of(run.out), err = lines_of(run.err);
    std::size_t at = 0, err_at = 0, failures = 0;
    if (!json_out) {
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out[0], "id,gmt,local_time,utc,hops,muf,luf,e_cutoff,elevation,f1,ltx1,lrx1,lref1,labs1,prcv1,open1");
        at = 1;
    }
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const Request& q = requests[i];
        const std::string id = q[0].second, line_no = std::to_string(first_line_no + i);
        const Outcome one = single(single_args(shared, q, json_out ? "json" : "csv"));
        ASSERT_LT(at, out.size()) << "no answer for " << id;
        if (one.status != 0) {
            ++failures;
            const std::string m = message(one);
            EXPECT_EQ(out[at++], json_out ? "{\"id\": \"" + id + "\", \"line\": " + line_no + ", \"error\": \"" +
                                                escaped(m, "\\\"") + "\"}"
                                          : id + ",error," + line_no + ",\"" + escaped(m, "\"\"") + "\"")
                << id;
            ASSERT_LT(err_at, err.size());
            EXPECT_EQ(err[err_at++], "skyhop-predict: --batch -: line " + line_no + ": " + m);
            continue;
        }
        if (json_out) {
            const std::string head = "{\"id\": \"" + id + "\", ";
            ASSERT_EQ(out[at].rfind(head, 0), 0u) << out[at];
            EXPECT_EQ(compact("{" + out[at++].substr(head.size())), compact(one.out)) << id;
            continue;
        }
        const std::vector<std::string> rows = lines_of(one.out);
        for (std::size_t r = 1; r < rows.size(); ++r) {
            ASSERT_LT(at, out.size());
            EXPECT_EQ(out[at++], id + "," + rows[r]) << id;
        }
    }
    EXPECT_EQ(at, out.size()) << "answers beyond the lines";
    EXPECT_EQ(err_at, err.size());
    EXPECT_GT(failures, 20u);  // the bad lines are among them
    EXPECT_EQ(run.status, 2) << "a line failed";
}

TEST(PredictBatch, EachLineIsItsSingleRunInEitherFormOnAnyNumberOfWorkers) {
    const std::vector<Request> requests = generated_requests();
    // The shared flags: a date and a sunspot number that lines replace, three bands, the shipped
    // sea mask found as a single run finds it.
    const std::vector<std::pair<std::string, std::string>> shared = {{"--date", "06-15"}, {"--ssn", "90"}};
    std::vector<std::string> args = {"--batch", "-", "--date", "06-15", "--ssn", "90"};
    const std::string csv = csv_input(requests), jsonl = jsonl_input(requests);

    const Outcome csv_out = batch(args, csv);
    expect_lines_match(csv_out, requests, shared, false, 2);
    for (const unsigned threads : {1u, 3u, 16u}) {
        for (const bool file : {false, true}) {
            const Outcome again = batch(args, csv, threads, file);
            EXPECT_EQ(again.out, csv_out.out) << threads << " workers, file " << file;
            EXPECT_EQ(again.err, csv_out.err) << threads << " workers, file " << file;
            EXPECT_EQ(again.status, csv_out.status) << threads << " workers, file " << file;
        }
    }

    args.insert(args.end(), {"--format", "json"});
    const Outcome json_out = batch(args, jsonl);
    expect_lines_match(json_out, requests, shared, true, 1);
    EXPECT_EQ(batch(args, jsonl, 1).out, json_out.out);
    EXPECT_EQ(batch(args, jsonl, 3, true).out, json_out.out);
    // The output form is the flag's, whatever the input's; a blank line before the JSON Lines
    // counts, so its lines are numbered as the CSV's under their header.
    EXPECT_TRUE(batch(args, csv).out == batch(args, "\n" + jsonl).out);
}

// ---- the forms' edge cases -----------------------------------------------------------------------

TEST(PredictBatch, FormsAndTheirFaults) {
    const std::vector<std::string> base = {"--batch", "-", "--date", "06-15", "--utc", "12:00", "--all-sea"};
    const std::string row = single({"--home", "40,-75", "--dx", "51.5,0", "--date", "06-15", "--utc", "12:00",
                                    "--all-sea", "--format", "csv"})
                                .out.substr(std::strlen("gmt,local_time,utc,hops,muf,luf,e_cutoff,elevation,f1,"
                                                        "ltx1,lrx1,lref1,labs1,prcv1,open1\n"));
    const std::string too_long = "a,\"" + std::string(70000, ' ') + "\"\n";
    struct Case {
        const char* label;
        std::string input;
        std::vector<std::string> expected;  // the output lines after the CSV header
        int status;
    };
    const Case cases[] = {
        {"quoted fields, blanks, CR LF, a blank line",
         "id , home,dx\r\n\r\n \"x,\"\"1\"\"\" , \"40,-75\",\"51.5,0\"\r\n",
         {"\"x,\"\"1\"\"\"," + row.substr(0, row.size() - 1)},
         0},
        {"a missing id is the line number; a missing column the flag's",
         "home,dx\n\"40,-75\",\"51.5,0\"\n\"40,-75\",\n",
         {"2," + row.substr(0, row.size() - 1), "3,error,3,\"--dx: missing\""},
         2},
        {"too few fields", "id,home,dx\na,\"40,-75\"\n", {"a,error,2,\"2 fields where the header has 3\""}, 2},
        {"no closing quote", "id,home,dx\na,\"40,-75\n", {"a,error,2,\"a quoted field has no closing quote\""}, 2},
        {"long not a truth",
         "id,home,dx,long\na,\"40,-75\",\"51.5,0\",yes\n",
         {"a,error,2,\"long: must be true, false, 1 or 0, got \"\"yes\"\"\""},
         2},
        {"a line over 64 KB, the next still answered",
         "id,home,dx\n" + too_long + "b,\"40,-75\",\"51.5,0\"\n",
         {"2,error,2,\"line longer than 65536 bytes\"", "b," + row.substr(0, row.size() - 1)},
         2},
        {"a line of 300 KB, then one with no line end",
         "id,home,dx\n" + std::string(300000, 'x') + "\r\nb,\"40,-75\",\"51.5,0\"",
         {"2,error,2,\"line longer than 65536 bytes\"", "b," + row.substr(0, row.size() - 1)},
         2},
        {"a last line of 300 KB with no line end",
         "id,home,dx\n" + std::string(300000, 'x'),
         {"2,error,2,\"line longer than 65536 bytes\""},
         2},
        // JSON Lines has no header: an overlong first request was taken for one ("the header is
        // longer than 65536 bytes") and ended the run.
        {"JSON Lines: a first line over 64 KB fails alone",
         "{\"id\": \"" + std::string(70000, ' ') + "\"}\n{\"id\": \"b\", \"home\": \"40,-75\", \"dx\": \"51.5,0\"}\n",
         {"1,error,1,\"line longer than 65536 bytes\"", "b," + row.substr(0, row.size() - 1)},
         2},
        {"JSON null is a column not given, \\u escapes read",
         "{\"id\": \"\\u00e9\\ud83d\\ude00\", \"home\": \"40,-75\", \"dx\": \"51.5,0\", \"ssn\": null}\n",
         {"\xc3\xa9\xf0\x9f\x98\x80," + row.substr(0, row.size() - 1)},
         0},
        {"JSON faults, each its line's",
         "{\"id\": \"a\", \"home\": \"40,-75\", \"dx\": {}}\n"
         "{\"id\": \"b\", \"hom\": 1}\n"
         "{\"id\": \"c\", \"id\": \"d\"}\n"
         "{\"id\": \"e\"} x\n"
         "[1]\n"
         "{\"id\": \"f\", \"ssn\": 01}\n"
         "{\"id\": \"g\\q\"}\n",
         {"a,error,1,\"the value of \"\"dx\"\" is not a string, number, true, false or null\"",
          // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one row, written over two lines
          "b,error,2,\"unknown name \"\"hom\"\" (the names are id, home, dx, long, date, local, utc, ssn, flux, "
          "method, "
          "power, min_elev)\"",
          "c,error,3,\"\"\"id\"\" given twice\"", "e,error,4,\"text after the object\"",
          "5,error,5,\"not a JSON object\"",
          "f,error,6,\"the value of \"\"ssn\"\" is not a string, number, true, false or null\"",
          "7,error,7,\"a bad escape in a string\""},
         2},
        {"nothing at all", "", {}, 0},
    };
    for (const Case& c : cases) {
        const Outcome run = batch(base, c.input, 2);
        std::vector<std::string> out = lines_of(run.out);
        ASSERT_FALSE(out.empty()) << c.label << ": " << run.err;
        out.erase(out.begin());
        EXPECT_EQ(out, c.expected) << c.label;
        EXPECT_EQ(run.status, c.status) << c.label << ": " << run.err;
        const Outcome file = batch(base, c.input, 2, true);
        EXPECT_EQ(file.out, run.out) << c.label << ", as a file";
        EXPECT_EQ(file.err, run.err) << c.label << ", as a file";
        EXPECT_EQ(file.status, run.status) << c.label << ", as a file";
    }
}

// Text that is not UTF-8 in a line (a Latin-1 file, a cut character) was copied byte for byte
// into the JSON output, which was then not JSON; then each such byte became U+FFFD, which lost a
// Latin-1 file's letters. Each such byte is now the Latin-1 character of its number, in UTF-8, as
// the server writes an atlas name; well-formed UTF-8 stands as it is.
TEST(PredictBatch, JsonOutputStaysUtf8WhateverTheInputHolds) {
    const std::vector<std::string> args = {"--batch", "-",         "--date",   "06-15", "--utc",
                                           "12:00",   "--all-sea", "--format", "json"};
    const std::string bad = "\xff\xc3";  // a byte no UTF-8 text holds; a character cut short
    const Outcome run = batch(args,
                              "id,home,dx\n" + bad +
                                  "x,\"40,-75\",\"51.5,0\"\n"
                                  "\xe9t\xe9,\"40,-75\",\"51.5,\xed\xa0\x80\"\n"
                                  "Z\xc3\xbcrich,\"40,-75\",\"51.5,0\"\n",
                              1);
    const std::vector<std::string> out = lines_of(run.out);
    ASSERT_EQ(out.size(), 3u) << run.out << run.err;
    EXPECT_EQ(out[0].rfind("{\"id\": \"\xc3\xbf\xc3\x83x\", ", 0), 0u) << out[0];
    EXPECT_EQ(out[1].rfind("{\"id\": \"\xc3\xa9t\xc3\xa9\", \"line\": 3, \"error\": ", 0), 0u) << out[1];
    // A surrogate's encoding is no UTF-8 either: each of its three bytes is read as Latin-1.
    EXPECT_NE(out[1].find("51.5,\xc3\xad\xc2\xa0\xc2\x80"), std::string::npos) << out[1];
    EXPECT_EQ(out[2].rfind("{\"id\": \"Z\xc3\xbcrich\", ", 0), 0u) << out[2];
    for (const char c : run.out)
        EXPECT_TRUE(static_cast<unsigned char>(c) != 0xff && static_cast<unsigned char>(c) != 0xe9 &&
                    static_cast<unsigned char>(c) != 0xed);
}

TEST(PredictBatch, ALineReplacesTheFlagsOfItsSetting) {
    // The command line's --ssn and --local give way to a line's flux and utc, and a line's long 0
    // takes back a shared --long; the result is the run without the replaced flags.
    const std::vector<std::string> args = {"--batch", "-",     "--home", "40,-75",  "--dx",  "51.5,0", "--date",
                                           "06-15",   "--ssn", "50",     "--local", "09:00", "--long", "--all-sea"};
    const Outcome run = batch(args, "id,flux,utc,long\na,150,18:00,0\nb,,,\n", 1);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto out = lines_of(run.out);
    const auto a = lines_of(single({"--home", "40,-75", "--dx", "51.5,0", "--date", "06-15", "--flux", "150", "--utc",
                                    "18:00", "--all-sea", "--format", "csv"})
                                .out);
    const auto b = lines_of(single({"--home", "40,-75", "--dx", "51.5,0", "--date", "06-15", "--ssn", "50", "--local",
                                    "09:00", "--long", "--all-sea", "--format", "csv"})
                                .out);
    ASSERT_EQ(out.size(), 3u) << run.out;
    EXPECT_EQ(out[1], "a," + a[1]);
    EXPECT_EQ(out[2], "b," + b[1]);
}

// ---- the command line ----------------------------------------------------------------------------

TEST(PredictBatch, RefusedCommandLines) {
    const fs::path dir = fs::temp_directory_path() / ("skyhop_batch_" + std::to_string(getpid()));
    fs::create_directories(dir);
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const Case cases[] = {
        {{"--batch", "-", "--format", "table"}, "skyhop-predict: --format: --batch writes csv or json\n"},
        {{"--batch", "-", "--format", "grid"}, "skyhop-predict: --format: --batch writes csv or json\n"},
        {{"--batch", "-", "--area"}, "skyhop-predict: --area: not with --batch\n"},
        {{"--batch", "-", "--plot", "x.png"}, "skyhop-predict: --plot: not with --batch\n"},
        {{"--batch", ""}, "skyhop-predict: --batch: needs a file name (- for standard input)\n"},
        {{"--batch", "-", "--batch", "-"}, "skyhop-predict: --batch: given twice\n"},
        {{"--batch", (dir / "none.csv").string()},
         "skyhop-predict: --batch " + (dir / "none.csv").string() + ": cannot be read: No such file or directory\n"},
        {{"--batch", dir.string()},
         "skyhop-predict: --batch " + dir.string() + ": cannot be read: not a regular file\n"},
        // A shared file that cannot be read fails every line: the batch ends before the first.
        {{"--batch", "-", "--defaults", (dir / "none.def").string()},
         "skyhop-predict: --defaults " + (dir / "none.def").string() + ": cannot be read: No such file or directory\n"},
    };
    for (const Case& c : cases) {
        const Outcome run = single(c.args);
        EXPECT_EQ(run.status, 2) << c.err;
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
    }
    fs::remove_all(dir);
}

// ---- the program on a pipe -----------------------------------------------------------------------

// Reads from fd until the text holds `lines` line ends; false if the program ends first or says
// nothing for a minute (a batch that waits for the end of its input before answering).
bool read_lines_from(int fd, std::string& text, std::size_t lines) {
    while (static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) < lines) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 60000) <= 0) return false;
        char buffer[4096];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) return false;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

TEST(PredictBatch, ACallerOnAPipeIsAnsweredLineByLine) {
    int to_child[2], from_child[2];
    ASSERT_EQ(pipe(to_child), 0);
    ASSERT_EQ(pipe(from_child), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(to_child[0], 0);
        dup2(from_child[1], 1);
        for (int fd : {to_child[0], to_child[1], from_child[0], from_child[1]}) close(fd);
        execl(PROGRAM.c_str(), PROGRAM.c_str(), "--batch", "-", "--date", "06-15", "--all-sea", "--format", "json",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(to_child[0]);
    close(from_child[1]);
    const auto say = [&](const std::string& line) {
        return write(to_child[1], line.data(), line.size()) == static_cast<ssize_t>(line.size());
    };
    std::string answers;
    ASSERT_TRUE(say("{\"id\": \"one\", \"home\": \"40,-75\", \"dx\": \"51.5,0\", \"utc\": \"12:00\"}\n"));
    ASSERT_TRUE(read_lines_from(from_child[0], answers, 1)) << "no answer while the input stays open";
    EXPECT_EQ(answers.rfind("{\"id\": \"one\", \"inputs\": ", 0), 0u) << answers;
    ASSERT_TRUE(say("{\"id\": \"two\", \"home\": \"a place\"}\n"));
    ASSERT_TRUE(read_lines_from(from_child[0], answers, 2));
    EXPECT_NE(answers.find("{\"id\": \"two\", \"line\": 2, \"error\": \"--home: "), std::string::npos) << answers;
    close(to_child[1]);
    EXPECT_FALSE(read_lines_from(from_child[0], answers, 3)) << "nothing after the end of the input";
    close(from_child[0]);
    int raw = 0;
    waitpid(pid, &raw, 0);
    EXPECT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 2);
}

// An output that takes `room` bytes and then refuses, as a disk that fills: the writes past it
// come back short, which sets the stream's badbit.
class FillingOutput : public std::streambuf {
  public:
    explicit FillingOutput(std::size_t room) : room_(room) {}
    std::string taken;

  protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        const std::size_t fit = std::min(static_cast<std::size_t>(n), room_ - taken.size());
        taken.append(s, fit);
        return static_cast<std::streamsize>(fit);
    }
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        if (taken.size() >= room_) return traits_type::eof();
        taken += traits_type::to_char_type(c);
        return c;
    }

  private:
    std::size_t room_;
};

TEST(PredictBatch, AnOutputThatFillsMidFileStopsTheWorkersAndSaysSoOnce) {
    // A regular file on four workers: the answers are written while the workers go on, and the
    // output failing halfway stops them all; what was written is the head of the whole answer.
    const std::vector<std::string> args = {"--batch", "lines.csv", "--date", "06-15", "--ssn", "90"};
    const std::string csv = csv_input(generated_requests());
    const Outcome whole = batch(args, csv, 4, true);
    ASSERT_GT(whole.out.size(), 100000u);
    PredictOptions options;
    std::string error;
    ASSERT_TRUE(parse_predict_args(args, options, error)) << error;
    for (const std::size_t room : {whole.out.size() / 50, whole.out.size() / 2}) {
        std::istringstream in(csv);
        FillingOutput full(room);
        std::ostream out(&full);
        std::ostringstream err;
        EXPECT_EQ(run_batch(args, options, in, out, err, 4, csv.size()), 1) << room;
        EXPECT_EQ(full.taken, whole.out.substr(0, room)) << room;
        const std::string said = "skyhop-predict: the output could not be written\n";
        EXPECT_EQ(err.str().find(said), err.str().rfind(said)) << err.str();
        EXPECT_NE(err.str().find(said), std::string::npos) << err.str();
    }
}

TEST(PredictBatch, AnOutputThatCannotBeWrittenEndsWithStatusOne) {
    const std::string lines = "printf 'home,dx\\n\"40,-75\",\"51.5,0\"\\n'";
    const std::string file = testing::TempDir() + "batch_full_output.csv";
    for (const std::string& command :
         {lines + " | '" + PROGRAM + "' --batch - --date 06-15 --all-sea >/dev/full 2>/dev/null",
          lines + " >'" + file + "' && '" + PROGRAM + "' --batch '" + file +
              "' --date 06-15 --all-sea --threads 3 >/dev/full 2>/dev/null"}) {
        const int raw = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(raw)) << command;
        EXPECT_EQ(WEXITSTATUS(raw), 1) << command;
    }
    std::remove(file.c_str());
}

}  // namespace
