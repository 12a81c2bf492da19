// The SDL2 window: shows the framebuffer at 4:3 (the CGA, EGA and Hercules modes stretched),
// nearest-neighbour and at an integer scale where one fits, with blinking text and the cursor
// added at present time only, so the framebuffer and the snapshots never hold them. The picture is
// scaled straight into the window's surface and only the part that changed is converted, scaled
// and handed to the display, so a blinking cursor costs one cell per blink phase at any window
// size. Waiting for a key blocks on SDL events with a timeout; nothing spins.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "platform/internal.h"
#include "platform/keys.h"
#include "platform/screen.h"
#include "platform/start.h"
#include "platform/window_sdl.h"

namespace platform::detail {

Window& win() {
    static Window w;
    return w;
}

// Colour of a palette number on screen: the 16-colour palette, or black and white on the two-colour
// modes (EGA monochrome shows colours 8..15 intensified).
std::uint32_t shown_rgb(int mode, int c) {
    auto rgb = [](int r, int g, int b) { return 0xFF000000u | (r << 16) | (g << 8) | b; };
    if (mode == 2 || mode == 3 || mode == 11) return c ? rgb(0xFF, 0xFF, 0xFF) : rgb(0, 0, 0);
    if (mode == 10) return c == 0 ? rgb(0, 0, 0) : c < 8 ? rgb(0xAA, 0xAA, 0xAA) : rgb(0xFF, 0xFF, 0xFF);
    return rgb(PALETTE_RGB[c][0], PALETTE_RGB[c][1], PALETTE_RGB[c][2]);
}

void dest_rect(int out_w, int out_h, int w, SDL_Rect& r) {
    // 4:3 box; integer multiples of the mode's width when one fits.
    const int k = std::min(out_w / w, (out_h * 4 / 3) / w);
    int dw, dh;
    if (k >= 1) {
        dw = k * w;
        dh = dw * 3 / 4;
    } else if (out_w * 3 <= out_h * 4) {
        dw = out_w;
        dh = out_w * 3 / 4;
    } else {
        dh = out_h;
        dw = out_h * 4 / 3;
    }
    r = {(out_w - dw) / 2, (out_h - dh) / 2, dw, dh};
}

namespace {

constexpr int BLINK_PHASE_MS = 267;  // about 1.9 Hz, the adapters' own blink rate

long long ms_since_start() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - win().started)
        .count();
}

bool blink_phase_on() { return (ms_since_start() / BLINK_PHASE_MS) % 2 == 0; }

int cursor_cell(const Screen& s) {
    // The cursor shows as a blinking bar at its cell while the program waits, unless hidden.
    return s.cursor_hidden && !s.line_input ? -1 : (s.row - 1) * TEXT_COLUMNS + (s.col - 1);
}

bool something_blinks(const Screen& s) {
    if (cursor_cell(s) >= 0) return true;
    for (const Cell& c : s.grid)
        if (c.blink) return true;
    return false;
}

// A pixel rectangle, half-open; empty while x1 <= x0.
struct Area {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    void add(int ax0, int ay0, int ax1, int ay1) {
        if (ax1 <= ax0 || ay1 <= ay0) return;
        if (empty()) {
            *this = {ax0, ay0, ax1, ay1};
            return;
        }
        x0 = std::min(x0, ax0);
        y0 = std::min(y0, ay0);
        x1 = std::max(x1, ax1);
        y1 = std::max(y1, ay1);
    }
};

// The first window pixel (along one axis) whose nearest picture pixel is at or past p: the box
// maps window pixel X to picture pixel (X - box) * picture / box_size, rounded down, for a part
// of the picture exactly as for the whole.
int window_edge(int p, int picture, int box_size) {
    return static_cast<int>((static_cast<long long>(p) * box_size + picture - 1) / picture);
}

// Scales the shown picture's part [area] into the window surface inside the box; returns the
// window rectangle it covered.
SDL_Rect scale_into(SDL_Surface* surface, const SDL_Rect& box, const Area& area, const std::uint32_t (&lut)[16]) {
    const Window& w = win();
    const Screen& s = screen();
    const int X0 = box.x + window_edge(area.x0, s.width, box.w), X1 = box.x + window_edge(area.x1, s.width, box.w);
    const int Y0 = box.y + window_edge(area.y0, s.height, box.h), Y1 = box.y + window_edge(area.y1, s.height, box.h);
    std::vector<int> source_x(static_cast<std::size_t>(std::max(0, X1 - X0)));
    for (int X = X0; X < X1; ++X)
        source_x[X - X0] = static_cast<int>(static_cast<long long>(X - box.x) * s.width / box.w);
    const int bytes = surface->format->BytesPerPixel;
    auto* base = static_cast<std::uint8_t*>(surface->pixels);
    int previous_y = -1;
    for (int Y = Y0; Y < Y1; ++Y) {
        const int y = static_cast<int>(static_cast<long long>(Y - box.y) * s.height / box.h);
        std::uint8_t* row = base + static_cast<std::size_t>(Y) * surface->pitch + static_cast<std::size_t>(X0) * bytes;
        if (y == previous_y) {  // a row the scale repeats
            std::memcpy(row, row - surface->pitch, static_cast<std::size_t>(X1 - X0) * bytes);
            continue;
        }
        previous_y = y;
        const std::uint8_t* src = &w.shown[static_cast<std::size_t>(y) * s.width];
        if (bytes == 4) {
            auto* out = reinterpret_cast<std::uint32_t*>(row);
            for (int i = 0; i < X1 - X0; ++i) out[i] = lut[src[source_x[i]]];
        } else if (bytes == 2) {
            auto* out = reinterpret_cast<std::uint16_t*>(row);
            for (int i = 0; i < X1 - X0; ++i) out[i] = static_cast<std::uint16_t>(lut[src[source_x[i]]]);
        } else {
            for (int i = 0; i < X1 - X0; ++i)
                std::memcpy(row + static_cast<std::ptrdiff_t>(i) * bytes, &lut[src[source_x[i]]], bytes);
        }
    }
    return SDL_Rect{X0, Y0, X1 - X0, Y1 - Y0};
}

int latin1_of_utf8(const char* text, std::deque<int>& out) {
    int n = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p;) {
        unsigned cp = *p++;
        if (cp >= 0xC0 && cp < 0xE0 && (*p & 0xC0) == 0x80)
            cp = ((cp & 0x1F) << 6) | (*p++ & 0x3F);
        else if (cp >= 0x80) {
            while ((*p & 0xC0) == 0x80) ++p;
            continue;  // outside Latin-1: not a key the program knows
        }
        if (cp >= 32 && cp <= 255 && cp != 127) {
            out.push_back(static_cast<int>(cp));
            ++n;
        }
    }
    return n;
}

// Alt+Enter. The full screen is asked of the window manager; without one (a kiosk display on a
// bare X server) nobody acts on the request while SDL lays the picture out for the whole screen,
// so the window itself is first made to cover the screen, borderless, which a bare server does at
// once and a window manager then turns into its full screen. Back in a window, the window takes
// its old place and size again.
void toggle_fullscreen(Window& w) {
    w.fullscreen = !w.fullscreen;
    if (w.fullscreen) {
        SDL_GetWindowPosition(w.window, &w.windowed.x, &w.windowed.y);
        SDL_GetWindowSize(w.window, &w.windowed.w, &w.windowed.h);
        SDL_Rect bounds{};
        if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(w.window)), &bounds) == 0) {
            SDL_SetWindowBordered(w.window, SDL_FALSE);
            SDL_SetWindowPosition(w.window, bounds.x, bounds.y);
            SDL_SetWindowSize(w.window, bounds.w, bounds.h);
        }
        SDL_SetWindowFullscreen(w.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        SDL_SetWindowFullscreen(w.window, 0);
        SDL_SetWindowBordered(w.window, SDL_TRUE);
        if (w.windowed.w > 0 && w.windowed.h > 0) {
            SDL_SetWindowSize(w.window, w.windowed.w, w.windowed.h);
            SDL_SetWindowPosition(w.window, w.windowed.x, w.windowed.y);
        }
    }
    w.force = true;
}

// Takes one SDL event; queues the key it carries.
void handle_event(const SDL_Event& e) {
    Window& w = win();
    switch (e.type) {
        case SDL_QUIT:
            end_program(0);  // closing the window is Quit
        case SDL_WINDOWEVENT:
            w.force = true;
            break;
        case SDL_TEXTINPUT:
            latin1_of_utf8(e.text.text, w.keys);
            break;
        case SDL_KEYDOWN: {
            const SDL_Keycode k = e.key.keysym.sym;
            if ((k == SDLK_RETURN || k == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT)) {
                toggle_fullscreen(w);
            } else if (k == SDLK_RETURN || k == SDLK_KP_ENTER) {
                w.keys.push_back(KEY_ENTER);
            } else if (k == SDLK_ESCAPE) {
                w.keys.push_back(KEY_ESC);
            } else if (k == SDLK_BACKSPACE) {
                w.keys.push_back(KEY_BACKSPACE);
            } else if (k >= SDLK_F1 && k <= SDLK_F12) {
                // A function key pressed while its event is disabled (during an action, under the
                // "Don't Use Function Keys" message) is dropped; the events are taken just before
                // the menu enables the keys again, so such a press cannot slip through.
                const int n = static_cast<int>(k - SDLK_F1) + 1;
                if (events().fkey_enabled[n]) w.keys.push_back(KEY_F1 + n - 1);
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace

bool window_open(std::string& error) {
    // Without a Wayland session its probe only adds a stray line to the one-line "no display"
    // message; leave it out unless the environment names a driver itself.
    if (std::getenv("SDL_VIDEODRIVER") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,kmsdrm");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return false;
    }
    // Without a display SDL falls back to drivers that draw nowhere; they count as no display
    // unless asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr && std::getenv("SDL_VIDEODRIVER") == nullptr &&
        (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
         std::strcmp(driver, "evdev") == 0)) {
        error = "no display found";
        SDL_Quit();
        return false;
    }
    // On X11 the window surface goes to the server through shared memory, rectangle by
    // rectangle. SDL's default there is a GL texture behind the surface, which presents the whole
    // window for every change; where GL renders in software (Mesa's llvmpipe: Xvfb, a machine
    // without a GPU driver) that is some 5 ms of CPU a frame, and a blinking cursor is four frames
    // a second, 2 % of a core at a prompt. Other drivers keep SDL's default. The environment's
    // SDL_FRAMEBUFFER_ACCELERATION still decides when set.
    if (driver != nullptr && std::strcmp(driver, "x11") == 0) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    Window& w = win();
    // The largest whole multiple of 640 x 480 that fits nine tenths of the desktop.
    int scale = 1;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
        scale = std::max(1, std::min(usable.w * 9 / 10 / 640, usable.h * 9 / 10 / 480));
    w.window = SDL_CreateWindow("SKYHOP", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640 * scale, 480 * scale,
                                SDL_WINDOW_RESIZABLE);
    if (w.window == nullptr || SDL_GetWindowSurface(w.window) == nullptr) {
        error = SDL_GetError();
        if (w.window) SDL_DestroyWindow(w.window);
        w.window = nullptr;
        SDL_Quit();
        return false;
    }
    SDL_SetWindowMinimumSize(w.window, 320, 240);
    SDL_StartTextInput();
    w.force = true;
    return true;
}

void window_close() {
    Window& w = win();
    if (w.window) SDL_DestroyWindow(w.window);
    w.window = nullptr;
    w.last_surface = nullptr;
    SDL_Quit();
}

namespace {

// What the blink phase paints over each text cell now.
std::vector<std::uint8_t> blink_overlay(const Screen& s) {
    std::vector<std::uint8_t> overlay(s.grid.size(), OVERLAY_NONE);
    if (blink_phase_on()) return overlay;
    const int cursor = cursor_cell(s);
    for (std::size_t i = 0; i < s.grid.size(); ++i)
        if (s.grid[i].blink) overlay[i] = OVERLAY_BLANK;
    if (cursor >= 0 && cursor < static_cast<int>(s.grid.size())) overlay[cursor] = OVERLAY_BAR;
    return overlay;
}

// The picture's part that differs from the last present: the framebuffer rows that differ and
// the cells whose overlay changed.
Area changed_area(const Window& w, const Screen& s, const std::vector<std::uint8_t>& overlay) {
    Area dirty;
    const std::size_t stride = static_cast<std::size_t>(s.width);
    auto row_same = [&](int y) { return std::memcmp(&s.pixels[y * stride], &w.last_pixels[y * stride], stride) == 0; };
    int first = 0, last = s.height - 1;
    while (first < s.height && row_same(first)) ++first;
    while (last > first && row_same(last)) --last;
    if (first < s.height) dirty.add(0, first, s.width, last + 1);
    for (std::size_t i = 0; i < overlay.size(); ++i) {
        if (overlay[i] == w.last_overlay[i]) continue;
        const int row = static_cast<int>(i) / TEXT_COLUMNS, col = static_cast<int>(i) % TEXT_COLUMNS;
        dirty.add(col * CELL_WIDTH, row * s.cell_height, (col + 1) * CELL_WIDTH,
                  std::min((row + 1) * s.cell_height, s.height));
    }
    return dirty;
}

// The shown colour numbers of the changed part: the framebuffer, then the overlays on top.
void paint_shown(Window& w, const Screen& s, const std::vector<std::uint8_t>& overlay, const Area& dirty) {
    const std::size_t stride = static_cast<std::size_t>(s.width);
    w.shown.resize(s.pixels.size());
    w.last_pixels.resize(s.pixels.size());
    for (int y = dirty.y0; y < dirty.y1; ++y) {
        const std::size_t at = y * stride + dirty.x0;
        std::memcpy(&w.last_pixels[at], &s.pixels[at], dirty.x1 - dirty.x0);
        std::memcpy(&w.shown[at], &s.pixels[at], dirty.x1 - dirty.x0);
    }
    for (std::size_t i = 0; i < overlay.size(); ++i) {
        if (overlay[i] == OVERLAY_NONE) continue;
        const int row = static_cast<int>(i) / TEXT_COLUMNS, col = static_cast<int>(i) % TEXT_COLUMNS;
        const Cell& cell = s.grid[i];
        const bool bar = overlay[i] == OVERLAY_BAR;
        const int x_first = std::max(col * CELL_WIDTH, dirty.x0), x_end = std::min((col + 1) * CELL_WIDTH, dirty.x1);
        const int y_first = std::max(bar ? (row + 1) * s.cell_height - 2 : row * s.cell_height, dirty.y0);
        const int y_end = std::min((row + 1) * s.cell_height, dirty.y1);
        const std::uint8_t c = bar ? (cell.fg ? cell.fg : 7) : cell.bg;
        for (int y = y_first; y < y_end; ++y)
            for (int x = x_first; x < x_end; ++x) w.shown[y * stride + x] = c;
    }
}

}  // namespace

// Converts, scales and hands on only what changed since the last present (the framebuffer rows
// that differ, the cells whose blink overlay changed), and nothing at all when nothing did.
void window_present() {
    Window& w = win();
    if (w.window == nullptr) return;
    SDL_Surface* surface = SDL_GetWindowSurface(w.window);
    if (surface == nullptr) return;
    const Screen& s = screen();
    const bool full = w.force || surface != w.last_surface || surface->w != w.last_surface_w ||
                      surface->h != w.last_surface_h || s.mode != w.last_mode ||
                      w.last_pixels.size() != s.pixels.size() || w.last_overlay.size() != s.grid.size();

    std::vector<std::uint8_t> overlay = blink_overlay(s);
    const Area dirty = full ? Area{0, 0, s.width, s.height} : changed_area(w, s, overlay);
    if (dirty.empty()) return;
    w.force = false;
    w.last_mode = s.mode;
    w.last_surface = surface;
    w.last_surface_w = surface->w;
    w.last_surface_h = surface->h;

    paint_shown(w, s, overlay, dirty);
    w.last_overlay = std::move(overlay);

    std::uint32_t lut[16];
    for (int c = 0; c < 16; ++c) {
        const std::uint32_t rgb = shown_rgb(s.mode, c);
        lut[c] = SDL_MapRGB(surface->format, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    }
    SDL_Rect box;
    dest_rect(surface->w, surface->h, s.width, box);
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
        w.force = true;  // drawn whole at the next present
        return;
    }
    if (full) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    const SDL_Rect changed = scale_into(surface, box, dirty, lut);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (full)
        SDL_UpdateWindowSurface(w.window);
    else if (changed.w > 0 && changed.h > 0)
        SDL_UpdateWindowSurfaceRects(w.window, &changed, 1);
}

int window_quiet_ms(int cap_ms) {
    if (win().window == nullptr || !something_blinks(screen())) return cap_ms;
    const int to_flip = BLINK_PHASE_MS - static_cast<int>(ms_since_start() % BLINK_PHASE_MS);
    return std::clamp(to_flip, 1, cap_ms);
}

int window_key(int timeout_ms) {
    Window& w = win();
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle_event(e);
    if (w.keys.empty() && timeout_ms > 0) {
        // The caller wakes in time for the next blink change (window_quiet_ms), so the text keeps
        // blinking while the program waits.
        if (SDL_WaitEventTimeout(&e, timeout_ms)) {
            handle_event(e);
            while (SDL_PollEvent(&e)) handle_event(e);
        }
    }
    if (w.keys.empty()) return KEY_NONE;
    const int k = w.keys.front();
    w.keys.pop_front();
    return k;
}

void window_take_events() {
    if (win().window == nullptr) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle_event(e);
}

void window_tick() {
    // Long steps (a map build prints its record counter) keep the window drawn and responsive.
    static auto last = std::chrono::steady_clock::now();
    const auto now = std::chrono::steady_clock::now();
    if (now - last < std::chrono::milliseconds(40) || win().window == nullptr) return;
    last = now;
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle_event(e);
    window_present();
}

void window_pause(int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    SDL_Event e;
    for (;;) {
        window_present();
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
        if (left <= 0) break;
        const int nap = window_quiet_ms(static_cast<int>(std::min<long long>(left, 100)));
        if (SDL_WaitEventTimeout(&e, nap)) handle_event(e);
    }
}

}  // namespace platform::detail
