// The one JSON writer of the CLI, the batch and the server: what each kind of byte becomes in a
// string (any input gives valid UTF-8 JSON and no byte is lost), and the number rule.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/json.h"

namespace {

struct StringCase {
    const char* label;
    std::string text;
    std::string json;
};

// The CLI's escaper wrote each byte that is not UTF-8 as U+FFFD and the server's read every byte
// above 0x7F as Latin-1, so the server double-encoded a UTF-8 "Zurich" with its u-umlaut and the
// CLI lost a Latin-1 batch file's letters. Now UTF-8 stands and any other byte is its Latin-1 letter.
TEST(CoreJson, StringsKeepUtf8AndReadEveryOtherByteAsLatin1) {
    const StringCase cases[] = {
        {"plain", "St. Kitts", "\"St. Kitts\""},
        {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
        {"controls", "tab\there\x01\x1f", "\"tab\\u0009here\\u0001\\u001f\""},
        {"DEL is no control of JSON's", "\x7f", "\"\x7f\""},
        {"UTF-8 two bytes", "Z\xC3\xBCrich", "\"Z\xC3\xBCrich\""},
        {"UTF-8 three and four bytes", "\xE2\x82\xAC \xF0\x9F\x93\xA1", "\"\xE2\x82\xAC \xF0\x9F\x93\xA1\""},
        {"Latin-1 letter", "Reunion \xC9le", "\"Reunion \xC3\x89le\""},
        {"Latin-1 word", "\xE9t\xE9", "\"\xC3\xA9t\xC3\xA9\""},
        {"a byte no UTF-8 holds", "\xFF", "\"\xC3\xBF\""},
        {"a character cut short at the end", "x\xC3", "\"x\xC3\x83\""},
        {"a stray continuation byte", "\x80", "\"\xC2\x80\""},
        {"an overlong slash", "\xC0\xAF", "\"\xC3\x80\xC2\xAF\""},
        {"a surrogate's encoding", "\xED\xA0\x80", "\"\xC3\xAD\xC2\xA0\xC2\x80\""},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "\"\xC3\xB4\xC2\x90\xC2\x80\xC2\x80\""},
        {"a NUL inside", std::string("a\0b", 3), "\"a\\u0000b\""},
    };
    for (const StringCase& c : cases) EXPECT_EQ(json_string(c.text), c.json) << c.label;
}

struct NumberCase {
    double value;
    int decimals;
    const char* text;
};

TEST(CoreJson, NumbersArePrintfsDigitsNeverMinusZeroAndNullWhenNotFinite) {
    const NumberCase cases[] = {
        {0.0, 4, "0.0000"},
        {-0.0, 2, "0.00"},
        {-0.00004, 4, "0.0000"},
        {-0.0000004, 6, "0.000000"},
        {0.125, 2, "0.12"},  // a tie: to even, as printf rounds the exact value
        {14.2f, 4, "14.2000"},
        {14.2, 4, "14.2000"},
        {-75.123456, 6, "-75.123456"},
        {3.0, 9, "3.000000"},  // held to 6 decimals
        {std::nan(""), 2, "null"},
        {-std::numeric_limits<double>::infinity(), 2, "null"},
    };
    for (const NumberCase& c : cases) EXPECT_EQ(json_number(c.value, c.decimals), c.text) << c.value;
}

TEST(CoreJson, ObjectsInEitherStyle) {
    EXPECT_EQ(JsonObject{}.string("kind", "call").number("lat", 40, 1).flag("lp", false).whole("n", -3).done(),
              "{\"kind\":\"call\",\"lat\":40.0,\"lp\":false,\"n\":-3}");
    JsonObject spaced(JSON_SPACED);
    spaced.number("a", 1, 0).line_break(",\n    ").raw("b", json_array({"1", "2"}, JSON_SPACED)).whole("c", 7);
    EXPECT_EQ(spaced.done(), "{\"a\": 1,\n    \"b\": [1, 2], \"c\": 7}");
    spaced.reset();
    EXPECT_EQ(spaced.done(), "{}");
}

}  // namespace
