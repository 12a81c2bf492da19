// Found by fuzz_report_settings (and first by hand) with a hand-edited SKYHOP.DEF: the reader
// takes any number as it stands, so a sunspot number of -1e30 or a home longitude of 1e30
// degrees reach the reports. The MUF chart converted a MUF of -7e28 to an int (an overflow, then
// "INT_MIN - 1"), and positive_mod's 16-bit quotient overflowed on the home meridian's hours.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include <unistd.h>

#include "core/constants.h"
#include "core/numeric.h"
#include "core/text.h"
#include "platform/key_script.h"
#include "platform/printer.h"
#include "reports/reports.h"

namespace {

TEST(RegressWideValues, PositiveModBeyondSixteenBitQuotients) {
    struct Case {
        real a;
    };
    const Case cases[] = {{1e30f}, {-1e30f}, {3.4e38f}, {-3.4e38f}, {-5.3e28f}, {24.0f * 32768 + 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        const real r = positive_mod(c.a, 24);
        EXPECT_TRUE(r >= 0 && r < 24) << r;
    }
    // Exact where the float holds the value exactly: 40 000 days and 5 hours.
    EXPECT_FLOAT_EQ(positive_mod(24.0f * 40000 + 5, 24), 5);
    EXPECT_FLOAT_EQ(positive_mod(-(24.0f * 40000) + 5, 24), 5);
}

TEST(RegressWideValues, ChartRowOfAMufOutsideEveryColumn) {
    const auto file = std::filesystem::temp_directory_path() / ("skyhop_regress_chart_" + std::to_string(::getpid()));
    std::filesystem::remove(file);
    platform::set_printer_file(file.string());
    platform::printer_set_width(128);
    const real mufs[] = {-7.18e28f, 1e30f, -1e30f, std::numeric_limits<real>::quiet_NaN(), 0};
    for (real muf : mufs) {
        print_chart_row(3, muf);
        platform::printer_print_line();
    }
    platform::set_printer_file("/dev/null");  // closes and flushes the file
    std::ifstream in(file);
    std::string line;
    int stars = 0;
    while (std::getline(in, line)) {
        SCOPED_TRACE(line);
        EXPECT_LE(line.size(), 128u);
        for (char c : line) stars += c == '*';
    }
    EXPECT_EQ(stars, 5);  // each row keeps its MUF star, clipped to the printer's columns
    std::filesystem::remove(file);
}

}  // namespace
