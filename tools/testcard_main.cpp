// skyhop-testcard: the platform's test card in every mode (any key: next mode, Esc or the window's
// close box: end). With --check-window it shows the VGA card, checks the window's pixels against the
// framebuffer and ends with status 0 (match) or 1; the smoke test runs that under Xvfb.
// --check-mode N checks another mode; --window-shot FILE.bmp keeps the pixels read back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/start.h"
#include "platform/surface.h"
#include "platform/testcard.h"

namespace testcard {
bool grab_x11_window(void* display, unsigned long window, int& width, int& height, std::vector<std::uint32_t>& rgb);
}

namespace {

int run_test_card(int argc, char** argv) {
    bool check = false;
    int check_mode = 12;
    std::string shot;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--check-window") == 0)
            check = true;
        else if (std::strcmp(argv[i], "--check-mode") == 0 && i + 1 < argc)
            check_mode = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--window-shot") == 0 && i + 1 < argc)
            shot = argv[++i];
        else
            args.push_back(argv[i]);
    }
    int status = 0;
    if (!platform::start(static_cast<int>(args.size()), args.data(), status)) return status;
    if (check) {
        platform::set_window_grabber(testcard::grab_x11_window);
        platform::draw_test_card(check_mode);
        std::string report;
        const bool ok = platform::check_window_shows_screen(report, shot);
        std::printf("%s\n", report.c_str());
        if (!ok) platform::end_program(1);
        platform::wait_key();  // the close the check queued ends the program with status 0
        std::printf("closing the window did not end the program\n");
        platform::end_program(3);
    }
    const int modes[] = {12, 9, 11, 2, 3, 10, 0};
    for (;;) {
        for (int mode : modes) {
            if (!platform::draw_test_card(mode)) continue;
            if (platform::wait_key() == platform::KEY_ESC) platform::end_program(0);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Nothing thrown leaves main: an unexpected error ends the card with a message naming it.
    try {
        return run_test_card(argc, argv);
    } catch (const std::exception& e) {
        platform::fatal_error(e.what());
    } catch (...) {
        platform::fatal_error("unexpected program error");
    }
}
