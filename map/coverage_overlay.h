// The coverage overlay of the map screen: an area prediction from home painted in the colours of
// its classes under the map's lines, and its legend in the left text panel. What is predicted and
// when is the shell's; this file only shows a result it is given.
#pragma once

#include <array>
#include <string>

#include "core/state.h"
#include "engine/area.h"
#include "engine/coverage.h"

// The 16-colour numbers of the classes, as the legend names them. None is a colour the map draws
// its lines in (coastlines and terminator 14, borders 7, grid 6, trace 13) or the sea's blue 1, so
// every line stays readable on the overlay and a painted sea is told from an unpainted one.
inline constexpr std::array<int, MUF_STEP_COUNT> MUF_STEP_COLOURS = {0, 8, 5, 9, 3, 11, 2, 10, 4, 12, 15};
inline constexpr std::array<int, 4> SIGNAL_CLASS_COLOURS = {8, 4, 2, 10};  // closed, weak, fair, strong

// The overlay's subject: 0 the MUF, n (1..band_count) the band of row n of the band table.
struct CoverageSubject {
    int band = 0;
    real freq_mhz = 0;  // of that band; unused for the MUF
};

// The colour of one cell: its MUF step, or the band's signal class there.
int coverage_colour(const AreaCell& cell, const CoverageSubject& subject);

// Paints every pixel of the map viewport that shows the background, the sea or the day pattern
// (colours 0, 1, 4 and 12) in the colour of the area cell under it; the coastlines, borders, lakes
// and rivers, the terminator and the frame box keep their pixels. Run after the sea fills (which
// need the map's own colours) and before the grid. home_lon is east positive, as the map's.
void paint_coverage(const Display& display, real home_lon, const AreaResult& area, const CoverageSubject& subject);

// The legend in the panel (rows 5.., columns 1 to 24), each class line in its colour; on the
// modes without colours the one line "Overlay needs VGA or EGA" instead.
void show_coverage_legend(const Display& display, const CoverageSubject& subject);

// The amateur band a frequency lies in ("20m"), or "" outside them.
std::string metre_band(real freq_mhz);
