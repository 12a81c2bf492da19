// What the SDL2 window's two files share: window_sdl.cpp, which shows the screen, and
// window_check.cpp, which reads the window back for the smoke test. Only those two include it.
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <vector>

namespace platform::detail {

struct Window {
    SDL_Window* window = nullptr;
    SDL_Surface* last_surface = nullptr;  // the window surface drawn on last; a new one is drawn whole
    int last_surface_w = 0, last_surface_h = 0;
    std::vector<std::uint8_t> shown;         // colour numbers as shown: the framebuffer with the blink applied
    std::vector<std::uint8_t> last_pixels;   // the framebuffer as it was last shown
    std::vector<std::uint8_t> last_overlay;  // per text cell: what the blink phase painted over it
    int last_mode = -1;
    bool force = true;
    bool fullscreen = false;
    SDL_Rect windowed{};   // the window's place and size before Alt+Enter took the full screen
    std::deque<int> keys;  // keys that came while the program was not reading
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
};
Window& win();  // the one window

// What the blink phase paints over a text cell: nothing, its background (blinking text in the off
// phase) or the cursor bar (the cursor's cell in the off phase).
enum Overlay : std::uint8_t { OVERLAY_NONE, OVERLAY_BLANK, OVERLAY_BAR };

// Colour of a palette number on screen, 0xAARRGGBB: the 16-colour palette, or black and white on
// the two-colour modes (EGA monochrome shows colours 8..15 intensified).
std::uint32_t shown_rgb(int mode, int c);

// The picture's box in a window of out_w x out_h for a mode w pixels wide: 4:3, centred, at an
// integer multiple of w when one fits.
void dest_rect(int out_w, int out_h, int w, SDL_Rect& r);

}  // namespace platform::detail
