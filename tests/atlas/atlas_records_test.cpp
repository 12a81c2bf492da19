// Reading the atlas files into the tables, and the three matching rules of the lookups.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "atlas/atlas.h"

namespace {

std::unique_ptr<ProgramState> atlas_from(const std::string& text) {
    auto state = std::make_unique<ProgramState>();
    platform::SeqReader file;
    platform::seq_from_text(file, text);
    read_atlas_records(file, *state);
    return state;
}

std::unique_ptr<ProgramState> ranges_from(const std::string& text) {
    auto state = std::make_unique<ProgramState>();
    platform::SeqReader file;
    platform::seq_from_text(file, text);
    read_range_records(file, *state);
    return state;
}

TEST(AtlasRecords, CountKeepsOnlyCompleteRecords) {
    struct Case {
        const char* label;
        std::string text;
        int count;
    };
    const Case cases[] = {
        {"empty file", "", 0},
        {"one record a line, CR LF", "K,37.6,91.87,United States\r\nJA,36.4,-138.38,Japan\r\n", 2},
        {"no line end after the last", "K,37.6,91.87,United States\nJA,36.4,-138.38,Japan", 2},
        {"trailing blank lines", "K,37.6,91.87,United States\r\n\r\n\r\n  \r\n", 1},
        {"records spread over lines and sharing one", "K\n37.6\n91.87\nUnited States,JA,36.4\n-138.38,Japan\n", 2},
        {"numbers separated by blanks", "K,37.6 91.87,United States\n", 1},
        {"cut short after a number", "K,37.6,91.87,United States\nJA,36.4\n", 1},
        {"cut short after the prefix", "K,37.6,91.87,United States\nJA\n", 1},
        {"a number that does not parse",
         "K,37.6,91.87,United States\nJA,north,-138.38,Japan\nVK,-23.7,-132.33,Australia\n", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(atlas_from(c.text)->atlas_count(), c.count) << c.label;
}

TEST(AtlasRecords, FieldsAreKeptAsStored) {
    const auto state = atlas_from("kh6,21.12,157.48,  Hawaii\r\nVK9X,-10.48,-105.63,Christmas Island\r\n");
    ASSERT_EQ(state->atlas_count(), 2);
    EXPECT_EQ(state->record(1).prefix, "kh6");   // not upper-cased: such an entry cannot be found
    EXPECT_EQ(state->record(1).name, "Hawaii");  // leading blanks of a text are dropped
    EXPECT_FLOAT_EQ(state->record(1).lat, 21.12f);
    EXPECT_FLOAT_EQ(state->record(1).lon, 157.48f);  // west positive, as in the file
    EXPECT_EQ(state->record(2).prefix, "VK9X");
    EXPECT_FLOAT_EQ(state->record(2).lon, -105.63f);
}

TEST(AtlasRecords, StopsCleanlyAtFiveHundred) {
    std::string text;
    for (int n = 1; n <= 520; ++n)
        text += "P" + std::to_string(n) + "," + std::to_string(n % 90) + ",1.5,Place " + std::to_string(n) + "\r\n";
    const auto atlas = atlas_from(text);
    EXPECT_EQ(atlas->atlas_count(), 500);
    EXPECT_EQ(atlas->record(500).prefix, "P500");
    EXPECT_EQ(atlas->record(500).name, "Place 500");
    const auto ranges = ranges_from(text);
    EXPECT_EQ(ranges->range_count(), 500);
    EXPECT_EQ(ranges->range(500).name, "Place 500");
}

TEST(AtlasRecords, RangeTextGivesLowAndHighEnds) {
    struct Case {
        const char* text;
        const char* low;
        const char* high;
    };
    const Case cases[] = {
        {"AA--AL", "AA", "AL"},          {"AA-AL", "AA", "L"},  // five characters: a one-character high end
        {"2A--2Z and more", "2A", "2Z"}, {"ZRZU", "ZR", ""},   {"Z", "Z", ""},
    };
    for (const auto& c : cases) {
        const auto state = ranges_from(std::string(c.text) + ",1,2,Somewhere\n");
        ASSERT_EQ(state->range_count(), 1) << c.text;
        EXPECT_EQ(state->range(1).low, c.low) << c.text;
        EXPECT_EQ(state->range(1).high, c.high) << c.text;
        EXPECT_EQ(state->range(1).name, "Somewhere") << c.text;
    }
}

TEST(AtlasMatching, PrefixIsALeadingPartOfTheAtlasPrefix) {
    struct Case {
        const char* prefix;
        const char* typed;
        bool match;
    };
    const Case cases[] = {
        {"K", "K", true},        {"KH6", "K", true},      {"KH6", "KH6", true}, {"K", "KH6", false},
        {"JA", "DL1ABC", false}, {"DL", "DL1ABC", false},  // a whole call never matches a shorter prefix
        {"JA", "", true},        {"kh6", "KH6", false},
    };
    for (const auto& c : cases) EXPECT_EQ(prefix_matches(c.prefix, c.typed), c.match) << c.prefix << " / " << c.typed;
}

TEST(AtlasMatching, RangeComparesCharacterCodes) {
    struct Case {
        const char* low;
        const char* high;
        const char* typed;
        bool match;
    };
    const Case cases[] = {
        {"ZR", "ZU", "ZS", true}, {"ZR", "ZU", "ZS6ABC", true}, {"ZR", "ZU", "ZU", true},
        {"ZR", "ZU", "ZR", true}, {"ZR", "ZU", "ZU1", true},  // by its series ZU, not as ZU1
        {"ZR", "ZU", "Z", false}, {"DA", "DR", "DL1ABC", true}, {"K0", "KZ", "K1ABC", true},
        {"AA", "L", "AM", true},  // "AA-AL" keeps the high end L: everything from AA up to L
        {"AA", "L", "LA", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(range_matches(c.low, c.high, c.typed), c.match) << c.low << "-" << c.high << " / " << c.typed;
    }
}

TEST(AtlasMatching, NameContainsTheTypedText) {
    struct Case {
        const char* name;
        const char* typed;
        bool match;
    };
    const Case cases[] = {
        {"United States", "UNITED", true},
        {"United Arab Emirates", "UNITED", true},
        {"Fed. Rep. of Germany", "GERMANY", true},
        {"GER", "GERMANY", true},  // a shorter name is compared with the text's first characters
        {"Ger", "GERMANY", true},
        {"GEM", "GERMANY", false},
        {"Japan", "GERMANY", false},
        {"", "", false},  // an empty name never matches
        {"Japan", "", true},
    };
    for (const auto& c : cases) EXPECT_EQ(name_matches(c.name, c.typed), c.match) << c.name << " / " << c.typed;
}

TEST(AtlasMatching, ListedTextAndTypedNumbers) {
    EXPECT_EQ(listed_text("K", "United States of America"), "K  United States of ");
    EXPECT_EQ(listed_text("VK", "Australia"), "VK  Australia");
    struct Case {
        double typed;
        int number;
    };
    const Case cases[] = {
        {0, 0},
        {3, 3},
        {2.5, 2},
        {3.5, 4},
        {-4, -4},
        {32767, 32767},
        {40000, -1},
        {-1e12, -1},
        {std::numeric_limits<double>::quiet_NaN(), -1},
        {std::numeric_limits<double>::infinity(), -1},
    };
    for (const auto& c : cases) EXPECT_EQ(typed_entry_number(c.typed), c.number) << c.typed;
}

}  // namespace
