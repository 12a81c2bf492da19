// The map display: video modes and colours, the map frame, grid and polylines, the world map build
// and its image cache, and the sea fills.
#pragma once

#include <functional>
#include <string>

#include "platform/console.h"
#include "shell/program_state.h"

// Graphics type -> mode number, layout values, colour table and day tile; switches the screen into
// the mode, or shows the error screen and sets video_error when the machine cannot show it.
void select_video_mode(ProgramState& state);
// The day-side pattern: 2-by-2 blocks of colours 4 and 12 as 32 plane bytes (blue, green, red,
// intensity for each of 8 rows).
void build_day_tile(ProgramState& state);

void set_map_window(ProgramState& state, real x_min, real x_max, real y_min, real y_max);
void set_map_viewport(ProgramState& state, int frame_colour, int left, int right, int bottom, int top,
                      real lon_tick_deg, real lat_tick_deg);
// The one line-drawing operation for point lists, with its jump guard. Points in map coordinates
// at indices 1..n of xs (map x) and ys (latitude); entry 0 is not read. Nothing is drawn for n < 2.
void draw_polyline(ProgramState& state, int colour, const real* xs, const real* ys, int n);
void draw_grid(ProgramState& state);
void draw_sea_fills(ProgramState& state);

void build_world_map(ProgramState& state);
// Loads SKYHOP1.SCR and SKYHOP2.SCR; a file that is short, unmarked or of another graphics mode is
// not used: the map is rebuilt (and the cache rewritten) instead.
void load_map_halves(ProgramState& state);

// The stroke rules of the map build, apart from the drawing: each stroke (points 1..n of xs and
// ys, map x and latitude) goes to the sink with its colour and the record number of its break.
// Returns the number of records read.
using StrokeSink = std::function<void(int colour, const real* xs, const real* ys, int n, long record)>;
long trace_world_records(const ProgramState& state, const platform::RecordFile& file, const StrokeSink& sink);
// One cache file into an image buffer; false (buffer untouched) when it cannot be used.
bool read_cache_file(const std::string& name, int video_mode, ImageBuffer& image);
