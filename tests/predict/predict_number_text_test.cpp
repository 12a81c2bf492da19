// The number texts of skyhop-predict's outputs: 4 decimals in CSV and JSON, the table's widths.
// Scripts compare these texts, so the edge values are pinned: -0 and values that round to it, the
// ties of the last digit (the exact binary value decides), large values and the non-finite ones.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "predict/predict_forms.h"

namespace {

using predict_forms::append_fixed;
using predict_forms::fixed;
using predict_forms::fixed4;

struct Fixed4Case {
    const char* label;
    real value;
    const char* text;
};

TEST(PredictNumberText, Fixed4) {
    constexpr real INF = std::numeric_limits<real>::infinity();
    const Fixed4Case cases[] = {
        {"zero", 0.0f, "0.0000"},
        {"minus zero", -0.0f, "0.0000"},
        {"below half the last digit", -0.00004999f, "0.0000"},
        {"the float of 0.00005 is a hair below it", 0.00005f, "0.0000"},
        {"so -0.00005 rounds to nothing: no -0", -0.00005f, "0.0000"},
        {"the next float up", std::nextafter(0.00005f, 1.0f), "0.0001"},
        {"a tie of binary value rounds to even", 0.03125f, "0.0312"},
        {"the next tie rounds up to even", 0.09375f, "0.0938"},
        {"a float a hair below its decimal", 24.92f, "24.9200"},
        {"a float of 1.2 x 20.75 MHz", 1.2f * 20.75f, "24.9000"},
        {"reference power", -143.0103f, "-143.0103"},
        {"large", 123456.789f, "123456.7891"},
        {"1e20", 1e20f, "100000002004087734272.0000"},
        {"infinity", INF, "inf"},
        {"minus infinity", -INF, "-inf"},
        {"not a number", std::numeric_limits<real>::quiet_NaN(), "nan"},
    };
    for (const Fixed4Case& c : cases) EXPECT_EQ(fixed4(c.value), c.text) << c.label;
}

struct FixedCase {
    const char* label;
    real value;
    int width, decimals;
    const char* text;
};

TEST(PredictNumberText, TableWidths) {
    const FixedCase cases[] = {
        {"gmt", 24.0f, 5, 1, " 24.0"},
        {"local time", 19.0f, 6, 1, "  19.0"},
        {"hops, no decimals", 2.0f, 6, 0, "     2"},
        {"MUF", 24.915f, 7, 2, "  24.92"},  // the float is 24.9150009
        {"minus zero at 2 decimals", -0.004f, 7, 2, "   0.00"},
        {"the float of -0.005 rounds to nothing", -0.005f, 7, 2, "   0.00"},
        {"-0.5 at no decimals is 0, not -0", -0.5f, 6, 0, "     0"},
        {"past half a digit", -0.00501f, 7, 2, "  -0.01"},
        {"no decimals rounds half to even", 2.5f, 0, 0, "2"},
        {"3.5 likewise", 3.5f, 0, 0, "4"},
        {"minus a half is no -0", -0.4f, 0, 0, "0"},
        {"prcv wider than its column", -12345.67f, 10, 1, "  -12345.7"},
        {"wider than the width: no cut", 123456789.0f, 5, 1, "123456792.0"},
        {"range km", 5571.4f, 0, 0, "5571"},
        {"azimuth", 359.96f, 0, 1, "360.0"},
    };
    for (const FixedCase& c : cases) EXPECT_EQ(fixed(c.value, c.width, c.decimals), c.text) << c.label;
}

// A line built by appending holds what the parts would print one by one.
TEST(PredictNumberText, AppendedLine) {
    std::string line = "row:";
    append_fixed(line, 1.5f, 6, 1);
    append_fixed(line, -0.0f, 7, 2);
    predict_forms::append_fixed4(line, 2.25f);
    EXPECT_EQ(line, "row:   1.5   0.002.2500");
}

}  // namespace
