// Pieces the single-time report and the 24-hour report share: the head of every printed report,
// the hour line, the prediction call with the report's arguments and the printer note.
#pragma once

#include <string>

#include "core/state.h"
#include "engine/sea_lookup.h"
#include "geometry/great_circle.h"
#include "platform/printer.h"

namespace report_text {

struct ReportHead {
    std::string banner;     // 49 characters (or the long text cut to 48 plus a blank)
    std::string path_word;  // "Short" or "Long " (five characters)
    GreatCirclePath path;   // range, nautical miles, azimuth of the path taken
};

// Banner of candidate report_selection, path word and the range and azimuth of dx_lat, dx_lon.
ReportHead make_head(const ProgramState& state);
// H1 to H3: the path and banner, range with azimuth and elevation, the date line.
void print_header(const ProgramState& state, const ReportHead& head);
// "T=... GMT=... Fmuf=..." from the last prediction, with the given home local time.
void print_time_line(const ProgramState& state, real local_time);
// The prediction of the reported path at the given home local time, with the sea lookup the
// caller holds and, when trace is set, the engine's trace on the printer; its results go into the
// state's last report.
void predict_at(ProgramState& state, const SeaLookup& sea, real local_time, bool trace);
// The panel line after a printed report: the printer file's name, or that printing since the
// mark failed and why.
void show_printer_note(const ProgramState& state, platform::PrinterMark since);
std::string month_name(const ProgramState& state);

}  // namespace report_text
