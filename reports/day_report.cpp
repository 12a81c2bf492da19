// The printed 24-hour report: page 1 is the prediction for every whole GMT hour 0 to 24, each
// followed by its signal table; page 2 is a character chart of the MUF with its F(90%) to F(10%)
// range, one printer column per MHz.
#include <algorithm>
#include <array>
#include <cmath>

#include "core/constants.h"
#include "core/numeric.h"
#include "core/text.h"
#include "engine/predict.h"
#include "platform/printer.h"
#include "reports/report_text.h"
#include "reports/reports.h"

namespace {

constexpr int CHART_ZERO_COLUMN = 20;  // the column of 0 MHz
constexpr int LAST_COLUMN = 128;       // the printer's wide line, set by every prediction
const char* const CHART_SCALE = "0    5   10   15   20   25   30   35   40 MHZ";
const char* const CHART_RULE = ":----:----:----:----:----:----:----:----:";

// INT of the old program: the floor, also for negative values. Held to +-1e6 first (a NaN
// reads as 0): a MUF far outside any chart, as a hand-edited sunspot number of -1e30 gives, would
// not fit an int, and the column bounds below clip the row anyway.
int int_of(real x) {
    if (std::isnan(x)) return 0;
    return static_cast<int>(std::floor(std::clamp(x, -1e6f, 1e6f)));
}

void mark(int column, const char* what) {
    platform::printer_tab(column);
    platform::printer_print(what);
}

}  // namespace

void print_chart_row(int hour, real muf) {
    const real f90 = muf / 1.13f;
    const real f10 = muf / 0.87f;
    platform::printer_tab(10);
    platform::printer_print_number(static_cast<real>(hour));  // " 7 ": blank, digits, blank
    // A MUF of about 94 MHz or more (the engine's ceiling of 100 included) would run the upper
    // dashes past the last printer column and wrap onto a line of their own: the bar stops at the
    // last column, and the star is kept on it when even the MUF lies beyond. The column bounds
    // also keep the loops short whatever the value.
    const int star = std::clamp(int_of(muf + 0.5f), 1 - CHART_ZERO_COLUMN, LAST_COLUMN - CHART_ZERO_COLUMN);
    const int low = std::max(int_of(f90) - 1, 1 - CHART_ZERO_COLUMN);
    for (int x = low; x <= star - 1; ++x) mark(x + CHART_ZERO_COLUMN, "-");
    mark(star + CHART_ZERO_COLUMN, "*");
    const int high = std::min(int_of(f10 + 0.5f), LAST_COLUMN - CHART_ZERO_COLUMN);
    for (int x = star + 1; x <= high; ++x) mark(x + CHART_ZERO_COLUMN, "-");
}

void print_day_report(ProgramState& state, const SeaLookup& sea) {
    using platform::printer_print_line;
    using platform::printer_tab;
    const auto entry = static_cast<std::size_t>(state.report_selection);
    if (entry < 1 || entry > CANDIDATE_SLOTS) return;  // only a reported candidate comes here
    platform::printer_set_width(80);
    const report_text::ReportHead head = report_text::make_head(state);

    // Page 1: the elevation in the head is still the single-time report's.
    report_text::print_header(state, head);
    printer_print_line("");
    std::array<real, 26> muf_by_hour{};  // slots 1..25 = GMT 0..24
    int muf_count = 0;
    for (int hour = 0; hour <= 24; ++hour) {
        const real table_local_time = home_local_time(static_cast<real>(hour), state.home_lon);
        report_text::predict_at(state, sea, table_local_time, state.trace_on);
        report_text::print_time_line(state, table_local_time);
        print_signal_table(state);
        muf_by_hour[static_cast<std::size_t>(++muf_count)] = state.muf;
    }
    platform::printer_form_feed();

    // Page 2: the head again (now with the elevation of GMT 24), then the chart.
    report_text::print_header(state, head);
    printer_print_line("");
    printer_print_line("");
    printer_tab(20);
    printer_print_line(CHART_SCALE);
    printer_tab(10);
    platform::printer_print("UTC");
    printer_tab(20);
    printer_print_line(CHART_RULE);
    // No row ends its line: the tab to column 10 of the next row starts a new one, since every
    // row ends further right.
    for (int r = 1; r <= muf_count; ++r) print_chart_row(r - 1, muf_by_hour[static_cast<std::size_t>(r)]);
    printer_tab(20);
    printer_print_line(CHART_RULE);
    printer_tab(20);
    printer_print_line(CHART_SCALE);
    printer_print_line("");
    printer_tab(25);
    printer_print_line("* = MAXIMUM USABLE FREQUENCY");
    printer_print_line("");
    printer_tab(15);
    printer_print_line("FREQUENCY DATA SHOWING MUF AND RANGE FROM F(90%) TO F(10%)");
    platform::printer_form_feed();
}
