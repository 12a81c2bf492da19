// Graphics modes and colours: the built-in table that turns the operator's graphics type into a
// mode number, the screen layout around the map viewport and the colour of each map feature class;
// the day-side fill pattern; and the error screen for a mode this machine cannot show.
#include <array>
#include <string>

#include "map/map.h"
#include "platform/keys.h"
#include "platform/screen.h"
#include "platform/surface.h"

namespace {

struct ModeRow {
    int16 video_mode;
    int16 text_rows, max_y, view_left, view_right, view_bottom, view_top;
    bool colour_display;
    std::array<int16, 8> colours;  // colour_table(0..7): entry k is feature class k
};

// The two-colour modes draw States, Rivers and the unnamed class 3 in black, which hides them.
constexpr std::array<ModeRow, 6> MODE_TABLE{{
    {12, 30, 479, 200, 600, 20, 400, true, {0, 14, 7, 0, 7, 14, 10, 11}},
    {9, 25, 349, 200, 600, 20, 300, true, {0, 14, 7, 0, 7, 14, 10, 11}},
    {11, 30, 479, 200, 600, 20, 400, false, {0, 7, 7, 0, 0, 7, 7, 0}},
    {2, 25, 199, 200, 600, 10, 175, false, {0, 7, 7, 0, 0, 7, 7, 0}},
    {10, 25, 349, 200, 600, 20, 300, false, {0, 7, 7, 0, 0, 7, 7, 0}},
    {3, 25, 347, 225, 675, 20, 300, false, {0, 7, 7, 0, 0, 7, 7, 0}},
}};

struct TypeName {
    char name[16];  // held in place, no pointer to relocate: the table lies in read-only data
    int16 video_mode;
};
// Compared in this order; the first equal name wins.
constexpr std::array<TypeName, 6> TYPE_NAMES{
    {{"VGA", 12}, {"EGA", 9}, {"MCGA", 11}, {"CGA", 2}, {"HERC", 3}, {"EGA-MONOCHROME", 10}}};

const ModeRow* row_of(int16 video_mode) {
    for (const ModeRow& row : MODE_TABLE) {
        if (row.video_mode == video_mode) return &row;
    }
    return nullptr;
}

void show_mode_error(Display& state, const std::string& graphics_type) {
    platform::full_clear();
    platform::locate(10, 1);
    platform::print_line("                            Video Screen Selection Error");
    platform::print_line();
    platform::print_using("The Selected Video Mode ( & ) is not possible on your Machine.", {graphics_type});
    platform::print_line();
    platform::print_line("              Hit <Enter> to Return to the Option Menu to ");
    platform::print_line("              Select a Valid Graphics Mode Using Option 6");
    state.video_error = true;
    // Only the Enter matters: the number typed is not used.
    (void)platform::input_number("");
}

}  // namespace

void build_day_tile(Display& state) {
    // Plane bytes blue, green, red, intensity; bit 7 is the leftmost pixel. Red is set everywhere
    // and intensity in alternate 2-pixel blocks, so the tile is 2-by-2 blocks of colours 4 and 12.
    constexpr std::array<std::uint8_t, 4> ROW_A{0x00, 0x00, 0xFF, 0x33};
    constexpr std::array<std::uint8_t, 4> ROW_B{0x00, 0x00, 0xFF, 0xCC};
    constexpr std::array<bool, 8> IS_ROW_A{true, true, false, false, true, true, false, false};
    for (int r = 0; r < 8; ++r) {
        const auto& src = IS_ROW_A[r] ? ROW_A : ROW_B;
        for (int p = 0; p < 4; ++p) state.day_tile[r * 4 + p] = src[p];
    }
}

void select_video_mode(Display& state, const std::string& graphics_type) {
    for (const TypeName& type : TYPE_NAMES) {
        if (graphics_type == type.name) {
            state.video_mode = type.video_mode;
            break;
        }
    }
    const ModeRow* row = row_of(state.video_mode);
    if (row == nullptr) {
        // A name that matches none of the six with no earlier mode to keep: the program must have
        // some mode, and VGA is the one the defaults reader also falls back to.
        state.video_mode = 12;
        row = row_of(state.video_mode);
    }
    state.text_rows = row->text_rows;
    state.max_y = row->max_y;
    state.view_left = row->view_left;
    state.view_right = row->view_right;
    state.view_bottom = row->view_bottom;
    state.view_top = row->view_top;
    state.colour_display = row->colour_display;
    state.colour_table = row->colours;
    build_day_tile(state);

    if (!platform::set_mode(state.video_mode)) show_mode_error(state, graphics_type);
}
