// The single-time path report: the banner and the prediction on the top rows of the map screen,
// range, azimuth and elevation, the signal table in the left panel and the great-circle trace on
// the map; then the printed 24-hour report, or the single-time block when only the trace is on.
#include <cmath>
#include <string>

#include "engine/engine.h"
#include "geometry/great_circle.h"
#include "map/map.h"
#include "platform/console.h"
#include "reports/report_text.h"
#include "reports/reports.h"
#include "shell/helpers.h"
#include "shell/shell.h"

namespace report_text {

std::string month_name(const ProgramState& state) {
    // The date selection keeps month_index in 0..11; anything else must not read past the table.
    if (state.month_index < 0 || state.month_index >= 12) return "";
    return state.month_names[static_cast<std::size_t>(state.month_index)];
}

void print_header(const ProgramState& state, const ReportHead& head) {
    using platform::printer_print_using;
    printer_print_using("Predicting \\   \\ Path to", {head.path_word}, false);
    platform::printer_print_line(head.banner);
    // Range and azimuth share one printed line, with no blank between "nm" and "Az=".
    printer_print_using("Range=#####km,#####nm", {head.path.range_km, head.path.range_nm}, false);
    printer_print_using("Az=#### El=###.# deg", {head.path.azimuth_deg, state.elevation});
    printer_print_using("\\\\ \\  \\ \\\\:\\\\ Local .. Sunspot Number = ####",
                        {state.day_text, month_name(state), state.hour_text, state.minute_text,
                         state.sunspot_number});
}

void print_time_line(const ProgramState& state, real local_time) {
    platform::printer_print_using("T=###.# GMT=###.# Fmuf=##.# Fluf=##.# F-Ecof=##.# MHz ## Hops",
                                  {local_time, state.utc, state.muf, state.luf, state.e_cutoff,
                                   static_cast<int>(state.hops)});
}

ReportHead make_head(const ProgramState& state) {
    ReportHead head;
    head.banner = report_banner(state.cand_prefix[static_cast<std::size_t>(state.report_selection)],
                                state.cand_name[static_cast<std::size_t>(state.report_selection)]);
    head.path_word = state.long_path ? "Long " : "Short";
    great_circle_path(state, state.dx_lat, state.dx_lon, state.long_path, head.path);
    return head;
}

void predict_at(ProgramState& state, real local_time) {
    const int16 month = static_cast<int16>(state.month_index + 1);
    const int16 long_path = state.long_path ? -1 : 0;
    const int16 extra_hops = 0;
    predict_path(state, state.method_code, state.home_lat, state.home_lon, state.dx_lat,
                 state.dx_lon, long_path, month, state.day_of_month, local_time,
                 state.sunspot_number, state.hops, extra_hops, state.muf, state.luf,
                 state.e_cutoff, state.utc);
}

void show_printer_note(const ProgramState& state, platform::PrinterMark since) {
    // One line at the foot of the panel, below the longest signal table (rows 5 to 22), so the
    // operator knows where the printed report went, or that it went nowhere; the next clear of
    // the panel removes it.
    std::string note;
    std::string why;
    if (platform::printer_failed_since(since, why)) {
        note = ("Print failed: " + why).substr(0, 24);
    } else {
        std::string name = platform::printer_file_name();
        const auto slash = name.find_last_of('/');
        if (slash != std::string::npos) name = name.substr(slash + 1);
        note = ("Printed to " + name).substr(0, 24);
    }
    platform::locate(state.text_rows - 1, 1);
    platform::print(note + std::string(24 - note.size(), ' '));
}

}  // namespace report_text

void show_path_report(ProgramState& state, int entry) {
    using platform::locate;
    using platform::print;
    using platform::print_using;
    // Only a filled candidate number reaches the report; anything else must not index past the
    // list, and leaves the screen as it was.
    if (entry < 1 || entry > CANDIDATE_SLOTS) return;
    // The engine's trace prints during the prediction: the note covers it with the report.
    const platform::PrinterMark printing_from = platform::printer_mark();
    install_engine_printer();
    set_colour(state, 14, 0);

    state.dx_lat = state.cand_lat[static_cast<std::size_t>(entry)];
    state.dx_lon = state.cand_lon[static_cast<std::size_t>(entry)];
    state.report_selection = static_cast<int16>(entry);

    // Row 1 from column 26: the banner.
    locate(1, 26);
    print(std::string(54, ' '));
    locate(1, 26);
    set_colour(state, 14, 0);
    report_text::ReportHead head = report_text::make_head(state);
    print(head.banner);

    report_text::predict_at(state, state.local_time_h);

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

    // The trace: erase the last one with the points kept for it, then draw the new one.
    if (state.path_drawn) {
        draw_polyline(state, 0, state.path_lon.data() + 1, state.path_lat.data() + 1, state.path_point_count);
    }
    build_path_trace(state);
    state.path_drawn = true;
    draw_polyline(state, 13, state.path_lon.data() + 1, state.path_lat.data() + 1, state.path_point_count);

    if (state.printer_on) {
        print_day_report(state);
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
