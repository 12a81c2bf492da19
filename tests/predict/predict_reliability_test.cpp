// skyhop-predict --mode and --noise: the reliability only adds (every CSV line is the run without
// --mode plus rel1..relN at its end, every JSON band the same plus "rel", the table the same plus
// its REL columns), its values are the estimate's for each row's own MUF, LUF and Prcv, it reaches
// the 24-hour table, the area and the batch, and bad names end with status 2 and one line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "../fixtures/text_split.h"
#include "engine/reliability.h"
#include "predict/batch.h"
#include "predict/predict_cli.h"

namespace {

struct Outcome {
    int status = -1;
    std::string out, err;
};

// Sea everywhere, so no file is read.
Outcome run(const std::string& arguments) {
    std::ostringstream out, err;
    Outcome r;
    r.status = predict_main(words(arguments + " --all-sea"), out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

std::string output(const std::string& arguments) {
    const Outcome r = run(arguments);
    EXPECT_EQ(r.status, 0) << arguments << ": " << r.err;
    EXPECT_EQ(r.err, "") << arguments;
    return r.out;
}

// The reference moment with an open band, a band open only on Prcv and a band below 0.8 x LUF.
const std::string MOMENT =
    "--home 40,-75 --dx 51.5,0 --date 06-15 --local 14:00 --method 2 --ssn 100 "
    "--band 14.2,10,H,0,10,H,0 --band 28.5,10,V,0,10,V,0 --band 7.1,10,H,2,10,H,2";
// A day on which 14 and 21 MHz open and close and 7 MHz is screened by day.
const std::string DAY =
    "--home 40,-75 --dx 51.5,0 --date 03-15 --ssn 100 --band 7.1,10,H,0,10,H,0 "
    "--band 14.2,10,H,0,10,H,0 --band 21.2,10,H,0,10,H,0";

int column_of(const std::vector<std::string>& header, const std::string& name) {
    for (std::size_t i = 0; i < header.size(); ++i)
        if (header[i] == name) return static_cast<int>(i);
    ADD_FAILURE() << "no column " << name;
    return 0;
}

real number(const std::vector<std::string>& row, int column) {
    return static_cast<real>(std::strtod(row[static_cast<std::size_t>(column)].c_str(), nullptr));
}

TEST(PredictReliability, CsvGainsRelColumnsAtTheEndOnly) {
    for (const std::string& when : {MOMENT, DAY}) {
        const std::vector<std::string> plain = lines(output(when + " --format csv"));
        const std::vector<std::string> rel = lines(output(when + " --format csv --mode CW"));
        ASSERT_EQ(plain.size(), rel.size());
        EXPECT_EQ(rel[0], plain[0] + ",rel1,rel2,rel3");
        for (std::size_t i = 1; i < rel.size(); ++i) {
            ASSERT_EQ(rel[i].compare(0, plain[i].size() + 1, plain[i] + ","), 0) << rel[i];
            const std::vector<std::string> added = fields(rel[i].substr(plain[i].size() + 1));
            ASSERT_EQ(added.size(), 3u) << rel[i];
            for (const std::string& value : added) {
                // Two decimals, 0.00 to 1.00.
                ASSERT_EQ(value.size(), 4u) << value;
                EXPECT_TRUE(value >= "0.00" && value <= "1.00") << value;
            }
        }
    }
}

// Each rel is the estimate of the row's own MUF, LUF and the band's Prcv, for mode and site as
// named; every hour of the day table carries it.
TEST(PredictReliability, ValuesAreTheEstimateOfEachRow) {
    struct Case {
        const char* flags;
        Mode mode;
        NoiseSite site;
        bool opens;  // some band is above 0.05 some hour
    };
    const std::vector<Case> cases = {
        {"--mode ssb", Mode::ssb, NoiseSite::residential, true},
        {"--mode Ft8 --noise quiet-rural", Mode::ft8, NoiseSite::quiet_rural, true},
        {"--mode AM --noise CITY", Mode::am, NoiseSite::city, false},
        {"--mode wspr --noise rural", Mode::wspr, NoiseSite::rural, true},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> csv = lines(output(DAY + " --format csv " + c.flags));
        ASSERT_EQ(csv.size(), 26u) << c.flags;  // header and GMT 0 to 24
        const std::vector<std::string> header = fields(csv[0]);
        const int muf = column_of(header, "muf"), luf = column_of(header, "luf");
        bool some_open = false;
        for (std::size_t i = 1; i < csv.size(); ++i) {
            const std::vector<std::string> row = fields(csv[i]);
            for (int b = 1; b <= 3; ++b) {
                const std::string n = std::to_string(b);
                const real expected =
                    band_reliability(number(row, column_of(header, "f" + n)), number(row, muf), number(row, luf),
                                     number(row, column_of(header, "prcv" + n)), c.mode, c.site)
                        .reliability;
                // The CSV's 4-decimal inputs and the 2-decimal print: within half a hundredth and a hair.
                EXPECT_NEAR(number(row, column_of(header, "rel" + n)), expected, 0.0051f)
                    << c.flags << " row " << i << " band " << b;
                some_open = some_open || expected > 0.05f;
            }
        }
        EXPECT_EQ(some_open, c.opens) << c.flags;
    }
}

// Removing each band's "rel" and the inputs' mode and site gives the JSON of the run without --mode.
TEST(PredictReliability, JsonGainsRelPerBandAndTheInputsName) {
    const std::string plain = output(MOMENT + " --format json");
    std::string rel = output(MOMENT + " --format json --mode rtty --noise city");
    const std::string inputs = ", \"mode\": \"RTTY\", \"noise\": \"city\"";
    const std::size_t at = rel.find(inputs);
    ASSERT_NE(at, std::string::npos) << rel;
    rel.erase(at, inputs.size());
    int count = 0;
    for (std::size_t r = rel.find(", \"rel\": "); r != std::string::npos; r = rel.find(", \"rel\": ", r)) {
        EXPECT_EQ(rel[r + 13], '}') << rel.substr(r, 16);  // `, "rel": 0.00` closes its band
        rel.erase(r, 13);
        ++count;
    }
    EXPECT_EQ(count, 3);
    EXPECT_EQ(rel, plain);
}

TEST(PredictReliability, TableOfOneMomentWithRel) {
    EXPECT_EQ(
        output(MOMENT + " --mode cw"),
        "SKYHOP prediction  home 40.00N 75.00W  DX 51.50N 0.00E  short path\n"
        "Range 5688 km (3075 nm)  azimuth 50.5 deg  date 06-15  SSN 100.0  MINIMUF 3.5, all hops  100 W  min "
        "elev 3.0 deg\n"
        "\n"
        "  GMT  Local  UTC   Hops   MUF    LUF  E cut   Elev   14.2 MHz   28.5 MHz    7.1 MHz   REL1   REL2   REL3\n"
        " 19.0  14.0  19.0     2  24.92  16.06  10.46   6.11      -3.3       14.3      -58.2*   0.09   0.27   0.00\n"
        "\n"
        "Band columns: received power (Prcv), dB above 0.5 uV in 50 ohms; * marks a closed band\n"
        "(the signal table would not list it: Prcv -20 dB or less, or outside 0.8 x LUF .. 1.2 x MUF).\n"
        "REL: reliability 0..1 for CW (-3.0 dB SNR in 500 Hz) at a residential site:\n"
        "P(below the day's MUF) x P(the signal clears the mode's need over the noise).\n"
        "\n"
        "     MHz      Ltx     Lrx    Lref    Labs    Prcv    REL\n"
        "   14.20    -4.06   -4.06   -1.03   26.22   -3.35   0.09\n"
        "   28.50    -1.10   -1.10   -2.14    7.37   14.25   0.27\n"
        "    7.10    -9.60   -9.60   -0.61   80.38  -58.15*  0.00\n");
}

// The 24-hour table: each hour line is the line without --mode and its REL cells.
TEST(PredictReliability, DayTableGainsRelCellsAtTheEnd) {
    const std::vector<std::string> plain = lines(output(DAY));
    const std::vector<std::string> rel = lines(output(DAY + " --mode ft4"));
    std::size_t hour_lines = 0;
    for (std::size_t i = 0, j = 0; i < plain.size() && j < rel.size(); ++i, ++j) {
        if (plain[i].rfind("  GMT", 0) == 0) {
            EXPECT_EQ(rel[j], plain[i] + "   REL1   REL2   REL3");
            continue;
        }
        if (rel[j].rfind("REL: ", 0) == 0) j += 2;  // the two lines naming the mode come last
        if (j >= rel.size()) break;
        if (plain[i].size() > 60 && plain[i][0] == ' ') {
            ASSERT_GE(rel[j].size(), 21u);
            // Prcv's cell of the last band keeps its place: a closed band's "*", else a blank.
            const std::string base = plain[i].back() == '*' ? plain[i] : plain[i] + " ";
            EXPECT_EQ(rel[j].substr(0, rel[j].size() - 21), base) << rel[j];
            ++hour_lines;
        } else {
            EXPECT_EQ(rel[j], plain[i]);
        }
    }
    EXPECT_EQ(hour_lines, 25u);
}

TEST(PredictReliability, AreaCellsGainRel) {
    const std::string area =
        "--home 40,-75 --date 06-15 --utc 18:00 --area --step 10 --band 14.2,10,H,0,10,H,0 "
        "--band 28.5,10,H,0,10,H,0";
    const std::vector<std::string> plain = lines(output(area + " --format csv"));
    const std::vector<std::string> rel = lines(output(area + " --format csv --mode ssb"));
    ASSERT_EQ(plain.size(), rel.size());
    EXPECT_EQ(rel[0], plain[0] + ",rel1,rel2");
    const std::vector<std::string> header = fields(rel[0]);
    int open_cells = 0;
    for (std::size_t i = 1; i < rel.size(); ++i) {
        ASSERT_EQ(rel[i].compare(0, plain[i].size() + 1, plain[i] + ","), 0);
        const std::vector<std::string> row = fields(rel[i]);
        const real expected =
            band_reliability(14.2f, number(row, column_of(header, "muf")), number(row, column_of(header, "luf")),
                             number(row, column_of(header, "prcv1")), Mode::ssb)
                .reliability;
        EXPECT_NEAR(number(row, column_of(header, "rel1")), expected, 0.0051f) << rel[i];
        open_cells += expected > 0.25f;
    }
    EXPECT_GT(open_cells, 0);

    const std::string json = output(area + " --format json --mode ssb");
    std::size_t count = 0;
    for (std::size_t at = json.find("\"rel\": "); at != std::string::npos; at = json.find("\"rel\": ", at + 1)) ++count;
    EXPECT_EQ(count, 2 * (rel.size() - 1));
    EXPECT_NE(json.find("\"min_elevation\": 3.0000, \"mode\": \"SSB\", \"noise\": \"residential\""), std::string::npos);
}

TEST(PredictReliability, BatchLinesCarryRel) {
    const std::string input =
        "id,dx,date,utc\n"
        "tokyo,\"35.7,139.7\",12-01,06:00\n"
        "london,\"51.5,0\",06-15,\n";
    const std::vector<std::string> args = words("--batch - --home 40,-75 --all-sea --mode cw --noise rural");
    PredictOptions options;
    std::string error;
    ASSERT_TRUE(parse_predict_args(args, options, error)) << error;
    std::istringstream in(input);
    std::ostringstream out, err;
    ASSERT_EQ(run_batch(args, options, in, out, err, 2), 0) << err.str();
    const std::vector<std::string> batch = lines(out.str());
    ASSERT_EQ(batch.size(), 1u + 1u + 25u);
    EXPECT_EQ(batch[0].substr(batch[0].size() - 5), ",rel1");
    // Each line is the single run's row after its id.
    const std::vector<std::string> tokyo =
        lines(output("--home 40,-75 --dx 35.7,139.7 --date 12-01 --utc 06:00 --mode cw --noise rural --format csv"));
    EXPECT_EQ(batch[0], "id," + tokyo[0]);
    EXPECT_EQ(batch[1], "tokyo," + tokyo[1]);
    const std::vector<std::string> london =
        lines(output("--home 40,-75 --dx 51.5,0 --date 06-15 --mode cw --noise rural --format csv"));
    for (std::size_t h = 1; h < london.size(); ++h) EXPECT_EQ(batch[1 + h], "london," + london[h]);
}

TEST(PredictReliability, ModeNamesInAnyCase) {
    EXPECT_EQ(output(MOMENT + " --format csv --mode ft8 --noise Quiet-Rural"),
              output(MOMENT + " --format csv --mode FT8 --noise quiet-rural"));
    // The residential site is the default.
    EXPECT_EQ(output(MOMENT + " --mode SSB"), output(MOMENT + " --mode SSB --noise residential"));
}

TEST(PredictReliability, FlagFaultsEndWithOneLine) {
    struct Row {
        const char* flags;
        const char* message;
    };
    const std::vector<Row> rows = {
        {"--mode psk31", "skyhop-predict: --mode: must be CW, SSB, AM, RTTY, FT8, FT4 or WSPR\n"},
        {"--mode=", "skyhop-predict: --mode: must be CW, SSB, AM, RTTY, FT8, FT4 or WSPR\n"},
        {"--mode cw --noise town", "skyhop-predict: --noise: must be city, residential, rural or quiet-rural\n"},
        {"--noise city", "skyhop-predict: --noise: only with --mode\n"},
        {"--mode cw --mode ssb", "skyhop-predict: --mode: given twice\n"},
    };
    for (const Row& row : rows) {
        const Outcome r = run(DAY + " " + row.flags);
        EXPECT_EQ(r.status, 2) << row.flags;
        EXPECT_EQ(r.out, "") << row.flags;
        EXPECT_EQ(r.err, row.message) << row.flags;
    }
}

}  // namespace
