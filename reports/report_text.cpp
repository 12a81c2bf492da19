// The pieces both reports print: the head of every printed report, the hour line, the prediction
// with the report's arguments, and the panel line naming where the printing went.
#include "reports/report_text.h"

#include <string>

#include "map/screen.h"
#include "platform/printer.h"
#include "platform/screen.h"
#include "reports/predict_adapter.h"
#include "reports/reports.h"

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
                        {state.day_text, month_name(state), state.hour_text, state.minute_text, state.sunspot_number});
}

void print_time_line(const ProgramState& state, real local_time) {
    platform::printer_print_using(
        "T=###.# GMT=###.# Fmuf=##.# Fluf=##.# F-Ecof=##.# MHz ## Hops",
        {local_time, state.utc, state.muf, state.luf, state.e_cutoff, static_cast<int>(state.hops)});
}

ReportHead make_head(const ProgramState& state) {
    ReportHead head;
    head.banner = report_banner(state.cand_prefix[static_cast<std::size_t>(state.report_selection)],
                                state.cand_name[static_cast<std::size_t>(state.report_selection)]);
    head.path_word = state.long_path ? "Long " : "Short";
    great_circle_path(state.home_lat, state.home_lon, state.dx_lat, state.dx_lon, state.long_path, head.path);
    return head;
}

void predict_at(ProgramState& state, const SeaLookup& sea, real local_time, bool trace) {
    PathCall call;
    call.method_code = state.method_code;
    call.tx_lat = state.home_lat;
    call.tx_lon = state.home_lon;
    call.rx_lat = state.dx_lat;
    call.rx_lon = state.dx_lon;
    call.long_path = state.long_path;
    call.month = static_cast<int16>(state.month_index + 1);
    call.day = state.day_of_month;
    call.local_time = local_time;
    call.ssn = state.sunspot_number;
    call.trace = trace;
    const Settings& settings = state;
    keep_outcome(predict_path(settings, call, state.engine_carry, sea, engine_printer(settings)), state);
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
