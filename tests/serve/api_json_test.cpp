// The JSON API's number and text forms: a reply must stay valid JSON whatever the engine or the
// atlas hands it (no "nan", no "-0.0", no raw control or Latin-1 bytes, no number cut short).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "json_reader.h"
#include "serve/api_inputs.h"

namespace {

using serve::api::json_number;
using serve::api::json_string;

TEST(ApiJson, NumbersStayJson) {
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    const Case cases[] = {
        {14.2, 2, "14.20"},
        {-0.00001, 2, "0.00"},  // a rounded -0
        {-0.0, 1, "0.0"},
        {-3.14159, 1, "-3.1"},
        {std::nan(""), 2, "null"},
        {std::numeric_limits<double>::infinity(), 1, "null"},
        {-std::numeric_limits<double>::infinity(), 1, "null"},
        {7, 0, "7"},
    };
    for (const Case& c : cases) EXPECT_EQ(json_number(c.value, c.decimals), c.text) << c.value;
    // The largest double is written whole, a valid number of 309 digits.
    const std::string largest = json_number(std::numeric_limits<double>::max(), 2);
    json_test::Value v;
    ASSERT_TRUE(json_test::parse(largest, v)) << largest;
    EXPECT_EQ(v.number, std::numeric_limits<double>::max());
}

TEST(ApiJson, TextsAreEscapedAndLatin1BecomesUtf8) {
    EXPECT_EQ(json_string("St. Kitts \"& Nevis\""), "\"St. Kitts \\\"& Nevis\\\"\"");
    EXPECT_EQ(json_string("a\\b"), "\"a\\\\b\"");
    EXPECT_EQ(json_string("tab\there\x01"), "\"tab\\u0009here\\u0001\"");
    EXPECT_EQ(json_string("Reunion \xC9le"), "\"Reunion \xC3\x89le\"");  // Latin-1 E acute
    // A request's UTF-8 text stands as it is: it was read as Latin-1 and written twice encoded.
    EXPECT_EQ(json_string("Z\xC3\xBCrich"), "\"Z\xC3\xBCrich\"");
}

}  // namespace
