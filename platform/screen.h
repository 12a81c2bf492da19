// The text screen: the 80-column grid over the graphics screen (or as a text mode of its own),
// the cursor, the colours, printing and what a cell holds. The graphics are surface.h's.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/picture.h"

namespace platform {

int text_rows();                // 25 or 30 (25 in text mode)
void locate(int row, int col);  // rows and columns from 1
void hide_cursor(bool hidden);
int cursor_row();
int cursor_col();
// Raw colours: foreground 0..15, 16..31 blinking; background 0..15. The shell's set_colour applies
// the per-mode rule on top of this.
void colour(int foreground, int background);
int foreground();
int background();
void cls();                         // the graphics viewport while one is set, else everything
void full_clear();                  // text and graphics, viewport ignored
void print(std::string_view text);  // no line end
void print_line(std::string_view text = "");
void print_number(float value);   // number_text (core/number_text.h) and one blank (a printed item), no line end
void next_zone();                 // a comma between printed items: next 14-column zone
char char_at(int row, int col);   // shadow grid, for tests and snapshots
int colour_at(int row, int col);  // foreground of a cell
// A picture (picture.h) printed at the cursor, with a line end unless line_end is false.
void print_using(std::string_view picture, const std::vector<PictureArg>& args, bool line_end = true);

}  // namespace platform
