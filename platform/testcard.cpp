// The test card drawn through the public console and surface verbs only, as the program draws.
#include "platform/testcard.h"

#include <array>
#include <memory>
#include <string>

#include "platform/screen.h"
#include "platform/surface.h"

namespace platform {

namespace {

struct CardLayout {
    int mode, max_y, left, right, bottom, top;
};
// The map viewport of each graphics mode (the program's own layout table).
constexpr CardLayout LAYOUTS[] = {
    {12, 479, 200, 600, 20, 400}, {9, 349, 200, 600, 20, 300},  {11, 479, 200, 600, 20, 400},
    {2, 199, 200, 600, 10, 175},  {10, 349, 200, 600, 20, 300}, {3, 347, 225, 675, 20, 300},
};

std::array<std::uint8_t, 32> day_tile() {
    std::array<std::uint8_t, 32> tile{};
    const std::uint8_t a[4] = {0x00, 0x00, 0xFF, 0x33}, b[4] = {0x00, 0x00, 0xFF, 0xCC};
    for (int r = 0; r < 8; ++r)
        for (int p = 0; p < 4; ++p) tile[r * 4 + p] = ((r / 2) % 2) ? b[p] : a[p];
    return tile;
}

}  // namespace

bool draw_test_card(int mode) {
    if (!set_mode(mode)) return false;
    colour(15, 0);
    locate(1, 1);
    print_using("SKYHOP test card  mode ##  ###x###  ## rows", {mode, screen_width(), screen_height(), text_rows()},
                false);
    if (mode == 0) {
        // Text screen: colours and blinking, no graphics.
        for (int c = 0; c < 16; ++c) {
            locate(3 + c, 1);
            colour(c, c == 0 ? 7 : 0);
            print_using(" colour ## ", {c}, false);
            colour(15, c);
            print("        ");
            colour(16 + c, 0);
            print("  blinking");
        }
        colour(7, 0);
        locate(21, 1);
        print("abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789 .,:;!?\\/&#%\"'()[]{}<>");
        locate(25, 1);
        print("Any key: next mode   Esc: end");
        return true;
    }
    const CardLayout* lay = nullptr;
    for (const auto& l : LAYOUTS)
        if (l.mode == mode) lay = &l;
    if (lay == nullptr) return true;
    // Colour swatches: the colour number in its own colour, then a block of it.
    for (int c = 0; c < 16; ++c) {
        locate(5 + c, 1);
        colour(c == 0 ? 8 : c, 0);
        print_using("## ", {c}, false);
        colour(15, c);
        print("    ");
    }
    colour(15, 0);
    locate(text_rows(), 1);
    print(" F1 Pfx F2 Ctry  test card  Any key: next mode  Esc: end");

    set_window(-180, -90, 180, 90);
    set_viewport(lay->left, lay->max_y - lay->top, lay->right, lay->max_y - lay->bottom, 14);
    // Grid in brown, a box with a solid fill, a tiled region, lines crossing the edges.
    for (int lat = -90; lat <= 90; lat += 30) line(-180, static_cast<float>(lat), 180, static_cast<float>(lat), 6);
    for (int x = -180; x <= 180; x += 60) line(static_cast<float>(x), -90, static_cast<float>(x), 90, 6);
    box(-170, -80, -20, -10, 14);
    line(-170, -80, -20, -10, 14);  // a diagonal the fill must not leak through
    flood_fill(-150, -30, 1, 14);
    box(20, -80, 170, -10, 14);
    tile_fill(90, -45, day_tile(), 14);
    line(-185, 20, 185, 70, 12);
    line(150, 85, 200, -5, 10);
    line(-200, -85, -150, 85, 11);
    // A small picture captured and put back twice: once in place, once to the right, by OR.
    box(-160, 20, -100, 80, 13);
    line(-160, 20, -100, 80, 13);
    line(-160, 80, -100, 20, 13);
    auto buffer = std::make_unique<ImageBuffer>();
    capture(-160, 20, -100, 80, *buffer);
    put_or(-160, 20, *buffer);
    put_or(-60, 20, *buffer);
    colour(15, 0);
    locate(text_rows() - 1, 28);
    print("Lat15 glyphs: AaBb 0123 #.,:");
    return true;
}

}  // namespace platform
