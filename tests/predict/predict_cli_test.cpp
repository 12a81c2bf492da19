// skyhop-predict: the pure argument parser over a table of good and bad command lines, and the
// real program run end to end (CSV header and reference row, the defaults file, the error exits).
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "../fixtures/program_run.h"
#include "../fixtures/text_split.h"
#include "predict/predict_cli.h"

namespace {

const std::string BASE = "--home 40,-75 --dx 51.5,0 --date 06-15 ";

TEST(PredictArgs, Positions) {
    struct Case {
        std::string text;
        bool ok;
        real lat, lon;
    };
    const Case cases[] = {
        {"40,-75", true, 40, -75},
        {"40N,75W", true, 40, -75},
        {"33.5s,151.25e", true, -33.5f, 151.25f},
        {"FN20", true, 40.5f, -75},
        {"IO91wm", true, 51.0f + 12 / 24.0f + 1 / 48.0f, -2.0f + 22 / 12.0f + 1 / 24.0f},
        {"io91WM", true, 51.0f + 12 / 24.0f + 1 / 48.0f, -2.0f + 22 / 12.0f + 1 / 24.0f},
        {"90,180", true, 90, 180},
        {"90.01,0", false, 0, 0},
        {"0,-180.5", false, 0, 0},
        {"40N,75N", false, 0, 0},
        {"-40N,75W", false, 0, 0},
        {"40,", false, 0, 0},
        {"40,-75,3", false, 0, 0},
        {"nan,0", false, 0, 0},
        {"FN2", false, 0, 0},
        {"SN20", false, 0, 0},
        {"FN20zz", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const auto& c : cases) {
        real lat = -1, lon = -1;
        std::string error;
        EXPECT_EQ(parse_position(c.text, lat, lon, error), c.ok) << c.text << ": " << error;
        if (c.ok) {
            EXPECT_NEAR(lat, c.lat, 1e-4) << c.text;
            EXPECT_NEAR(lon, c.lon, 1e-4) << c.text;
        } else {
            EXPECT_FALSE(error.empty()) << c.text;
        }
    }
}

TEST(PredictArgs, BadCommandLinesNameTheArgument) {
    struct Case {
        std::string line;
        std::string named;
    };
    const Case cases[] = {
        {BASE + "--frobnicate", "--frobnicate"},
        {BASE + "extra", "extra"},
        {"--dx 51.5,0 --date 06-15", "--home"},
        {"--home 40,-75 --date 06-15", "--dx"},
        {"--home 40,-75 --dx 51.5,0 --date 13-01", "--date"},  // without --date: the clock's
        {"--home 91,0 --dx 51.5,0 --date 06-15", "--home"},
        {BASE + "--date 00-10", "--date"},
        {BASE + "--date 12-32", "--date"},
        {BASE + "--date 13-01", "--date"},
        {BASE + "--date 02-30", "--date"},  // days that no month has
        {BASE + "--date 04-31", "--date"},
        {BASE + "--date 6/15", "--date"},
        {BASE + "--local 25:00", "--local"},
        {BASE + "--local 14:00 --utc 19:00", "--utc"},
        {BASE + "--ssn 100 --flux 150", "--flux"},
        {BASE + "--ssn 301", "--ssn"},
        {BASE + "--method 4", "--method"},
        {BASE + "--power -1", "--power"},
        {BASE + "--min-elev 90", "--min-elev"},
        {BASE + "--min-elev 60.01", "--min-elev"},  // the interactive program's span, 0..60
        {BASE + "--min-elev -0.5", "--min-elev"},
        {BASE + "--ssn 0x28", "--ssn"},  // hexadecimal 40: no decimal number
        {BASE + "--power 1e", "--power"},
        {BASE + "--power infinity", "--power"},
        {BASE + "--flux .", "--flux"},
        {"--home 0x28,0 --dx 51.5,0 --date 06-15", "--home"},
        {BASE + "--dx 0x1p4,0", "--dx"},
        {BASE + "--home 41,-75", "--home"},  // a repeat is refused, not the last taken
        {BASE + "--ssn 100 --ssn 50", "--ssn"},
        {BASE + "--date=06-16", "--date"},
        {BASE + "--format csv --format json", "--format"},
        {BASE + "--defaults a --defaults b", "--defaults"},
        {BASE + "--band 0.5,10,H,0,10,H,0", "--band"},
        {BASE + "--band 101,10,H,0,10,H,0", "--band"},
        {BASE + "--band 14.2,10,X,0,10,H,0", "--band"},
        {BASE + "--band 14.2,10,H,0,10,H", "--band"},
        {BASE + "--band 14.2,101,H,0,10,H,0", "--band"},
        {BASE + "--all-sea --all-land", "--all-land"},
        {BASE + "--format xml", "--format"},
        {BASE + "--ssn", "--ssn"},
        {BASE + "--long=yes", "--long"},
    };
    for (const auto& c : cases) {
        PredictOptions options;
        std::string error;
        EXPECT_FALSE(parse_predict_args(words(c.line), options, error)) << c.line;
        EXPECT_EQ(error.rfind(c.named, 0), 0u) << c.line << " -> " << error;
    }
    // Ten bands are the most.
    std::string line = BASE;
    for (int i = 0; i < 11; ++i) line += "--band 14.2,10,H,0,10,H,0 ";
    PredictOptions options;
    std::string error;
    EXPECT_FALSE(parse_predict_args(words(line), options, error));
    EXPECT_EQ(error.rfind("--band", 0), 0u) << error;
}

TEST(PredictArgs, GoodCommandLine) {
    PredictOptions o;
    std::string error;
    ASSERT_TRUE(
        parse_predict_args(words(BASE + "--long --utc 07:30 --flux 150 --method=-1 --power 400 "
                                        "--min-elev 60 --band 7.1,12.5,V,2,8,h,-1 --sea-mask m.dat --format json"),
                           o, error))
        << error;
    EXPECT_TRUE(o.long_path);
    EXPECT_EQ(o.time_mode, TimeMode::UTC);
    EXPECT_FLOAT_EQ(o.time_h, 7.5f);
    EXPECT_TRUE(o.flux_set);
    EXPECT_EQ(o.method, -1);
    EXPECT_EQ(o.month, 6);
    EXPECT_EQ(o.day, 15);
    ASSERT_EQ(o.bands.size(), 1u);
    EXPECT_TRUE(o.bands[0].home_vertical);
    EXPECT_FALSE(o.bands[0].dx_vertical);
    EXPECT_FLOAT_EQ(o.bands[0].dx_gain_dbi, -1);
    EXPECT_EQ(o.sea_mode, SeaMode::FILE);
    EXPECT_EQ(o.format, OutputFormat::JSON);
    // The defaults file may stand in for the home position.
    PredictOptions d;
    EXPECT_TRUE(parse_predict_args(words("--defaults SKYHOP.DEF --dx 0,0 --date 1-1"), d, error)) << error;
    PredictOptions v;
    EXPECT_TRUE(parse_predict_args(words("--version"), v, error)) << error;
    EXPECT_TRUE(v.version);
}

TEST(PredictArgs, DecimalNumbersAndEveryDayOfTheYear) {
    struct Case {
        std::string args;
        real ssn, min_elev;
        int month, day;
    };
    const Case cases[] = {
        {"--ssn 1e2 --min-elev 0", 100, 0, 6, 15},  {"--ssn +50 --min-elev 60", 50, 60, 6, 15},
        {"--ssn .5 --min-elev 2.", 0.5f, 2, 6, 15}, {"--ssn 25E-1 --min-elev 3", 2.5f, 3, 6, 15},
        {"--ssn 10 --date 02-29", 10, 3, 2, 29},  // no year is given: a leap day stays possible
        {"--ssn 10 --date 12-31", 10, 3, 12, 31},   {"--ssn 10 --date 4-30", 10, 3, 4, 30},
    };
    for (const Case& c : cases) {
        const bool own_date = c.args.find("--date") != std::string::npos;
        PredictOptions o;
        std::string error;
        ASSERT_TRUE(parse_predict_args(
            words("--home 40,-75 --dx 51.5,0 " + (own_date ? "" : std::string("--date 06-15 ")) + c.args), o, error))
            << c.args << ": " << error;
        EXPECT_FLOAT_EQ(o.ssn, c.ssn) << c.args;
        EXPECT_FLOAT_EQ(o.min_elev, c.min_elev) << c.args;
        EXPECT_EQ(o.month, c.month) << c.args;
        EXPECT_EQ(o.day, c.day) << c.args;
    }
}

// ---- the program itself -------------------------------------------------------------------------

ProgramRun run_program(const std::string& arguments) {
    // One file per test process: ctest runs the tests of this binary side by side.
    const std::string err_file =
        std::string(SKYHOP_BINARY_DIR) + "/predict_test_stderr_" + std::to_string(getpid()) + ".txt";
    return run_command(std::string(SKYHOP_BINARY_DIR) + "/skyhop-predict " + arguments, err_file);
}

// The value of a named column of a CSV row, by the header.
double column(const std::string& header, const std::string& row, const std::string& name) {
    const auto names = fields(header), values = fields(row);
    for (std::size_t i = 0; i < names.size() && i < values.size(); ++i) {
        if (names[i] == name) return std::stod(values[i]);
    }
    ADD_FAILURE() << "no column " << name;
    return 0;
}

TEST(PredictProgram, ReferenceRowAsCsv) {
    const ProgramRun run = run_program(BASE + "--local 14:00 --ssn 100 --min-elev 3 --method 2 --all-sea --format csv");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto rows = lines(run.out);
    ASSERT_EQ(rows.size(), 2u) << run.out;
    EXPECT_EQ(rows[0], "gmt,local_time,utc,hops,muf,luf,e_cutoff,elevation,f1,ltx1,lrx1,lref1,labs1,prcv1,open1");
    EXPECT_EQ(rows[1].rfind("19.0000,14.0000,19.0000,2,", 0), 0u) << rows[1];
    struct Value {
        const char* name;
        double expected;
    };
    for (const Value v : {Value{"muf", 24.92}, Value{"luf", 16.06}, Value{"e_cutoff", 10.46}, Value{"elevation", 6.11},
                          Value{"f1", 14.2}, Value{"open1", 1}}) {
        EXPECT_NEAR(column(rows[0], rows[1], v.name), v.expected, 0.005) << v.name;
    }
}

TEST(PredictProgram, DayTableFromTheDefaultsFile) {
    // The reference station and three bands, in the defaults file's own layout.
    const std::string def = std::string(SKYHOP_BINARY_DIR) + "/predict_test_SKYHOP.DEF";
    {
        std::ofstream f(def, std::ios::binary);
        f << "VGA\r\n 40            -75            100            20 \r\n";
        const char* bands[] = {
            " 7.1 ,         10 ,          Hor,          2 ", " 14.2 ,        10 ,          Hor,          6 ",
            " 14.2 ,        10 ,          Vert,         0 ", " 28.5 ,        10 ,          Vert,         0 "};
        f << bands[0] << "\r\n"
          << bands[0] << "\r\n"
          << bands[1] << "\r\n"
          << bands[2] << "\r\n"
          << bands[3] << "\r\n"
          << bands[3] << "\r\n";
        for (int i = 0; i < 14; ++i) f << " 0 ,           0 ,          ,             0 \r\n";
        f << " 100 ,         3             , 2 \r\n";
    }
    const ProgramRun run = run_program("--defaults " + def + " --dx 51.5,0 --date 06-15 --all-sea --format csv");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto rows = lines(run.out);
    ASSERT_EQ(rows.size(), 26u) << "header and GMT 0 to 24";
    EXPECT_NE(rows[0].find(",prcv3"), std::string::npos);
    EXPECT_EQ(rows[0].find(",f4"), std::string::npos);
    // GMT 19 is local 14 at 75 W: the reference moment, with the reference budget.
    const std::string& r = rows[20];
    EXPECT_EQ(r.rfind("19.0000,14.0000,19.0000,2,", 0), 0u) << r;
    struct Value {
        const char* name;
        double expected;
    };
    const Value values[] = {
        {"muf", 24.92},   {"f1", 7.1},       {"ltx1", -9.60}, {"lrx1", -9.60},  {"lref1", -0.61},
        {"labs1", 80.38}, {"prcv1", -58.15}, {"f2", 14.2},    {"ltx2", -4.06},  {"lrx2", -4.01},
        {"lref2", -1.03}, {"labs2", 26.22},  {"prcv2", 2.70}, {"f3", 28.5},     {"ltx3", -1.10},
        {"lrx3", -1.10},  {"lref3", -2.14},  {"labs3", 7.37}, {"prcv3", 14.25},
    };
    for (const Value& v : values) EXPECT_NEAR(column(rows[0], r, v.name), v.expected, 0.005) << v.name;
}

TEST(PredictProgram, ErrorExits) {
    const std::string bad[] = {
        BASE + "--nope",
        "--home 40,-75 --dx 51.5,200 --date 06-15",
        BASE + "--defaults /no/such/file",
        BASE + "--sea-mask /no/such/mask",
        BASE + "--sea-mask " + std::string(SKYHOP_BINARY_DIR),  // opens, but cannot be read
    };
    for (const auto& args : bad) {
        const ProgramRun run = run_program(args);
        EXPECT_EQ(run.status, 2) << args;
        EXPECT_TRUE(run.out.empty()) << args;
        EXPECT_EQ(lines(run.err).size(), 1u) << args << ": " << run.err;
    }
    const ProgramRun help = run_program("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: skyhop-predict", 0), 0u);
    const ProgramRun version = run_program("--version");
    EXPECT_EQ(version.status, 0);
    // The version, then the CCIR maps' folder in use (or "not found"), which depends on the machine.
    EXPECT_EQ(version.out.rfind(std::string("skyhop-predict ") + SKYHOP_VERSION + "\nCCIR maps: ", 0), 0u)
        << version.out;
}

// The CCIR maps' folder of the tests, beside the source tree (one level further up for a worktree).
std::string ccir_dir() {
    for (const char* up : {"/../shared/data/ccir", "/../../shared/data/ccir"}) {
        const std::string dir = std::string(SKYHOP_SOURCE_DIR) + up;
        if (std::ifstream(dir + "/fof2CCIR.asc").good()) return dir;
    }
    return "";
}

// Method 3 without the maps: one line naming the places searched and --get-ccir, status 2, nothing
// on standard output; with them (--ccir or $SKYHOP_CCIR) the CCIR maps' method, also by default.
TEST(PredictProgram, CcirMaps) {
    const std::string empty = std::string(SKYHOP_BINARY_DIR) + "/no-ccir-here";
    const ProgramRun missing = run_program(BASE + "--local 14:00 --all-sea --method 3 --ccir " + empty);
    EXPECT_EQ(missing.status, 2);
    EXPECT_TRUE(missing.out.empty());
    EXPECT_EQ(lines(missing.err).size(), 1u) << missing.err;
    EXPECT_NE(missing.err.find("not found in " + empty + ", "), std::string::npos) << missing.err;
    EXPECT_NE(missing.err.find("skyhop-predict --get-ccir"), std::string::npos) << missing.err;

    const std::string dir = ccir_dir();
    if (dir.empty()) GTEST_SKIP() << "the CCIR coefficient files are not beside the source tree";
    const ProgramRun version = run_program("--version --ccir " + dir);
    const std::string named = std::filesystem::path(dir).lexically_normal().string();
    EXPECT_NE(version.out.find("CCIR maps: " + named + "\n"), std::string::npos) << version.out;
    for (const std::string& how : {"--ccir " + dir, "--method 3 --ccir " + dir}) {
        const ProgramRun table = run_program(BASE + "--local 14:00 --all-sea " + how);
        ASSERT_EQ(table.status, 0) << table.err;
        EXPECT_NE(table.out.find("CCIR maps, all hops"), std::string::npos) << how << "\n" << table.out;
    }
    const ProgramRun by_env = run_command("env SKYHOP_CCIR='" + dir + "' " + std::string(SKYHOP_BINARY_DIR) +
                                              "/skyhop-predict " + BASE + "--local 14:00 --all-sea --format json",
                                          std::string(SKYHOP_BINARY_DIR) + "/ccir_env_err_" + std::to_string(getpid()));
    EXPECT_NE(by_env.out.find("\"method\": 3,"), std::string::npos) << by_env.out << by_env.err;
    // Told otherwise, the method given is kept.
    const ProgramRun told = run_program(BASE + "--local 14:00 --all-sea --method 1 --format json --ccir " + dir);
    EXPECT_NE(told.out.find("\"method\": 1,"), std::string::npos) << told.out;
}

// The reference moment with three bands under the default model, MAXIMUF (MUF 17.82): 7.1 MHz
// lies below 0.8 x LUF, and 28.5 MHz, though its Prcv is 19 dB, above 1.2 x MUF: both closed.
TEST(PredictProgram, DefaultMethodAndOpenBands) {
    const std::string bands = "--band 7.1,10,H,0,10,H,0 --band 14.2,10,H,0,10,H,0 --band 28.5,10,H,0,10,H,0 ";
    const ProgramRun csv = run_program(BASE + "--local 14:00 --all-sea --format csv " + bands);
    ASSERT_EQ(csv.status, 0) << csv.err;
    const auto rows = lines(csv.out);
    ASSERT_EQ(rows.size(), 2u) << csv.out;
    EXPECT_NE(rows[0].find(",prcv1,open1,f2,"), std::string::npos) << "open{i} closes each band's group: " << rows[0];
    struct Value {
        const char* name;
        double expected;
    };
    const Value values[] = {{"muf", 17.82}, {"luf", 16.06}, {"open1", 0}, {"open2", 1}, {"prcv3", 19.10}, {"open3", 0}};
    for (const Value& v : values) EXPECT_NEAR(column(rows[0], rows[1], v.name), v.expected, 0.005) << v.name;

    const ProgramRun json = run_program(BASE + "--local 14:00 --all-sea --format json " + bands);
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_NE(json.out.find("\"method\": 1,"), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"prcv\": 19.1023, \"open\": 0}"), std::string::npos) << json.out;

    const ProgramRun table = run_program(BASE + "--local 14:00 --all-sea " + bands);
    ASSERT_EQ(table.status, 0) << table.err;
    EXPECT_NE(table.out.find("MAXIMUF 3.0, all hops"), std::string::npos) << table.out;
    EXPECT_NE(table.out.find("  6.11     -62.9*      -3.5       19.1*\n"), std::string::npos) << table.out;
}

TEST(PredictProgram, JsonAndTableCarryThePath) {
    const ProgramRun json = run_program(BASE + "--local 14:00 --all-sea --long --format json");
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_NE(json.out.find("\"long_path\": true"), std::string::npos);
    EXPECT_NE(json.out.find("\"range_km\": 34"), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"prcv\": "), std::string::npos);
    const ProgramRun table = run_program(BASE + "--utc 19:00 --all-sea --method 2");
    ASSERT_EQ(table.status, 0) << table.err;
    EXPECT_NE(table.out.find("Range 5688 km"), std::string::npos) << table.out;
    EXPECT_NE(table.out.find("24.92"), std::string::npos) << table.out;
}

}  // namespace
