// Prediction reports: the single-time path report on the map screen, the signal tables and the
// printed 24-hour table with its MUF chart.
#pragma once

#include <array>
#include <string>

#include "core/state.h"

struct PathGeometry;
struct HopRecord;
struct SeaLookup;
struct EngineListener;

// What a report writes: an asked-for report (F1, F2, F3, F6 or Enter repeating one) goes to the
// screen and, with F8 or F10 on, to the printer; the report made again for a new moment (F4, F5,
// a timed redraw) goes to the screen only, so the printer never fills by itself.
enum class ReportOutput { ScreenAndPrinter, ScreenOnly };

// The reports of the selected candidate (report_selection, at dx_lat, dx_lon: select_report_entry
// sets them), which they read and never change; nothing is reported while no candidate of the
// list is selected. Both predict with the sea lookup their caller holds (the program's mask, or a
// test's answer).
void show_path_report(ProgramState& state, const SeaLookup& sea, ReportOutput output = ReportOutput::ScreenAndPrinter);
void print_day_report(ProgramState& state, const SeaLookup& sea);

// The title line of every report: " prefix  name " centred in a 49-character row of asterisks, or
// cut to 48 characters plus a blank when it is too long for any.
std::string report_banner(const std::string& prefix, const std::string& name);

// The band listing after a prediction: the left-panel form (at most seven bands, two lines each)
// and the printer form of each hour of the 24-hour table (one line a band).
void show_signal_table(ProgramState& state);
void print_signal_table(const ProgramState& state);
// The rule both listings apply to a band after a prediction: Prcv above -20 dB and the frequency
// strictly between 0.8 x LUF and 1.2 x MUF (single-precision products). skyhop-predict marks the
// bands it holds as open by it.
bool band_feasible(real freq_mhz, real prcv, real muf, real luf);

// One row of the printed MUF chart for GMT hour `hour`: the hour label at column 10, the F(90%) to
// F(10%) bar and the MUF star, one column per MHz from column 20; nothing past column 128.
void print_chart_row(int hour, real muf);

// The great-circle trace of the reported path, home to DX (short path) or home away from DX round
// to it (long path): state.path_point_count = 101 points in path_lat, path_lon (longitude relative
// to the home meridian, degrees), from state.dx_lat, dx_lon, home and long_path.
void build_path_trace(ProgramState& state);

// The diagnostic trace block of one hop (seven lines and one per band of the settings' table, from
// band rows 1..band_count as they stood after the hop), on the printer.
void print_trace_hop(const Settings& settings, const std::array<BandResult, BAND_SLOTS + 1>& bands,
                     const PathGeometry& path, const HopRecord& hop);
// The engine's printer side outputs for the reports' predictions: the 128-column line of every
// prediction and the trace blocks of the settings' bands (printed when the call traces). It
// refers to settings, which must outlive it.
EngineListener engine_printer(const Settings& settings);
