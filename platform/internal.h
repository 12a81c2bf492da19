// What the platform's own files share: the screen record (framebuffer, text grid, window and
// viewport), the key queue, the event switches and the backend choice. Nothing outside platform/
// includes this header; the rest of the program sees the headers of one concern each (start.h,
// screen.h, keys.h, printer.h, clock.h, files.h, picture.h) and surface.h only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/number_text.h"
#include "platform/key_script.h"
#include "platform/keys.h"

namespace platform {
// A typed or filed number (sign, digits, one point, exponent E or D); blanks around it are allowed,
// an empty text reads as 0. False for anything else or a value beyond single precision.
bool parse_number_text(std::string_view text, double& value);
}  // namespace platform

namespace platform::detail {

// The one whole-file read of the platform: a regular file of at most max_bytes, opened without
// blocking (a FIFO never waits for a writer). `detail` is the system's reason, or for a file that
// is not regular what it is ("a folder", "a FIFO", "a device"). Each caller words the fault.
enum class ReadFault { NONE, MISSING, UNREADABLE, NOT_REGULAR, TOO_LARGE, READ_ERROR };
ReadFault read_limited(const std::string& name, std::size_t max_bytes, std::string& out, std::string& detail);

// Whether someone other than the operator (the effective user) may add, remove or replace names
// in folder: it is writable by its group or by everyone, or it belongs to another user (root's
// folders excepted) who may write it. A folder that cannot be looked at counts as open.
bool folder_open_to_others(const std::string& folder);

constexpr int TEXT_COLUMNS = 80;
constexpr int CELL_WIDTH = 8;

struct Cell {
    char ch = ' ';
    std::uint8_t fg = 7;
    std::uint8_t bg = 0;
    bool blink = false;
};

struct ModeGeometry {
    int mode, width, height, rows, cell_height;
};
// The geometry of a mode number; nullptr for a number that is not one of the seven.
const ModeGeometry* mode_geometry(int mode);

struct Screen {
    int mode = 0;
    int width = 640, height = 400;
    int rows = 25, cell_height = 16;
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(std::size_t{640} * 400, 0);
    std::vector<Cell> grid = std::vector<Cell>(static_cast<std::size_t>(TEXT_COLUMNS) * 25);

    // Text state
    int row = 1, col = 1;
    bool cursor_hidden = false;
    bool line_input = false;  // a line is being typed: the cursor shows even when hidden
    int fg = 7, bg = 0;

    // Graphics state: viewport in screen pixels (inclusive), world window on it
    bool viewport_set = false;
    int view_left = 0, view_top = 0, view_right = 639, view_bottom = 399;
    bool window_set = false;
    double win_x1 = 0, win_y1 = 0, win_x2 = 1, win_y2 = 1;
    double last_x = 0, last_y = 0;  // world coordinates of the last point drawn
    bool refused[16] = {};
};
Screen& screen();

// World point to screen pixel (rounded); the mapping used by every drawing verb.
void world_to_pixel(double x, double y, double& px, double& py);
int round_pixel(double v);

// Text drawing into the framebuffer
void draw_cell(int row, int col);
void redraw_all_cells();
// Writes one cell in the current colours without moving the cursor (line-input editing).
void set_cell(int row, int col, char ch);
// The 8-pixel rows of one glyph for the current cell height (Latin-1 code).
const std::uint8_t* glyph(unsigned char code, int cell_height);

// Events
struct Events {
    bool fkey_enabled[FUNCTION_KEY_COUNT + 1] = {};  // 1..12
    int timer_seconds = 0;
    std::function<void()> timer_handler;
    bool timer_enabled = false;
    bool timer_pending = false;
    double timer_next_due = 0;  // clock seconds
    bool in_handler = false;
};
Events& events();
// The clock in seconds since 1970-01-01 00:00 UTC.
double clock_seconds();
void advance_clock(double seconds);  // headless {WAIT}
// Marks the timer due when its time has come (enabled) or lets the moment pass (disabled).
void update_timer();
// Runs a pending timer handler: called only at the safe points.
void run_pending_timer();

// Backend
enum class Backend { HEADLESS, WINDOW };
Backend backend();
void set_backend(Backend b);

// Headless key queue: the items of a script given whole (tests), else the program's script, read
// from its file descriptor as the keys are taken.
struct ScriptStream {
    int fd = -1;         // -1: no stream
    std::string label;   // the script's name in messages, "" for standard input
    std::string buffer;  // read but not yet taken: at most one item and one read's worth
    std::size_t pos = 0;
    int line = 1;
    std::size_t bytes_read = 0;
    bool at_end = false;
};
struct KeyQueue {
    std::vector<ScriptItem> items;
    std::size_t next = 0;
    ScriptStream stream;
};
KeyQueue& key_queue();

// Next raw key from the backend. wait: block until one comes. KEY_NONE when none (poll only).
// at_safe_point: the timer may run while the script's {WAIT}s are taken.
int backend_key(bool wait, bool at_safe_point);

// The standard 16-colour palette, RGB; palette index = colour number.
extern const std::uint8_t PALETTE_RGB[16][3];

// Snapshots
bool write_snapshot(const std::string& name, std::string& error);

// Window backend (window_sdl.cpp)
bool window_open(std::string& error);
void window_close();
// Shows what changed on the screen since the last present; does nothing when nothing did.
void window_present();
// How long a wait may sleep before the blinking text or cursor must change: cap_ms, or less.
int window_quiet_ms(int cap_ms);
// Waits up to timeout_ms for a key (0: just look); KEY_NONE when none came.
int window_key(int timeout_ms);
void window_pause(int ms);
// Called while the program prints: at most every 40 ms, takes window events and shows the screen.
void window_tick();
// Takes the window events that have come so far (called just before a function key's event is
// enabled, so that a key pressed while it was disabled is dropped, not delivered afterwards).
void window_take_events();

void printer_flush();

}  // namespace platform::detail
