// skyhop-predict --batch against its recorded output: 1000 generated lines (positions, locators,
// call signs, short and long paths, moments and 24-hour tables, methods 1, 2 and -1, a few bad
// lines) run on one worker and on several, each output byte for byte the one recorded from the
// batch as it was before its lines stopped going through the whole command. The 1000 lines are
// held to the SHA-256 of their recorded output (the text is a quarter of a megabyte); the first
// 150 lines, and 30 in JSON Lines, to the recorded text, which shows where a change lies. The CCIR
// maps' batch skips where the coefficient files are not beside the tree.
// SKYHOP_RECORD_BATCH_FIXTURES=1 writes the files anew (a deliberate change of the figures only).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/sha256.h"
#include "predict/batch.h"
#include "predict/predict_cli.h"

namespace {

const std::string FIXTURES = std::string(SKYHOP_SOURCE_DIR) + "/tests/fixtures/";
const std::string SEA_MASK = std::string(SKYHOP_SOURCE_DIR) + "/data/SEA-MAP.DAT";

struct Lcg {
    unsigned state = 2027;
    unsigned next(unsigned n) {
        state = state * 1103515245u + 12345u;
        return (state >> 16) % n;
    }
};

// One line of the input, its names and values as JSON Lines (the empty ones left out) or as CSV.
std::string line_text(bool json, const std::vector<std::pair<std::string, std::string>>& q) {
    std::string line;
    for (const auto& [name, value] : q) {
        if (json) {
            if (value.empty()) continue;
            line += (line.empty() ? "{\"" : ", \"") + name + "\": \"" + value + '"';
        } else {
            const bool quote = value.find(',') != std::string::npos;
            line += std::string(name == "id" ? "" : ",") + (quote ? '"' + value + '"' : value);
        }
    }
    return line + (json ? "}\n" : "\n");
}

// The lines, CSV (a header row) or JSON Lines, every value given as text. Each line gives its
// method and the command line a sunspot number, so neither the maps found nor today's date (the
// sunspot table's month) enter the figures. One line in 40 is the 24 hours, one in 53 is bad.
std::string generated_input(bool json, int lines, const std::vector<const char*>& methods) {
    const char* const homes[] = {"40,-75", "FN20", "IO91wm", "35.7N,139.7E", "DL1ABC", "-33.9,151.2", "W1AW"};
    const char* const dxs[] = {"51.5,0", "PF95", "VP8LP", "0,0", "JA1", "64.1N,21.9W", "-54.8,-68.3", "QF22"};
    const char* const bad[][2] = {{"home", "abc"}, {"date", "13-01"}, {"ssn", "500"}, {"power", "-1"}};
    Lcg r;
    std::string text = json ? "" : "id,home,dx,long,date,utc,local,ssn,flux,method,power,min_elev\n";
    for (int i = 0; i < lines; ++i) {
        std::vector<std::pair<std::string, std::string>> q;
        q.emplace_back("id", "q" + std::to_string(i));
        q.emplace_back("home", homes[r.next(std::size(homes))]);
        q.emplace_back("dx", dxs[r.next(std::size(dxs))]);
        q.emplace_back("long", r.next(5) == 0 ? "1" : "");
        q.emplace_back("date", r.next(2) ? "" : "0" + std::to_string(1 + r.next(9)) + "-2" + std::to_string(r.next(9)));
        const bool day = i % 40 == 7;
        const std::string clock = std::to_string(r.next(24)) + ":" + (r.next(2) ? "15" : "00");
        const bool utc = r.next(2) != 0;
        q.emplace_back("utc", !day && utc ? clock : "");
        q.emplace_back("local", !day && !utc ? clock : "");
        const unsigned sun = r.next(4);
        q.emplace_back("ssn", sun == 1 ? std::to_string(r.next(250)) : "");
        q.emplace_back("flux", sun == 2 ? std::to_string(65 + r.next(250)) : "");
        q.emplace_back("method", methods[r.next(static_cast<unsigned>(methods.size()))]);
        q.emplace_back("power", r.next(4) == 0 ? "1500" : "");
        q.emplace_back("min_elev", r.next(4) == 0 ? std::to_string(r.next(20)) : "");
        if (i % 53 == 11 || i == 29) {
            const auto& b = bad[r.next(std::size(bad))];
            for (auto& [name, value] : q)
                if (name == b[0]) value = b[1];
        }
        text += line_text(json, q);
    }
    return text;
}

// file: the input read as a regular file of its size (its lines split among the workers a segment
// at a time), else as a stream.
std::string run(const std::vector<std::string>& args, const std::string& input, unsigned threads, int& status,
                bool file = false) {
    PredictOptions options;
    std::string error;
    if (!parse_predict_args(args, options, error)) {
        ADD_FAILURE() << error;
        return {};
    }
    std::istringstream in(input);
    std::ostringstream out, err;
    status = run_batch(args, options, in, out, err, threads, file ? input.size() : 0);
    return out.str();
}

// The source folder in an output (the JSON names the sea mask's path) as a fixed word, so the
// recorded file holds on any checkout.
std::string portable(std::string text) {
    const std::string dir = SKYHOP_SOURCE_DIR;
    for (std::size_t at = 0; (at = text.find(dir, at)) != std::string::npos;) text.replace(at, dir.size(), "@SOURCE@");
    return text;
}

bool recording() {
    const char* r = std::getenv("SKYHOP_RECORD_BATCH_FIXTURES");
    return r != nullptr && std::string(r) == "1";
}

std::string read_fixture(const std::string& name) {
    std::ifstream in(FIXTURES + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_fixture(const std::string& name, const std::string& text) {
    std::ofstream(FIXTURES + name, std::ios::binary) << text;
}

struct FixtureCase {
    const char* name;  // the recorded file
    bool json_in, json_out;
    int lines;
    bool digest;  // the file holds the output's SHA-256, not its text
};

class BatchFixture : public testing::TestWithParam<FixtureCase> {};

TEST_P(BatchFixture, OutputIsTheRecordedOne) {
    const FixtureCase& c = GetParam();
    std::vector<std::string> args = {"--batch",    "-",
                                     "--date",     "03-10",
                                     "--ssn",      "110",
                                     "--sea-mask", SEA_MASK,
                                     "--band",     "7.1,10,H,0,10,H,0",
                                     "--band",     "14.2,15,V,2,10,H,0"};
    if (c.json_out) args.insert(args.end(), {"--format", "json"});
    const std::string input = generated_input(c.json_in, c.lines, {"1", "2", "-1"});
    int status = -1;
    auto recorded_form = [&](const std::string& out) {
        return c.digest ? sha256_hex(portable(out)) + '\n' : portable(out);
    };
    const std::string one = recorded_form(run(args, input, 1, status));
    EXPECT_EQ(status, 2);  // the bad lines
    if (recording()) write_fixture(c.name, one);
    const std::string recorded = read_fixture(c.name);
    ASSERT_FALSE(recorded.empty()) << "no " << c.name << " in tests/fixtures";
    EXPECT_TRUE(one == recorded) << c.name << ": the one-worker output differs from the recorded one";
    EXPECT_TRUE(recorded_form(run(args, input, 6, status)) == recorded)
        << c.name << ": the six-worker output differs from the recorded one";
    for (const unsigned workers : {1U, 6U}) {
        EXPECT_TRUE(recorded_form(run(args, input, workers, status, true)) == recorded)
            << c.name << ": the output of a file on " << workers << " workers differs from the recorded one";
        EXPECT_EQ(status, 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, BatchFixture,
                         testing::Values(FixtureCase{"batch-1000.csv.sha256", false, false, 1000, true},
                                         FixtureCase{"batch-150.csv", false, false, 150, false},
                                         FixtureCase{"batch-30.jsonl", true, true, 30, false}),
                         [](const testing::TestParamInfo<FixtureCase>& i) {
                             return std::string(i.param.json_in ? "JsonLines" : "Csv") + std::to_string(i.param.lines);
                         });

std::string ccir_dir() {
    for (const char* up : {"/../shared/data/ccir", "/../../shared/data/ccir"}) {
        const std::string d = std::string(SKYHOP_SOURCE_DIR) + up;
        if (std::ifstream(d + "/fof2CCIR.asc").good()) return d;
    }
    return {};
}

// The maps' figures are held by their digest alone: the recorded outputs of the maps stay out of
// the tree with the maps.
TEST(BatchFixture, CcirMapsOutputIsTheRecordedOne) {
    const std::string dir = ccir_dir();
    if (dir.empty()) GTEST_SKIP() << "the CCIR coefficient files are not beside the source tree";
    const std::vector<std::string> args = {"--batch",    "-",
                                           "--date",     "09-02",
                                           "--ssn",      "80",
                                           "--ccir",     dir,
                                           "--sea-mask", SEA_MASK,
                                           "--band",     "10.1,10,H,0,10,H,0",
                                           "--band",     "21.2,10,H,0,10,H,0"};
    const std::string input = generated_input(false, 1000, {"3", "-3", "3", "1"});
    int status = -1;
    const std::string digest = sha256_hex(run(args, input, 1, status)) + '\n';
    EXPECT_EQ(status, 2);
    if (recording()) write_fixture("batch-1000-ccir.sha256", digest);
    EXPECT_EQ(digest, read_fixture("batch-1000-ccir.sha256"));
    EXPECT_EQ(sha256_hex(run(args, input, 6, status)) + '\n', digest);
    EXPECT_EQ(sha256_hex(run(args, input, 6, status, true)) + '\n', digest);
}

}  // namespace
