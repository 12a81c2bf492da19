// The SDL2 window: shows the framebuffer at 4:3 (the CGA, EGA and Hercules modes stretched),
// nearest-neighbour and at an integer scale where one fits, with blinking text and the cursor
// added at present time only, so the framebuffer and the snapshots never hold them. Waiting for a
// key blocks on SDL events with a timeout; nothing spins.
#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "platform/console.h"
#include "platform/internal.h"
#include "platform/testcard.h"

namespace platform::detail {

namespace {

struct Window {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int tex_w = 0, tex_h = 0;
    std::vector<std::uint32_t> rgb;
    std::vector<std::uint8_t> last_pixels;   // what the window shows now, to skip idle redraws
    int last_mode = -1;
    bool last_blink_on = true;
    int last_cursor = -1;
    bool force = true;
    bool fullscreen = false;
    std::deque<int> keys;   // keys that came while the program was not reading
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
};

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

bool blink_phase_on() {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                          win().started).count();
    return (ms / 267) % 2 == 0;   // about 1.9 Hz, the adapters' own blink rate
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

int latin1_of_utf8(const char* text, std::deque<int>& out) {
    int n = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p;) {
        unsigned cp = *p++;
        if (cp >= 0xC0 && cp < 0xE0 && (*p & 0xC0) == 0x80) cp = ((cp & 0x1F) << 6) | (*p++ & 0x3F);
        else if (cp >= 0x80) {
            while ((*p & 0xC0) == 0x80) ++p;
            continue;   // outside Latin-1: not a key the program knows
        }
        if (cp >= 32 && cp <= 255 && cp != 127) {
            out.push_back(static_cast<int>(cp));
            ++n;
        }
    }
    return n;
}

// Takes one SDL event; queues the key it carries.
void handle_event(const SDL_Event& e) {
    Window& w = win();
    switch (e.type) {
    case SDL_QUIT:
        end_program(0);   // closing the window is Quit
    case SDL_WINDOWEVENT:
        w.force = true;
        break;
    case SDL_TEXTINPUT:
        latin1_of_utf8(e.text.text, w.keys);
        break;
    case SDL_KEYDOWN: {
        const SDL_Keycode k = e.key.keysym.sym;
        if ((k == SDLK_RETURN || k == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT)) {
            w.fullscreen = !w.fullscreen;
            SDL_SetWindowFullscreen(w.window, w.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
            w.force = true;
        } else if (k == SDLK_RETURN || k == SDLK_KP_ENTER) {
            w.keys.push_back(KEY_ENTER);
        } else if (k == SDLK_ESCAPE) {
            w.keys.push_back(KEY_ESC);
        } else if (k == SDLK_BACKSPACE) {
            w.keys.push_back(KEY_BACKSPACE);
        } else if (k >= SDLK_F1 && k <= SDLK_F10) {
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

void render_frame() {
    Window& w = win();
    int out_w, out_h;
    SDL_GetRendererOutputSize(w.renderer, &out_w, &out_h);
    SDL_Rect dst;
    dest_rect(out_w, out_h, screen().width, dst);
    SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
    SDL_RenderClear(w.renderer);
    SDL_RenderCopy(w.renderer, w.texture, nullptr, &dst);
}

}  // namespace

bool window_open(std::string& error) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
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
    Window& w = win();
    // The largest whole multiple of 640 x 480 that fits nine tenths of the desktop.
    int scale = 1;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
        scale = std::max(1, std::min(usable.w * 9 / 10 / 640, usable.h * 9 / 10 / 480));
    w.window = SDL_CreateWindow("SKYHOP", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640 * scale, 480 * scale,
                                SDL_WINDOW_RESIZABLE);
    if (w.window == nullptr) {
        error = SDL_GetError();
        SDL_Quit();
        return false;
    }
    w.renderer = SDL_CreateRenderer(w.window, -1, 0);
    if (w.renderer == nullptr) w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_SOFTWARE);
    if (w.renderer == nullptr) {
        error = SDL_GetError();
        SDL_DestroyWindow(w.window);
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
    if (w.texture) SDL_DestroyTexture(w.texture);
    if (w.renderer) SDL_DestroyRenderer(w.renderer);
    if (w.window) SDL_DestroyWindow(w.window);
    w.texture = nullptr;
    w.renderer = nullptr;
    w.window = nullptr;
    SDL_Quit();
}

void window_present() {
    Window& w = win();
    if (w.renderer == nullptr) return;
    const Screen& s = screen();
    const bool blink_on = blink_phase_on();
    // The cursor shows as a blinking bar at its cell while the program waits, unless hidden.
    const int cursor = s.cursor_hidden && !s.line_input ? -1 : (s.row - 1) * TEXT_COLUMNS + (s.col - 1);
    // The blink phase matters only while something blinks: a blinking cell or the cursor.
    bool blinking = cursor >= 0;
    for (std::size_t i = 0; i < s.grid.size() && !blinking; ++i) blinking = s.grid[i].blink;
    if (!w.force && s.mode == w.last_mode && (!blinking || blink_on == w.last_blink_on) && cursor == w.last_cursor &&
        w.last_pixels == s.pixels)
        return;
    w.force = false;
    w.last_mode = s.mode;
    w.last_blink_on = blink_on;
    w.last_cursor = cursor;
    w.last_pixels = s.pixels;
    if (w.texture == nullptr || w.tex_w != s.width || w.tex_h != s.height) {
        if (w.texture) SDL_DestroyTexture(w.texture);
        w.texture = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, s.width,
                                      s.height);
        w.tex_w = s.width;
        w.tex_h = s.height;
    }
    if (w.texture == nullptr) return;
    std::uint32_t lut[16];
    for (int c = 0; c < 16; ++c) lut[c] = shown_rgb(s.mode, c);
    w.rgb.resize(s.pixels.size());
    for (std::size_t i = 0; i < s.pixels.size(); ++i) w.rgb[i] = lut[s.pixels[i] & 15];
    auto paint_cell = [&](int index, bool bar) {
        const int row = index / TEXT_COLUMNS, col = index % TEXT_COLUMNS;
        const Cell& cell = s.grid[index];
        const int y_first = bar ? row * s.cell_height + s.cell_height - 2 : row * s.cell_height;
        const std::uint32_t c = bar ? lut[cell.fg ? cell.fg : 7] : lut[cell.bg];
        for (int y = y_first; y < (row + 1) * s.cell_height && y < s.height; ++y)
            for (int x = col * CELL_WIDTH; x < (col + 1) * CELL_WIDTH; ++x) w.rgb[static_cast<std::size_t>(y) * s.width + x] = c;
    };
    if (!blink_on) {
        for (std::size_t i = 0; i < s.grid.size(); ++i)
            if (s.grid[i].blink) paint_cell(static_cast<int>(i), false);
        if (cursor >= 0 && cursor < static_cast<int>(s.grid.size())) paint_cell(cursor, true);
    }
    SDL_UpdateTexture(w.texture, nullptr, w.rgb.data(), s.width * 4);
    render_frame();
    SDL_RenderPresent(w.renderer);
}

int window_key(int timeout_ms) {
    Window& w = win();
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle_event(e);
    if (w.keys.empty() && timeout_ms > 0) {
        // Wake in time for the next blink change so the text keeps blinking while the program waits.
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
    if (now - last < std::chrono::milliseconds(40) || win().renderer == nullptr) return;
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
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
        if (left <= 0) break;
        if (SDL_WaitEventTimeout(&e, static_cast<int>(std::min<long long>(left, 100)))) handle_event(e);
    }
}

}  // namespace platform::detail

namespace platform {

namespace detail {
bool grab_x11_window(void* display, unsigned long window, int& width, int& height, std::vector<std::uint32_t>& rgb);
}

bool check_window_shows_screen(std::string& report, const std::string& shot_file) {
    using namespace detail;
    if (backend() != Backend::WINDOW || win().renderer == nullptr) {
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
    render_frame();
    int out_w, out_h;
    SDL_GetRendererOutputSize(w.renderer, &out_w, &out_h);
    std::vector<std::uint32_t> shot(static_cast<std::size_t>(out_w) * out_h);
    if (SDL_RenderReadPixels(w.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, shot.data(), out_w * 4) != 0) {
        report = std::string("cannot read the window back: ") + SDL_GetError();
        return false;
    }
    SDL_RenderPresent(w.renderer);
    // On X11 the check looks at the window as the server shows it; elsewhere at the renderer's
    // own read-back.
    std::string source = "renderer read-back";
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (SDL_GetWindowWMInfo(w.window, &wm) && wm.subsystem == SDL_SYSWM_X11) {
        int gw = 0, gh = 0;
        std::vector<std::uint32_t> grabbed;
        for (int i = 0; i < 10; ++i) {   // the server may lag the present by a frame
            SDL_Delay(20);
            if (grab_x11_window(wm.info.x11.display, wm.info.x11.window, gw, gh, grabbed) && gw == out_w && gh == out_h)
                break;
        }
        if (gw != out_w || gh != out_h) {
            report = "the X server's window is " + std::to_string(gw) + "x" + std::to_string(gh) +
                     ", the renderer's " + std::to_string(out_w) + "x" + std::to_string(out_h);
            return false;
        }
        shot = std::move(grabbed);
        source = "X11 window image";
    }
    if (!shot_file.empty()) {
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(shot.data(), out_w, out_h, 32, out_w * 4,
                                                                  SDL_PIXELFORMAT_ARGB8888);
        if (surface != nullptr) {
            SDL_SaveBMP(surface, shot_file.c_str());
            SDL_FreeSurface(surface);
        }
    }
    const Screen& s = screen();
    SDL_Rect dst;
    dest_rect(out_w, out_h, s.width, dst);
    long samples = 0, mismatches = 0, outside_lit = 0;
    std::vector<bool> seen(16, false);
    for (int y = 0; y < out_h; y += 3)
        for (int x = 0; x < out_w; x += 3) {
            const std::uint32_t got = shot[static_cast<std::size_t>(y) * out_w + x] | 0xFF000000u;
            if (x < dst.x || x >= dst.x + dst.w || y < dst.y || y >= dst.y + dst.h) {
                outside_lit += (got & 0xFFFFFF) != 0;
                continue;
            }
            ++samples;
            // Nearest-neighbour scaling may round a sample at a pixel boundary either way.
            const int sx = (x - dst.x) * s.width / dst.w, sy = (y - dst.y) * s.height / dst.h;
            bool ok = false;
            for (int dy = -1; dy <= 1 && !ok; ++dy)
                for (int dx = -1; dx <= 1 && !ok; ++dx) {
                    const int px = std::clamp(sx + dx, 0, s.width - 1), py = std::clamp(sy + dy, 0, s.height - 1);
                    ok = w.rgb[static_cast<std::size_t>(py) * s.width + px] == got;
                }
            mismatches += !ok;
            for (int c = 0; c < 16; ++c)
                if (shown_rgb(s.mode, c) == got) seen[c] = true;
        }
    int colours = 0;
    for (bool b : seen) colours += b;
    report = source + ": window " + std::to_string(out_w) + "x" + std::to_string(out_h) + ", picture " + std::to_string(dst.w) +
             "x" + std::to_string(dst.h) + " at " + std::to_string(dst.x) + "," + std::to_string(dst.y) + ": " +
             std::to_string(samples) + " samples, " + std::to_string(mismatches) + " wrong, " + std::to_string(colours) +
             " colours, " + std::to_string(outside_lit) + " lit outside";
    // Then the window is closed as the operator closes it: the next key read ends the program.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    return samples > 1000 && mismatches * 100 <= samples && colours >= 14 && outside_lit == 0;
}

}  // namespace platform
