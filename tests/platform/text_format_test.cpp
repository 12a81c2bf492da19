// The console's pure text forms: plain numbers, picture strings and typed input lines.
#include <gtest/gtest.h>

#include "core/number_text.h"
#include "platform/keys.h"
#include "platform/picture.h"

namespace {

using platform::format_picture;

TEST(NumberText, PlainForm) {
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {
        {0, " 0"},
        {-0.0f, " 0"},
        {0.5f, " 0.5"},
        {-0.25f, "-0.25"},
        {100, " 100"},
        {-80, "-80"},
        {0.1f, " 0.1"},
        {14.2f, " 14.2"},
        {3.14159265f, " 3.141593"},
        {1234567, " 1234567"},
        {300 / 14.2f, " 21.12676"},
        {12345678, " 1.234568E+07"},
        {1e-8f, " 1E-08"},
        {0.001f, " 0.001"},
        {-103.78f, "-103.78"},
        {1e7f, " 1E+07"},
        {9999999, " 9999999"},
    };
    for (const auto& c : cases) EXPECT_EQ(number_text(c.value), c.text) << c.value;
}

TEST(Picture, NumberFields) {
    struct Case {
        const char* picture;
        double value;
        const char* text;
        const char* label;
    };
    const Case cases[] = {
        {"###", 3, "  3", "right-aligned"},
        {"##.#", 18.67f, "18.7", "rounded to the decimals"},
        {"###.#", 0.67f, "  0.7", "zero before the point"},
        {"##.#", 2.25, " 2.3", "exact half away from zero"},
        {"##.#", -2.25, "-2.3", "negative half away from zero"},
        {"##", 2.5, " 3", "integer half"},
        {"##", -2.5, "-3", "negative integer half"},
        {"##.#", -0.04f, "-0.0", "negative rounding to zero keeps its sign"},
        {"##.#", -0.0, " 0.0", "negated zero has no sign"},
        {"###", -0.4, " -0", "negative integer rounding to zero"},
        {"##.#", 123.25, "%123.3", "too wide: in full after %"},
        {"#", 10, "%10", "one digit, two needed"},
        {"###", -999.6, "%-1000", "minus sign takes a digit position"},
        {"##", -9, "-9", "minus fits"},
        {"#.#", -0.5, "-.5", "no room for the zero"},
        {".##", 0.5, ".50", "field without integer positions"},
        {"####.#", -160, "-160.0", "west longitude of the option screen"},
        {"##.###", 3.14159, " 3.142", "three decimals"},
        {"#####", 1e7, "%10000000", "large overflow"},
        {"###.#", 18.666f, " 18.7", "local time of the day table"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_picture(c.picture, {c.value}), c.text) << c.label;
}

TEST(Picture, TextFieldsAndLiterals) {
    struct Case {
        const char* picture;
        std::vector<platform::PictureArg> args;
        const char* text;
        const char* label;
    };
    const Case cases[] = {
        {"\\\\ \\  \\ \\\\:\\\\ Local .. Sunspot Number = ####",
         {"05", "Jul", "09", "07", 120},
         "05 Jul  09:07 Local .. Sunspot Number =  120",
         "status line"},
        {"Predicting \\   \\ Path to", {"Long "}, "Predicting Long  Path to", "padded field"},
        {"Predicting \\   \\ Path to", {"Shortest"}, "Predicting Short Path to", "cut field"},
        {"The Selected Video Mode ( & ) is not possible on your Machine.",
         {"VGA"},
         "The Selected Video Mode ( VGA ) is not possible on your Machine.",
         "whole text"},
        {"Enter Graphics Type ( 1-## )", {6}, "Enter Graphics Type ( 1- 6 )", "literal after the last field"},
        {"             ### DX Atlas Entries Loaded", {3}, "               3 DX Atlas Entries Loaded", "atlas count"},
        {"Range=#####km,#####nm", {5000.4, 2702.9}, "Range= 5000km, 2703nm", "comma is literal"},
        {"A=## B=## C", {1}, "A= 1 B=", "stops at the first field without a value"},
        {"## ", {1, 2}, " 1  2 ", "picture used again for more values"},
        {"Local .. Time", {}, "Local .. Time", "points outside a field are literal"},
        {"\\ x\\", {"ab"}, "\\ x\\", "backslashes with a non-blank between are literal"},
        {"     1- Sunspot Number = ###        ", {57}, "     1- Sunspot Number =  57        ", "trailing blanks kept"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_picture(c.picture, c.args), c.text) << c.label;
}

TEST(InputLine, SplitsAndConverts) {
    using platform::InputItem;
    struct Case {
        const char* line;
        int numbers;
        bool text_last;
        bool ok;
        double first;
        std::string last_text;
        const char* label;
    };
    const Case cases[] = {
        {"12.5", 1, false, true, 12.5, "", "one number"},
        {"  -7 ", 1, false, true, -7, "", "blanks around"},
        {"", 1, false, true, 0, "", "empty line reads 0"},
        {"1e3", 1, false, true, 1000, "", "exponent"},
        {"+.5", 1, false, true, 0.5, "", "sign and point"},
        {"abc", 1, false, false, 0, "", "not a number"},
        {"1,2", 1, false, false, 0, "", "too many items"},
        {"12 3", 1, false, false, 0, "", "blank inside a number"},
        {"1e60", 1, false, false, 0, "", "beyond single precision"},
        {"3,  hello ", 1, true, true, 3, "hello", "number and text"},
        {"3", 1, true, false, 0, "", "too few items"},
        {"4,\"a, b\"", 1, true, true, 4, "a, b", "quoted text keeps its comma"},
    };
    for (const auto& c : cases) {
        std::vector<InputItem> items(c.numbers);
        if (c.text_last) items.push_back(InputItem{false, 0, ""});
        const bool ok = platform::parse_input_line(c.line, items);
        EXPECT_EQ(ok, c.ok) << c.label;
        if (ok && c.ok) {
            EXPECT_DOUBLE_EQ(items[0].number, c.first) << c.label;
            if (c.text_last) {
                EXPECT_EQ(items.back().text, c.last_text) << c.label;
            }
        }
    }
}

}  // namespace
