// The band listings after a prediction: which bands are feasible, the listing limits of the two
// forms, the best of a bad lot, and the loss columns shown as positive losses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/screen.h"
#include "report_fixture.h"
#include "reports/reports.h"

namespace {

using report_test::lines_of;

struct Band {
    real freq, prcv, lref, labs, ltx, lrx;
};

ProgramState with_bands(real muf, real luf, const std::vector<Band>& bands) {
    ProgramState state = report_test::report_state();
    state.muf = muf;
    state.luf = luf;
    state.band_count = static_cast<int16>(bands.size());
    for (std::size_t i = 0; i < bands.size(); ++i) {
        BandEntry& b = state.bands[i + 1];
        b.freq_mhz = bands[i].freq;
        BandResult& r = state.band_results[i + 1];
        r.prcv = bands[i].prcv;
        r.lref = bands[i].lref;
        r.labs = bands[i].labs;
        r.ltx = bands[i].ltx;
        r.lrx = bands[i].lrx;
    }
    return state;
}

std::vector<std::string> printed_table(const ProgramState& state) {
    report_test::start_headless();
    report_test::take_printed();
    print_signal_table(state);
    return lines_of(report_test::take_printed());
}

// The panel after the screen form: rows 5 on, columns 1 to 24, until the first of two empty rows.
std::vector<std::string> shown_table(ProgramState& state) {
    report_test::start_headless();
    for (int row = 5; row < 25; ++row) {
        platform::locate(row, 1);
        platform::print(std::string(24, ' '));
    }
    show_signal_table(state);
    std::vector<std::string> rows;
    for (int row = 5; row < 25; ++row) rows.push_back(report_test::grid_text(row, 1, 24));
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
}

const std::vector<std::string> SCREEN_HEAD = {"Signal Predictions (dB)", "", "Freq  Lref  Labs Prcv",
                                              "       Ltx   Lrx"};
const std::string PRINTER_HEAD = "Freq Prcv  Lref  Labs   Ltx   Lrx  ";

// Ten feasible bands (MUF 30, LUF 2); the top one carries the values that show the negation and
// rounding: Lref -3.5 prints 3.5, Labs 12.24 prints 12.2, a DX gain of 0.6 prints -0.6.
ProgramState ten_feasible() {
    const real freqs[] = {1.8f, 3.5f, 7.0f, 10.1f, 14.0f, 18.1f, 21.0f, 24.9f, 28.0f, 29.7f};
    std::vector<Band> bands;
    for (int b = 1; b <= 10; ++b) bands.push_back({freqs[b - 1], static_cast<real>(b), -2, 4, -1, -1});
    bands[9] = {29.7f, 12.4f, -3.5f, 12.24f, -1.2f, 0.6f};
    return with_bands(30, 2, bands);
}

TEST(SignalTable, PrinterListsEveryFeasibleBandFromTheTop) {
    const auto lines = printed_table(ten_feasible());
    const std::vector<std::string> expected = {
        PRINTER_HEAD,
        "29.7   12   3.5  12.2   1.2  -0.6  ",
        "28.0    9   2.0   4.0   1.0   1.0  ",
        "24.9    8   2.0   4.0   1.0   1.0  ",
        "21.0    7   2.0   4.0   1.0   1.0  ",
        "18.1    6   2.0   4.0   1.0   1.0  ",
        "14.0    5   2.0   4.0   1.0   1.0  ",
        "10.1    4   2.0   4.0   1.0   1.0  ",
        " 7.0    3   2.0   4.0   1.0   1.0  ",
        " 3.5    2   2.0   4.0   1.0   1.0  ",
        " 1.8    1   2.0   4.0   1.0   1.0  ",
        "",
    };
    EXPECT_EQ(lines, expected);
}

TEST(SignalTable, ScreenListsTheSevenHighest) {
    ProgramState state = ten_feasible();
    std::vector<std::string> expected = SCREEN_HEAD;
    const std::vector<std::string> bands = {
        "29.7   3.5  12.2   12", "       1.2  -0.6", "28.0   2.0   4.0    9", "       1.0   1.0",
        "24.9   2.0   4.0    8", "       1.0   1.0", "21.0   2.0   4.0    7", "       1.0   1.0",
        "18.1   2.0   4.0    6", "       1.0   1.0", "14.0   2.0   4.0    5", "       1.0   1.0",
        "10.1   2.0   4.0    4", "       1.0   1.0",
    };
    expected.insert(expected.end(), bands.begin(), bands.end());
    EXPECT_EQ(shown_table(state), expected);
}

TEST(SignalTable, FeasibilityLimitsAreStrict) {
    // MUF 10 and LUF 10: a band must lie above 8 and below 12 MHz with Prcv above -20 dB.
    const ProgramState state = with_bands(10, 10,
                                          {
                                              {8.0f, 5, 0, 1, 0, 0},         // exactly 0.8 x LUF
                                              {8.01f, 5, 0, 1, 0, 0},        // feasible
                                              {11.99f, -20, 0, 1, 0, 0},     // Prcv exactly -20
                                              {11.99f, -19.9f, 0, 1, 0, 0},  // feasible
                                              {12.0f, 30, 0, 1, 0, 0},       // exactly 1.2 x MUF
                                          });
    const std::vector<std::string> expected = {
        PRINTER_HEAD,
        "12.0  -20   0.0   1.0   0.0   0.0  ",
        " 8.0    5   0.0   1.0   0.0   0.0  ",
        "",
    };
    EXPECT_EQ(printed_table(state), expected);
}

TEST(SignalTable, BestOfABadLot) {
    struct Case {
        real muf;
        std::vector<Band> bands;
        std::string shown;
        const char* label;
    };
    const Case cases[] = {
        {5,
         {{7, 10, 0, 1, 0, 0}, {14, 20, 0, 1, 0, 0}},
         " 7.0   10   0.0   1.0   0.0   0.0  ",
         "no band below 1.2 x MUF: slot 1"},
        // -1000 is too wide for its "####" field and prints in the console's overflow form.
        {30,
         {{7, -1000, 0, 1, 0, 0}, {14, -1200, 0, 1, 0, 0}},
         " 7.0 %-1000   0.0   1.0   0.0   0.0  ",
         "every Prcv -1000 or less: slot 1"},
        {20,
         {{7, -25, 0, 1, 0, 0}, {14, -25, 0, 2, 0, 0}, {21, -30, 0, 3, 0, 0}, {28, 50, 0, 4, 0, 0}},
         "14.0  -25   0.0   2.0   0.0   0.0  ",
         "equal best: the higher slot; 28 MHz above 1.2 x MUF"},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> expected = {PRINTER_HEAD, c.shown,
                                                   "No Feasible Freq ... Best of Bad Lot is Shown", ""};
        EXPECT_EQ(printed_table(with_bands(c.muf, 2, c.bands)), expected) << c.label;
    }
}

TEST(SignalTable, ScreenWarnsWithNoBandsAtAll) {
    // band_count 0: the head lines, then slot 1 as it stands (here empty) and the warning.
    ProgramState state = with_bands(20, 2, {});
    std::vector<std::string> expected = SCREEN_HEAD;
    const std::vector<std::string> tail = {" 0.0   0.0   0.0    0", "       0.0   0.0", "", "No Feasible Freq",
                                           "Best of Bad Lot is Shown"};
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(shown_table(state), expected);
}

}  // namespace
