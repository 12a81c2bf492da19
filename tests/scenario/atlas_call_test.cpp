// Whole calls typed at F1 reach the path report for the place they resolve to, and a SKYHOP.ATL
// with a record off the globe still starts the program with the rest of its records.
#include <gtest/gtest.h>

#include "harness.h"

namespace {

const std::vector<std::string> DATA = {"SKYHOP.DEF", "SKYHOP.ATL", "PREFIX.ATL", "WORLD.ALL", "SEA-MAP.DAT"};

TEST(ScenarioAtlasCall, WholeCallsReachTheReportBanner) {
    const auto dir = scenario::make_workdir("atlas-whole-calls");
    scenario::copy_shipped(dir, DATA);
    // VP8LP through its SKYHOP.ATL prefix, K1ABC through its call area, 4Z5AB through a range of
    // one series; then K1ABC once more, paging on from its record to the range of its series.
    const scenario::Run run =
        scenario::run_skyhop(dir,
                             "xx{F1}VP8LP\n{SNAP list}1\n{SNAP vp8}{F1}K1ABC\n1\n{SNAP w1}{F1}4Z5AB\n1\n{SNAP il}"
                             "{F1}K1ABC\n\n{SNAP more}1\n{SNAP k}");
    ASSERT_EQ(run.status, 0) << run.stderr_text;

    // One record, listed and chosen as any single match is: the whole F1 list screen.
    const std::string expected_list = R"(
RECORD  78944

                         15 Jun  14:00 Local .. Sunspot Number =  100 19:00 UTC

 1 VP8  Falkland Island

Select one
<CR> for More?





















    Executing an Option .. Don't Use Function Keys Until Menu Bar Comes Back!
)";
    EXPECT_EQ(run.snapshot("list"), expected_list.substr(1));

    EXPECT_EQ(run.row("vp8", 1), "Predicting Short Path to  *********** VP8  Falkland Islands *************");
    EXPECT_EQ(run.row("w1", 1), "Predicting Short Path to  ********** W1  New England (Boston) ***********");
    EXPECT_EQ(run.row("il", 1), "Predicting Short Path to  *************** 4Z-4Z  Israel *****************");

    EXPECT_EQ(run.row("more", 6), " 1 K0-KZ  United States") << run.snapshot("more");
    EXPECT_EQ(run.row("k", 1), "Predicting Short Path to  ************ K0-KZ  United States *************");
}

// With ALIAS.ATL beside the two files, cty.dat's exact calls and alias prefixes place the calls
// that went elsewhere without it; a call the aliases do not hold is placed as before.
TEST(ScenarioAtlasCall, AliasesPlaceTheCallsDxersLookUp) {
    const auto dir = scenario::make_workdir("atlas-aliases");
    std::vector<std::string> data = DATA;
    data.push_back("ALIAS.ATL");
    scenario::copy_shipped(dir, data);
    const scenario::Run run = scenario::run_skyhop(
        dir, "xx{F1}3Y0J\n{SNAP list}1\n{SNAP bouvet}{F1}UA0ABC\n1\n{SNAP ua0}{F1}K1ABC\n1\n{SNAP w1}");
    ASSERT_EQ(run.status, 0) << run.stderr_text;
    EXPECT_EQ(run.row("list", 5), " 1 3Y0J  Bouvet");
    EXPECT_EQ(run.row("list", 7), "Select one");
    EXPECT_EQ(run.row("bouvet", 1), "Predicting Short Path to  **************** 3Y0J  Bouvet *****************");
    EXPECT_NE(run.row("ua0", 1).find(" UA0A  Asiatic Russia "), std::string::npos) << run.row("ua0", 1);
    EXPECT_EQ(run.row("w1", 1), "Predicting Short Path to  ********** W1  New England (Boston) ***********");
}

TEST(ScenarioAtlasCall, RecordOffTheGlobeIsSkippedAndTheRestLoad) {
    const auto dir = scenario::make_workdir("atlas-off-globe");
    scenario::copy_shipped(dir, DATA);
    scenario::write_file(dir / "SKYHOP.ATL",
                         "JA,36.40,-138.38,Japan\r\nXX,1e38,10.00,Nowhere\r\nVK,-23.70,-132.33,Australia\r\n");
    // An empty prefix lists every record that loaded.
    const scenario::Run run = scenario::run_skyhop(dir, "xx{F1}\n{SNAP all}2\n{SNAP vk}");
    ASSERT_EQ(run.status, 0) << run.stderr_text;
    EXPECT_EQ(run.stderr_text,
              "skyhop: SKYHOP.ATL line 2: latitude 1e+38, longitude 10 is off the globe; the record is skipped\n");
    EXPECT_EQ(run.row("all", 5), " 1 JA  Japan");
    EXPECT_EQ(run.row("all", 6), " 2 VK  Australia");
    EXPECT_EQ(run.row("all", 7), "");
    EXPECT_EQ(run.row("all", 8), "Select one");
    EXPECT_NE(run.row("vk", 1).find(" VK  Australia "), std::string::npos) << run.row("vk", 1);
}

}  // namespace
