// The graphics surface: a palette-indexed framebuffer per graphics mode, a world window with y
// upward on a bordered viewport, lines, boxes, solid and tiled flood fills, capture and OR-put of
// image buffers and pixel reads. The console draws its text into the same framebuffer.
#pragma once

#include <array>
#include <cstdint>

#include "core/state.h"

namespace platform {

// Mode numbers: 12 (640x480, 16 colours), 9 (640x350, 16), 11 (640x480, 2), 2 (640x200, 2),
// 3 (720x348, 2), 10 (640x350, monochrome), 0 (text screen). Clears the screen. False when the
// machine cannot show the mode (see refuse_mode).
bool set_mode(int mode);
int current_mode();
int screen_width();
int screen_height();
// Tests make a mode impossible, as a machine without that adapter would.
void refuse_mode(int mode, bool refused);

// World window (x1, y1)-(x2, y2), y upward, mapped linearly onto the viewport.
void set_window(float x1, float y1, float x2, float y2);
// Viewport in pixels (columns left..right, rows top..bottom counted from the top), with a one-pixel
// border just outside it in border_colour (-1: no border). Later drawing is clipped to it.
void set_viewport(int left, int top, int right, int bottom, int border_colour);
void clear_viewport_setting();

// Colour -1 means the default colour, the current text foreground.
void line(float x1, float y1, float x2, float y2, int colour = -1);
void line_relative(float dx, float dy, int colour = -1);  // from the last point
void move_to(float x, float y);                           // sets the last point
void box(float x1, float y1, float x2, float y2, int colour);
void flood_fill(float x, float y, int fill_colour, int border_colour);
// 8-row tile, four plane bytes a row (blue, green, red, intensity), bit 7 the leftmost pixel.
void tile_fill(float x, float y, const std::array<std::uint8_t, 32>& tile, int border_colour);
void capture(float x1, float y1, float x2, float y2, ImageBuffer& buffer);
// Lower-left corner at (x, y); OR of colour numbers. False (nothing drawn) for a buffer captured
// in another mode or with a damaged header.
bool put_or(float x, float y, const ImageBuffer& buffer);
// The same, the buffer's pixels replacing the screen's (what was under a drawing put back).
bool put(float x, float y, const ImageBuffer& buffer);
bool image_matches_mode(const ImageBuffer& buffer, int mode);
int point_colour(float x, float y);  // 0..15, -1 outside the viewport
void pset(float x, float y, int colour);
// The pixel dx columns right and dy rows down of the world point's, clipped to the viewport: marks
// that keep their size in pixels whatever the mode.
void pset_offset(float x, float y, int dx, int dy, int colour);

// Pixel access in screen pixels, rows from the top (tests, snapshots, the window backend).
int pixel(int x, int y);
void set_pixel(int x, int y, int colour);
const std::uint8_t* framebuffer();  // screen_width() * screen_height() palette indices

}  // namespace platform
