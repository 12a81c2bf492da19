// The window check of the test card and the smoke test: the window read back (on X11 as the
// server shows it, elsewhere the surface the program drew) and compared with the framebuffer,
// whole, after one row changed, and across Alt+Enter and back.
#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/internal.h"
#include "platform/screen.h"
#include "platform/testcard.h"
#include "platform/window_sdl.h"

namespace platform {

namespace {

// How the window check reads the window as the X server shows it. The test card installs it (it
// alone links libX11); without it the check reads the surface the program drew.
WindowGrabber x11_grabber;

struct WindowLook {
    bool read = false;
    std::string report;
    long samples = 0, mismatches = 0, outside_lit = 0;
    int colours = 0;
};

// On X11 the window as the server shows it replaces the surface read into shot. False, with the
// report saying why, when the server's window is not the surface's size.
bool grab_from_x11(SDL_Window* window, int out_w, int out_h, std::vector<std::uint32_t>& shot, std::string& source,
                   std::string& report) {
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (!x11_grabber || !SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_X11) return true;
    int gw = 0, gh = 0;
    std::vector<std::uint32_t> grabbed;
    for (int i = 0; i < 10; ++i) {  // the server may lag the present by a frame
        SDL_Delay(20);
        if (x11_grabber(wm.info.x11.display, wm.info.x11.window, gw, gh, grabbed) && gw == out_w && gh == out_h) break;
    }
    if (gw != out_w || gh != out_h) {
        report = "the X server's window is " + std::to_string(gw) + "x" + std::to_string(gh) + ", the surface's " +
                 std::to_string(out_w) + "x" + std::to_string(out_h);
        return false;
    }
    shot = std::move(grabbed);
    source = "X11 window image";
    return true;
}

void save_shot(const std::string& shot_file, std::vector<std::uint32_t>& shot, int out_w, int out_h) {
    SDL_Surface* saved =
        SDL_CreateRGBSurfaceWithFormatFrom(shot.data(), out_w, out_h, 32, out_w * 4, SDL_PIXELFORMAT_ARGB8888);
    if (saved != nullptr) {
        SDL_SaveBMP(saved, shot_file.c_str());
        SDL_FreeSurface(saved);
    }
}

// The expected colour: the framebuffer's, but for cells the blink phase painted over.
std::uint32_t expected_rgb(const detail::Window& w, const detail::Screen& s, int px, int py) {
    using namespace detail;
    const std::size_t cell = static_cast<std::size_t>(py / s.cell_height) * TEXT_COLUMNS + px / CELL_WIDTH;
    const bool painted =
        px < TEXT_COLUMNS * CELL_WIDTH && cell < w.last_overlay.size() && w.last_overlay[cell] != OVERLAY_NONE;
    const std::size_t at = static_cast<std::size_t>(py) * s.width + px;
    return shown_rgb(s.mode, painted ? w.shown[at] : s.pixels[at]);
}

// Compares every third pixel of the shot with the picture inside the box dst; only the picture's
// rows y0 to y1 (half-open) count. Pixels outside the box are counted when lit.
void compare_samples(WindowLook& look, const std::vector<std::uint32_t>& shot, int out_w, int out_h,
                     const SDL_Rect& dst, int y0, int y1) {
    using namespace detail;
    const Window& w = win();
    const Screen& s = screen();
    std::vector<bool> seen(16, false);
    for (int y = 0; y < out_h; y += 3)
        for (int x = 0; x < out_w; x += 3) {
            const std::uint32_t got = shot[static_cast<std::size_t>(y) * out_w + x] | 0xFF000000u;
            if (x < dst.x || x >= dst.x + dst.w || y < dst.y || y >= dst.y + dst.h) {
                look.outside_lit += (got & 0xFFFFFF) != 0;
                continue;
            }
            // Nearest-neighbour scaling may round a sample at a pixel boundary either way.
            const int sx = (x - dst.x) * s.width / dst.w, sy = (y - dst.y) * s.height / dst.h;
            if (sy < y0 || sy >= y1) continue;
            ++look.samples;
            bool ok = false;
            for (int dy = -1; dy <= 1 && !ok; ++dy)
                for (int dx = -1; dx <= 1 && !ok; ++dx) {
                    const int px = std::clamp(sx + dx, 0, s.width - 1), py = std::clamp(sy + dy, 0, s.height - 1);
                    ok = expected_rgb(w, s, px, py) == got;
                }
            look.mismatches += !ok;
            for (int c = 0; c < 16; ++c)
                if (shown_rgb(s.mode, c) == got) seen[c] = true;
        }
    for (bool b : seen) look.colours += b;
}

// Reads the window back (on X11 as the server shows it, elsewhere the surface the program drew)
// and compares every third pixel with the framebuffer as the last present showed it; only the
// picture's rows y0 to y1 (half-open; y1 < 0: to the bottom) count.
WindowLook look_at_window(const std::string& shot_file, int y0 = 0, int y1 = -1) {
    using namespace detail;
    WindowLook look;
    Window& w = win();
    SDL_Surface* surface = SDL_GetWindowSurface(w.window);
    if (surface == nullptr) {
        look.report = std::string("no window surface: ") + SDL_GetError();
        return look;
    }
    const int out_w = surface->w, out_h = surface->h;
    std::vector<std::uint32_t> shot(static_cast<std::size_t>(out_w) * out_h);
    if (SDL_ConvertPixels(out_w, out_h, surface->format->format, surface->pixels, surface->pitch,
                          SDL_PIXELFORMAT_ARGB8888, shot.data(), out_w * 4) != 0) {
        look.report = std::string("cannot read the window back: ") + SDL_GetError();
        return look;
    }
    std::string source = "window surface";
    if (!grab_from_x11(w.window, out_w, out_h, shot, source, look.report)) return look;
    if (!shot_file.empty()) save_shot(shot_file, shot, out_w, out_h);
    const Screen& s = screen();
    if (y1 < 0) y1 = s.height;
    SDL_Rect dst;
    dest_rect(out_w, out_h, s.width, dst);
    compare_samples(look, shot, out_w, out_h, dst, y0, y1);
    look.read = true;
    look.report = source + ": window " + std::to_string(out_w) + "x" + std::to_string(out_h) + ", picture " +
                  std::to_string(dst.w) + "x" + std::to_string(dst.h) + " at " + std::to_string(dst.x) + "," +
                  std::to_string(dst.y) + ": " + std::to_string(look.samples) + " samples, " +
                  std::to_string(look.mismatches) + " wrong, " + std::to_string(look.colours) + " colours, " +
                  std::to_string(look.outside_lit) + " lit outside";
    return look;
}

}  // namespace

bool check_window_shows_screen(std::string& report, const std::string& shot_file) {
    using namespace detail;
    if (backend() != Backend::WINDOW || win().window == nullptr) {
        report = "no window open";
        return false;
    }
    Window& w = win();
    screen().cursor_hidden = true;
    // Give the window manager time to map and size the window.
    for (int i = 0; i < 20; ++i) {
        window_key(20);
        w.force = true;
        window_present();
    }
    w.force = true;
    window_present();
    const WindowLook whole = look_at_window(shot_file);
    report = whole.report;
    bool ok = whole.read && whole.samples > 1000 && whole.mismatches * 100 <= whole.samples && whole.colours >= 14 &&
              whole.outside_lit == 0;
    if (ok) {
        // Then one text row changes and the window takes only that part: it must match exactly.
        const Screen& s = screen();
        const int row = std::min(12, s.rows);
        const int saved_fg = foreground(), saved_bg = background();
        locate(row, 20);
        colour(15, 4);
        print(" a partial update of one row ");
        colour(saved_fg, saved_bg);
        window_present();
        const WindowLook part = look_at_window("", (row - 1) * s.cell_height, std::min(row * s.cell_height, s.height));
        report += "; one row changed: " + part.report;
        ok = part.read && part.samples > 100 && part.mismatches == 0;
    }
    if (ok) {
        // Then Alt+Enter, as the operator presses it: the picture fills the screen, the window
        // with it (without a window manager the picture was laid out for the screen while the
        // window stayed small, so only its top-left part showed); Alt+Enter again gives the
        // window back whole.
        const auto alt_enter = [&] {
            SDL_Event key{};
            key.type = SDL_KEYDOWN;
            key.key.keysym.sym = SDLK_RETURN;
            key.key.keysym.mod = KMOD_LALT;
            SDL_PushEvent(&key);
            for (int i = 0; i < 20; ++i) {
                window_key(20);
                window_present();
            }
            w.force = true;
            window_present();
        };
        SDL_Rect bounds{};
        SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(w.window), &bounds);
        alt_enter();
        const WindowLook full = look_at_window("");
        SDL_Surface* surface = SDL_GetWindowSurface(w.window);
        const bool fills = surface != nullptr && surface->w == bounds.w && surface->h == bounds.h;
        report +=
            "; Alt+Enter (screen " + std::to_string(bounds.w) + "x" + std::to_string(bounds.h) + "): " + full.report;
        ok = fills && full.read && full.mismatches * 100 <= full.samples && full.outside_lit == 0;
        alt_enter();
        const WindowLook back = look_at_window("");
        report += "; Alt+Enter again: " + back.report;
        ok = ok && back.read && back.mismatches * 100 <= back.samples && back.outside_lit == 0;
    }
    // Then the window is closed as the operator closes it: the next key read ends the program.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    return ok;
}

void set_window_grabber(WindowGrabber grabber) { x11_grabber = std::move(grabber); }

}  // namespace platform
