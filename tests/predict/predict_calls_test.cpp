// Call signs and prefixes as skyhop-predict's positions: the text's form (a locator stays a
// locator), the one record a typed call or listed prefix takes in the shipped atlas, and the real
// program run with calls: the same rows as the record's position, an unknown call and a missing
// atlas as one-line errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "../fixtures/program_run.h"
#include "atlas/atlas.h"
#include "predict/station.h"

namespace {

namespace fs = std::filesystem;

const std::string PROGRAM = std::string(SKYHOP_BINARY_DIR) + "/skyhop-predict";
const std::string DATA = std::string(SKYHOP_SOURCE_DIR) + "/data/";
const std::string MOMENT = " --date 06-15 --local 14:00 --all-sea --format csv";

// Runs `program` in `dir` with HOME and XDG_DATA_HOME pointing into `dir`, so no user data folder
// is searched.
ProgramRun run_in(const fs::path& dir, const std::string& arguments, const std::string& program = PROGRAM) {
    const std::string err_file = (dir / "stderr.txt").string();
    return run_command("cd '" + dir.string() + "' && env HOME='" + dir.string() + "' XDG_DATA_HOME='" +
                           (dir / "xdg").string() + "' '" + program + "' " + arguments,
                       err_file);
}

fs::path scratch(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("skyhop_predict_calls_" + std::to_string(getpid()) + "_" + name);
    fs::remove_all(dir);
    fs::create_directories(dir / "xdg");
    return dir;
}

std::unique_ptr<Atlas> shipped_atlas() {
    auto atlas = std::make_unique<Atlas>();
    platform::SeqReader atlas_file, range_file;
    EXPECT_TRUE(platform::seq_open(atlas_file, DATA + "SKYHOP.ATL"));
    EXPECT_TRUE(platform::seq_open(range_file, DATA + "PREFIX.ATL"));
    read_atlas_records(atlas_file, *atlas);
    read_range_records(range_file, *atlas);
    return atlas;
}

TEST(PredictCalls, TextFormsOfAStation) {
    struct Case {
        const char* text;
        bool ok;
        const char* call;  // "" when the text is a position or locator
    };
    const Case cases[] = {
        {"DL1ABC", true, "DL1ABC"},
        {"vp8lp", true, "VP8LP"},
        {"JA1", true, "JA1"},
        {"3D2/C", true, "3D2/C"},
        {"W", true, "W"},
        {"FN20", true, ""},    // a locator, not a call: locators win
        {"io91WM", true, ""},  // likewise with its subsquare
        {"FN2", true, "FN2"},  // three characters are no locator
        {"SN20", true, "SN20"},
        {"40,-75", true, ""},
        {"40", false, ""},  // a number alone is a half-typed position, not a call
        {"DL-1", false, ""},
        {"D L", false, ""},
        {"", false, ""},
        {"ABCDEFGHIJKLMNOPQRSTU", false, ""},  // 21 characters
        {"91,0", false, ""},
    };
    for (const Case& c : cases) {
        real lat = -1, lon = -1;
        std::string call = "old", error;
        EXPECT_EQ(parse_station(c.text, lat, lon, call, error), c.ok) << c.text << ": " << error;
        if (c.ok) {
            EXPECT_EQ(call, c.call) << c.text;
        } else {
            EXPECT_FALSE(error.empty()) << c.text;
        }
    }
    std::string call, error;
    real lat, lon;
    parse_station("91,0", lat, lon, call, error);
    EXPECT_EQ(error, "latitude 91 outside -90..90");
    parse_station("DL-1", lat, lon, call, error);
    EXPECT_EQ(error, "not a position or Maidenhead locator: \"DL-1\"");
}

TEST(PredictCalls, EachTypedCallTakesOneRecord) {
    const auto atlas = shipped_atlas();
    ASSERT_GT(atlas->atlas_count(), 300);
    struct Case {
        const char* typed;
        CallMatch::Source source;
        const char* record;  // the SKYHOP.ATL prefix, or the range as LOW-HIGH
    };
    const Case cases[] = {
        {"DL1ABC", CallMatch::Source::atlas, "DL"},   {"VP8LP", CallMatch::Source::atlas, "VP8"},
        {"JA1", CallMatch::Source::atlas, "JA1"},     {"ja1abc", CallMatch::Source::atlas, "JA1"},
        {"K1ABC", CallMatch::Source::atlas, "W1"},    {"KH6XX", CallMatch::Source::atlas, "KH6"},
        {"K", CallMatch::Source::atlas, "K"},         {"DR1ABC", CallMatch::Source::range, "DA-DR"},
        {"4Z5AB", CallMatch::Source::range, "4Z-4Z"}, {"QQ1", CallMatch::Source::none, ""},
    };
    for (const Case& c : cases) {
        const CallMatch m = locate_call(*atlas, c.typed);
        ASSERT_EQ(m.source, c.source) << c.typed;
        const auto n = static_cast<std::size_t>(m.index);
        if (m.source == CallMatch::Source::atlas) {
            EXPECT_EQ(atlas->record(n).prefix, c.record) << c.typed;
        } else if (m.source == CallMatch::Source::range) {
            EXPECT_EQ(atlas->range(n).low + "-" + atlas->range(n).high, c.record) << c.typed;
        }
    }
    // Every listed prefix typed whole is its own record, whatever the whole-call rules would say.
    for (int n = 1; n <= atlas->atlas_count(); ++n) {
        const CallMatch m = locate_call(*atlas, atlas->record(n).prefix);
        EXPECT_EQ(m.source, CallMatch::Source::atlas) << atlas->record(n).prefix;
        EXPECT_EQ(atlas->record(m.index).prefix, atlas->record(n).prefix);
    }
}

TEST(PredictCalls, ProgramRunsACallAsItsRecordsPosition) {
    const fs::path dir = scratch("run");
    // VP8 lies at 51.63 S, 58.72 W and DL at 51 N, 10 E in the shipped SKYHOP.ATL (west positive
    // there: -10 and 58.72); the rows must be those of the positions typed.
    ProgramRun by_call = run_in(dir, "--home DL1ABC --dx VP8LP" + MOMENT);
    ProgramRun by_position = run_in(dir, "--home 51,10 --dx -51.63,-58.72" + MOMENT);
    ASSERT_EQ(by_call.status, 0) << by_call.err;
    EXPECT_EQ(by_call.err, "");
    EXPECT_EQ(by_call.out, by_position.out);

    // ALIAS.ATL's exact calls and alias prefixes: 3Y0J is Bouvet (54.42 S, 3.38 E), not Norway;
    // UA0ABC Asiatic Russia (55.88 N, 84.08 E), not European Russia.
    EXPECT_EQ(run_in(dir, "--home UA0ABC --dx 3Y0J" + MOMENT).out,
              run_in(dir, "--home 55.88,84.08 --dx -54.42,3.38" + MOMENT).out);

    // A locator is never looked up: FN20 is the square's centre.
    EXPECT_EQ(run_in(dir, "--home FN20 --dx VP8" + MOMENT).out, run_in(dir, "--home 40.5,-75 --dx VP8" + MOMENT).out);

    const ProgramRun unknown = run_in(dir, "--home 40,-75 --dx QQ1ABC" + MOMENT);
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.out, "");
    EXPECT_EQ(unknown.err,
              "skyhop-predict: --dx: unknown call sign or prefix \"QQ1ABC\" (not in SKYHOP.ATL or PREFIX.ATL)\n");
    fs::remove_all(dir);
}

// A mistyped locator is a call by the rules (FN20w landed in France with nothing said): the rule
// stands, and the reading taken is said on standard error and in the JSON inputs and table header.
TEST(PredictCalls, ATextThatCouldBeALocatorSaysItWasReadAsACall) {
    struct Case {
        const char* text;
        bool could_be;
    };
    const Case cases[] = {
        {"FN20w", true},   {"FN2O", true},    {"fNi0", true},    {"IO91wm1", true}, {"FN20", false},
        {"DL1ABC", false}, {"EA8XX", false},  {"JA1ABC", false}, {"KH6XX", false},  {"VP8LP", false},
        {"CE0Y", false},   {"FN20wx", false}, {"EA8", false},    {"4X1AB", false},
    };
    for (const Case& c : cases) EXPECT_EQ(could_be_locator(c.text), c.could_be) << c.text;

    const fs::path dir = scratch("either");
    const ProgramRun csv = run_in(dir, "--home 40,-75 --dx FN20w" + MOMENT);
    ASSERT_EQ(csv.status, 0) << csv.err;
    EXPECT_EQ(csv.err,
              "skyhop-predict: --dx: \"FN20W\" is no locator (fields A-R, squares 0-9, subsquares A-X): "
              "read as a call sign\n");
    const ProgramRun json = run_in(dir, "--home FN2O --dx 51.5,0 --date 06-15 --utc 12:00 --all-sea --format json");
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_NE(json.out.find("\"home_read_as\": \"call sign FN2O\""), std::string::npos) << json.out;
    EXPECT_NE(json.err.find("--home: \"FN2O\" is no locator"), std::string::npos) << json.err;
    const ProgramRun table = run_in(dir, "--home 40,-75 --dx FN20w --date 06-15 --utc 12:00 --all-sea");
    EXPECT_NE(table.out.find("(call sign FN20W)"), std::string::npos) << table.out;
    // A real call is read as before, with nothing said.
    const ProgramRun real = run_in(dir, "--home 40,-75 --dx DL1ABC" + MOMENT);
    EXPECT_EQ(real.err, "");
    fs::remove_all(dir);
}

TEST(PredictCalls, MissingAtlasIsAnErrorOnlyForACall) {
    // A copy outside the build tree finds no source data/; the configured install folder may.
    if (fs::exists(fs::path(SKYHOP_DATA_INSTALL_DIR) / "SKYHOP.ATL")) GTEST_SKIP() << "an installed atlas is found";
    const fs::path dir = scratch("missing");
    fs::create_directories(dir / "bin");
    const fs::path program = dir / "bin" / "skyhop-predict";
    fs::copy_file(PROGRAM, program);

    ProgramRun run = run_in(dir, "--home 40,-75 --dx 51.5,0" + MOMENT, program.string());
    EXPECT_EQ(run.status, 0) << "positions alone need no atlas: " << run.err;

    run = run_in(dir, "--home 40,-75 --dx DL1ABC" + MOMENT, program.string());
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("skyhop-predict: SKYHOP.ATL not found in ., " + (dir / "xdg/skyhop").string(), 0), 0u)
        << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;

    // SKYHOP.ATL alone is not enough: PREFIX.ATL is the fallback of every call.
    fs::copy_file(DATA + "SKYHOP.ATL", dir / "SKYHOP.ATL");
    run = run_in(dir, "--home 40,-75 --dx DL1ABC" + MOMENT, program.string());
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.rfind("skyhop-predict: PREFIX.ATL not found in ", 0), 0u) << run.err;
    fs::copy_file(DATA + "PREFIX.ATL", dir / "PREFIX.ATL");
    run = run_in(dir, "--home 40,-75 --dx DL1ABC" + MOMENT, program.string());
    EXPECT_EQ(run.status, 0) << run.err;
    fs::remove_all(dir);
}

}  // namespace
