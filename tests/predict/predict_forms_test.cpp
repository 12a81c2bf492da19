// skyhop-predict's three output forms, run in the process: the text table of one moment as a whole,
// and CSV and JSON carrying the same columns with the same values, row by row and band by band.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../fixtures/text_split.h"
#include "predict/predict_cli.h"

namespace {

// Sea everywhere, so no file is read: the output depends on the arguments alone.
std::string run(const std::string& arguments) {
    PredictOptions options;
    std::string error;
    EXPECT_TRUE(parse_predict_args(words(arguments + " --all-sea"), options, error)) << error;
    std::ostringstream out, err;
    EXPECT_EQ(run_predict(options, out, err), 0) << err.str();
    EXPECT_EQ(err.str(), "");
    return out.str();
}

// The reference moment with an open band, a band open only on Prcv and a closed one.
const std::string MOMENT =
    "--home 40,-75 --dx 51.5,0 --date 06-15 --local 14:00 --method 2 --ssn 100 "
    "--band 14.2,10,H,0,10,H,0 --band 28.5,10,V,0,10,V,0 --band 7.1,10,H,2,10,H,2";

TEST(PredictForms, TableOfOneMoment) {
    EXPECT_EQ(run(MOMENT),
              "SKYHOP prediction  home 40.00N 75.00W  DX 51.50N 0.00E  short path\n"
              "Range 5688 km (3075 nm)  azimuth 50.5 deg  date 06-15  SSN 100.0  MINIMUF 3.5, all hops  100 W  min "
              "elev 3.0 deg\n"
              "\n"
              "  GMT  Local  UTC   Hops   MUF    LUF  E cut   Elev   14.2 MHz   28.5 MHz    7.1 MHz\n"
              " 19.0  14.0  19.0     2  24.92  16.06  10.46   6.11      -3.3       14.3      -58.2*\n"
              "\n"
              "Band columns: received power (Prcv), dB above 0.5 uV in 50 ohms; * marks a closed band\n"
              "(the signal table would not list it: Prcv -20 dB or less, or outside 0.8 x LUF .. 1.2 x MUF).\n"
              "\n"
              "     MHz      Ltx     Lrx    Lref    Labs    Prcv\n"
              "   14.20    -4.06   -4.06   -1.03   26.22   -3.35\n"
              "   28.50    -1.10   -1.10   -2.14    7.37   14.25\n"
              "    7.10    -9.60   -9.60   -0.61   80.38  -58.15*\n");
}

// Every "key": number of one JSON row in order, a band's keys numbered as the CSV numbers them.
std::vector<std::pair<std::string, std::string>> json_row(const std::string& line) {
    std::vector<std::pair<std::string, std::string>> out;
    int band = 0;
    for (std::size_t at = line.find('"'); at != std::string::npos; at = line.find('"', at)) {
        const std::size_t key_end = line.find('"', at + 1);
        const std::string key = line.substr(at + 1, key_end - at - 1);
        const std::size_t value_at = key_end + 3;  // past `": `
        at = value_at;
        if (key == "bands") continue;  // its value is the list of the bands' objects
        at = line.find_first_of(",}", value_at);
        if (key == "f") ++band;
        out.emplace_back(band ? key + std::to_string(band) : key, line.substr(value_at, at - value_at));
    }
    return out;
}

TEST(PredictForms, CsvAndJsonCarryTheSameColumns) {
    for (const std::string& when : {std::string(" --local 14:00"), std::string("")}) {
        const std::string day =
            "--home FN20 --dx PF95 --long --date 12-01 --flux 150 --band 7.1,10,H,2,10,H,2 "
            "--band 28.5,10,V,0,10,V,0" +
            when;
        const std::vector<std::string> csv = lines(run(day + " --format csv"));
        std::vector<std::string> json_rows;
        for (const std::string& line : lines(run(day + " --format json")))
            if (line.rfind("    {\"gmt\": ", 0) == 0) json_rows.push_back(line);
        ASSERT_EQ(csv.size(), json_rows.size() + 1) << when;
        const std::vector<std::string> names = fields(csv[0]);
        for (std::size_t r = 0; r < json_rows.size(); ++r) {
            const std::vector<std::string> values = fields(csv[r + 1]);
            const auto items = json_row(json_rows[r]);
            ASSERT_EQ(items.size(), names.size()) << json_rows[r];
            for (std::size_t c = 0; c < names.size(); ++c) {
                EXPECT_EQ(items[c].first, names[c]) << "row " << r;
                EXPECT_EQ(items[c].second, values[c]) << "row " << r << ", " << names[c];
            }
        }
    }
}

}  // namespace
