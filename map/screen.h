// The map screen's shared routines: text colours by graphics mode, the left text panel, the short
// pause after a message, the map frame, and the data-file check. Every screen of the program uses
// them, so they sit with the display they follow.
#pragma once

#include <string>

#include "core/state.h"

// Text colours by graphics mode: >= 12 foreground only; 8, 9 and 0 both; 2, 3, 10, 11 nothing.
void set_colour(const Display& display, int foreground, int background);
// Blanks rows 5 .. text_rows-1, columns 1..24, and leaves the cursor at row 5, column 1.
void clear_panel(const Display& display);
// A fraction of a second for a message to be read; it waits (events may run), it does not spin.
void short_pause();
// World window, bordered viewport with ticks, frame box and the map_lon clamp limits.
void set_map_frame(Display& display);
// Returns once the file `name` can be opened for reading; until then shows the not-found message
// and waits for a key.
void check_file(const std::string& name);
// A longitude (east positive) as map x: relative to the home meridian, folded into -180..180 and
// held within the frame's lon_min..lon_max.
real map_lon(real home_lon, const Display& display, real lon);
