// The single-time path report: the banner and the prediction on the top rows of the map screen,
// range, azimuth and elevation, the signal table in the left panel and the great-circle trace on
// the map; then the printed 24-hour report, or the single-time block when only the trace is on.
#include <cmath>
#include <string>

#include "core/constants.h"
#include "core/numeric.h"
#include "core/text.h"
#include "engine/engine.h"
#include "geometry/great_circle.h"
#include "map/map.h"
#include "map/screen.h"
#include "platform/printer.h"
#include "platform/screen.h"
#include "reports/predict_adapter.h"
#include "reports/report_text.h"
#include "reports/reports.h"

void show_path_report(ProgramState& state, const SeaLookup& sea, ReportOutput output) {
    using platform::locate;
    using platform::print;
    using platform::print_using;
    // Only a filled candidate number reaches the report; anything else must not index past the
    // list, and leaves the screen as it was.
    if (state.report_selection < 1 || state.report_selection > CANDIDATE_SLOTS) return;
    // The engine's trace prints during the prediction: the note covers it with the report.
    const platform::PrinterMark printing_from = platform::printer_mark();
    set_colour(state, 14, 0);

    // Row 1 from column 26: the banner.
    locate(1, 26);
    print(std::string(54, ' '));
    locate(1, 26);
    set_colour(state, 14, 0);
    report_text::ReportHead head = report_text::make_head(state);
    print(head.banner);

    // The engine prints its per-hop trace while trace_on is set; a screen-only report must leave
    // the printer untouched, so this one prediction does not trace.
    report_text::predict_at(state, sea, state.local_time_h, state.trace_on && output != ReportOutput::ScreenOnly);

    // Row 2 from column 26: the frequencies and hops.
    locate(2, 26);
    platform::print_line(std::string(54, ' '));
    locate(2, 26);
    print_using("Fmuf=##.# Fluf=##.# F-Ecof=##.# MHz ## Hops",
                {state.muf, state.luf, state.e_cutoff, static_cast<int>(state.hops)});

    // Rows 1 to 3, columns 1 to 24: path word, range, azimuth and elevation.
    locate(1, 1);
    print_using("Predicting \\   \\ Path to", {head.path_word});
    locate(2, 1);
    print(std::string(24, ' '));
    locate(2, 1);
    print_using("Range=#####km,#####nm", {head.path.range_km, head.path.range_nm}, false);
    locate(3, 1);
    print(std::string(24, ' '));
    locate(3, 1);
    print_using("Az=#### El=###.# deg", {head.path.azimuth_deg, state.elevation}, false);

    set_colour(state, 14, 0);
    show_signal_table(state);

    // The trace: the last one and its marks go by putting back the map the redraw left (drawn
    // over in black, an old trace cut black lines through land, sea and grid), then the new one is
    // drawn. Only were no map of the mode kept would the old trace be drawn over in black. The
    // arrays hold the points at indices 1 to 101, the form draw_polyline reads, so they are passed
    // from their start: passed from their second element, the first segment was lost and the last
    // one ran to the unused 102nd slot, a stray line to the equator at the home meridian.
    if (state.path_drawn && !restore_shown_map(state, state)) {
        draw_polyline(state, 0, state.path_lon.data(), state.path_lat.data(), state.path_point_count);
    }
    build_path_trace(state);
    state.path_drawn = true;
    draw_path_trace(state, state.path_lon.data(), state.path_lat.data(), state.path_point_count, state.home_lat,
                    lon_difference(state.dx_lon, state.home_lon), state.dx_lat);

    if (output == ReportOutput::ScreenOnly) return;
    if (state.printer_on) {
        print_day_report(state, sea);
        report_text::show_printer_note(state, printing_from);
    } else if (state.trace_on) {
        // The engine's trace lines of this prediction are already on the printer; this block tells
        // which path and moment they belong to.
        report_text::print_header(state, head);
        report_text::print_time_line(state, state.local_time_h);
        platform::printer_form_feed();
        report_text::show_printer_note(state, printing_from);
    }
}
