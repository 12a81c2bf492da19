// The engine's diagnostic trace on the printer: one block per hop, printed from the engine's
// per-hop record while the F10 toggle is on, and the 128-column printer line that every
// prediction sets up before it starts.
#include "core/constants.h"
#include "core/numeric.h"
#include "core/text.h"
#include "engine/engine.h"
#include "platform/printer.h"
#include "reports/predict_adapter.h"
#include "reports/reports.h"

void print_trace_hop(const Settings& state, const std::array<BandResult, BAND_SLOTS + 1>& bands,
                     const PathGeometry& path, const HopRecord& hop) {
    using platform::printer_print_using;
    printer_print_using("KHOP = ### GMT= ###  Fv=#####.# Fv1=#####.# Mf= ##.### MUF= #####.# ",
                        {static_cast<int>(hop.khop), path.utc, hop.fv, hop.fv1, hop.m_factor, hop.hop_muf});
    printer_print_using("           HT.F2=       #####.#     #####.#          Z.MAG= #####.# ",
                        {path.f2_layer_height_km, hop.f2_height_km, hop.z_mag});
    printer_print_using("           E.SCREEN=#####.# E.LUF=#####.# E.CUTOFF=#####.# F.LUF= #####.# ",
                        {hop.e_screen, hop.e_luf, hop.path_e_cutoff, hop.path_luf});
    printer_print_using("     C.LAT=####.#  C.LON=####.# YR.ANGLE=####.# TILT.ANGLE=####.# COS.ZEN=##.###",
                        {hop.control_lat_deg, hop.control_lon_west_deg, hop.sun.year_angle * DEG_PER_RAD,
                         hop.sun.tilt_angle * DEG_PER_RAD, hop.sun.cos_zen});
    printer_print_using("     R.LAT=####.#  R.LON=####.# ELEV=####.# PHID=####.# R.SLANT=##### PATH.LOSS=####.#",
                        {hop.ground_lat_deg, hop.ground_lon_west_deg, path.elevation_deg, path.phid_deg,
                         path.r_slant_km, path.path_loss_db});
    // The band terms as the engine holds them (gains signed), not negated as the report tables show
    // them; the sea flag keeps its old -1/0 form.
    const int count = state.band_count < 0 ? 0 : (state.band_count > BAND_SLOTS ? BAND_SLOTS : state.band_count);
    for (int b = 1; b <= count; ++b) {
        const BandEntry& band = state.bands[b];
        const BandResult& result = bands[b];
        printer_print_using(
            "     F= ###.# TX.LOSS=###.# RX.LOSS=###.# REF.LOSS=###.# ABSORB=###.# PR= ###.#  ###",
            {band.freq_mhz, result.ltx, result.lrx, result.lref, result.labs, result.prcv, hop.sea_flag ? -1 : 0});
    }
    platform::printer_print_line("");
}

EngineListener engine_printer(const Settings& settings) {
    EngineListener listener;
    // The longest trace line is 86 characters and the MUF chart runs to column 128.
    listener.on_call = [] { platform::printer_set_width(128); };
    listener.on_hop = [&settings](const BandRows& bands, const PathGeometry& path, const HopRecord& hop) {
        print_trace_hop(settings, bands, path, hop);
    };
    return listener;
}
