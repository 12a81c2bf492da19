// The map display: video modes and colours, the map frame, grid and polylines, the world map build
// and its image cache, and the sea fills.
#pragma once

#include "shell/program_state.h"

void select_video_mode(ProgramState& state);

void set_map_window(ProgramState& state, real x_min, real x_max, real y_min, real y_max);
void set_map_viewport(ProgramState& state, int frame_colour, int left, int right, int bottom, int top,
                      real lon_tick_deg, real lat_tick_deg);
// The one line-drawing operation for point lists, with its jump guard. Points in map coordinates.
void draw_polyline(ProgramState& state, int colour, const real* xs, const real* ys, int n);
void draw_grid(ProgramState& state);
void draw_sea_fills(ProgramState& state);

void build_world_map(ProgramState& state);
void load_map_halves(ProgramState& state);
