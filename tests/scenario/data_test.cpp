// The whole program on the shipped data: stations chosen by prefix and by country name reach the
// path report, and a damaged SKYHOP.DEF still gives the option screen and is saved whole.
#include <gtest/gtest.h>

#include <sstream>

#include "harness.h"

namespace {

const std::vector<std::string> DATA = {"SKYHOP.DEF", "SKYHOP.ATL", "PREFIX.ATL", "WORLD.ALL", "SEA-MAP.DAT"};

bool contains(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

TEST(ScenarioData, StationsByPrefixAndCountryReachThePathReport) {
    const auto dir = scenario::make_workdir("atlas-to-report");
    scenario::copy_shipped(dir, DATA);
    // JA lists Japan first; DR1ABC has no SKYHOP.ATL prefix and comes from the PREFIX.ATL ranges
    // (after the empty line that ends the fruitless SKYHOP.ATL scan); "united" by country name lists the United States
    // among others.
    const scenario::Run run = scenario::run_skyhop(
        dir, "xx{F1}ja\n{SNAP ja}1\n{SNAP japan}{F1}DR1ABC\n{SNAP dl}1\n{SNAP germany}{F2}united\n{SNAP united}");
    ASSERT_EQ(run.status, 0) << run.stderr_text;
    // The whole F1 list of JA: its first page of eleven records, names cut to the list's width.
    const std::string expected_ja = R"(
RECORD  78944

                         15 Jun  14:00 Local .. Sunspot Number =  100 19:00 UTC

 1 JA  Japan
 2 JA1  Kanto (Tokyo)
 3 JA2  Tokai (Nagoya)
 4 JA3  Kinki (Osaka)
 5 JA4  Chugoku (Hirosh
 6 JA5  Shikoku (Matsuy
 7 JA6  Kyushu (Fukuoka
 8 JA7  Tohoku (Sendai)
 9 JA8  Hokkaido (Sappo
10 JA9  Hokuriku (Kanaz
11 JA0  Shinetsu (Niiga

Select one
<CR> for More?











    Executing an Option .. Don't Use Function Keys Until Menu Bar Comes Back!
)";
    EXPECT_EQ(run.snapshot("ja"), expected_ja.substr(1));
    EXPECT_TRUE(contains(run.row("japan", 1), " JA  Japan ")) << run.row("japan", 1);
    EXPECT_TRUE(contains(run.row("japan", 2), "Hops")) << run.row("japan", 2);
    EXPECT_EQ(run.row("dl", 6), " 1 DA-DR  Germany") << run.snapshot("dl");
    EXPECT_TRUE(contains(run.row("germany", 1), "Germany")) << run.row("germany", 1);
    EXPECT_TRUE(contains(run.snapshot("united"), "United States")) << run.snapshot("united");
}

TEST(ScenarioData, DamagedDefaultsFileStillStartsAndIsSavedWhole) {
    struct Case {
        const char* label;
        std::string text;
    };
    std::string thousand;
    for (int i = 0; i < 1000; ++i) thousand += " 14.2 ,  10 , Hor, 2\r\n";
    const Case cases[] = {
        {"empty", ""},
        {"cut short", "VGA\r\n 40  -75  "},
        {"binary", std::string("\x00\xff\x1b[2J\x07\xfe,,\x01", 11) + "\r\n\xff\xfe"},
        {"a thousand lines", thousand},
    };
    for (const auto& c : cases) {
        const auto dir = scenario::make_workdir(std::string("damaged-def-") + std::to_string(&c - cases));
        scenario::copy_shipped(dir, DATA);
        scenario::write_file(dir / "SKYHOP.DEF", c.text);
        const scenario::Run run = scenario::run_skyhop(dir, "x{SNAP options}x{SNAP menu}");
        ASSERT_EQ(run.status, 0) << c.label << ": " << run.stderr_text;
        EXPECT_TRUE(contains(run.snapshot("options"), "     6- Graphics Mode VGA")) << c.label << "\n"
                                                                                    << run.snapshot("options");
        EXPECT_EQ(run.row("menu", 30).substr(0, 6), " F1Pfx") << c.label;
        // Saved whole: 23 lines with CR LF ends.
        const std::string saved = scenario::read_file(dir / "SKYHOP.DEF");
        int lines = 0;
        for (std::size_t at = 0; (at = saved.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
        EXPECT_EQ(lines, 23) << c.label << "\n" << saved;
    }
}

}  // namespace
