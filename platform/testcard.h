// The test card: everything the surface and the console draw, in one screen per mode, so a window
// can be checked by eye and a headless snapshot can be compared. Also the window self-check that
// the smoke test runs under Xvfb.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// Sets the mode and draws the card: the 16 colours, lines crossing the viewport edge, a box, a
// flood fill, the day-tile fill, a capture/put copy and text. False when the mode cannot be set.
bool draw_test_card(int mode);

// Window backend only: presents the current screen, reads the window's pixels back and compares
// them with the framebuffer as the window should show it. False with a report on a mismatch.
// Afterwards it closes the window as the operator would, so the next key read ends the program.
// shot_file: where to keep the pixels read back (a BMP), or empty.
bool check_window_shows_screen(std::string& report, const std::string& shot_file = "");

// Reads an X11 window's pixels (ARGB) as the server holds them. The test card installs one, and
// the window check then compares what the operator would see, not only what the program drew;
// the program itself links no X11.
using WindowGrabber =
    std::function<bool(void* display, unsigned long window, int& width, int& height, std::vector<std::uint32_t>& rgb)>;
void set_window_grabber(WindowGrabber grabber);

}  // namespace platform
