// The menu bar on the bottom row.
#include "shell/shell.h"

#include <string>

#include "map/screen.h"
#include "platform/screen.h"

void draw_menu_bar(ProgramState& state) {
    platform::locate(state.text_rows, 1);
    // F10 to F12 also act at the menu bar but get no label here.
    for (int n = 1; n <= 9; ++n) {
        set_colour(state, 2, 0);
        platform::print(" F" + std::to_string(n));
        int label_colour = 14;
        // F8 and F6 flip these states, and the new colour shows when menu_loop next draws the bar.
        if (n == 8 && state.printer_on) label_colour = 11;
        if (n == 6 && state.long_path) label_colour = 12;
        set_colour(state, label_colour, 0);
        platform::print(state.menu_labels[n]);
    }
}
