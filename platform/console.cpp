// The text grid: an 80-column shadow grid of characters and colours, drawn as glyph pixels into the
// same framebuffer as the graphics (the text screen, mode 0, is a 640 x 400 framebuffer of 8 x 16
// cells). Printing past column 80 wraps, and a line end on the last row scrolls the screen up one
// text row, pixels and grid together.
#include <algorithm>
#include <array>
#include <cstring>

#include "platform/internal.h"
#include "platform/picture.h"
#include "platform/screen.h"

namespace platform {

using detail::screen;

namespace detail {

// Glyph tables generated at build time from the console fonts (platform_fonts.cpp).
extern const std::uint8_t FONT_8[256][8];
extern const std::uint8_t FONT_14[256][14];
extern const std::uint8_t FONT_16[256][16];

const std::uint8_t* glyph(unsigned char code, int cell_height) {
    if (cell_height == 8) return FONT_8[code];
    if (cell_height == 14) return FONT_14[code];
    return FONT_16[code];
}

namespace {

// For each glyph byte, the 8 pixel bytes as a mask (0xFF where the bit is set; bit 7 leftmost).
const std::array<std::uint64_t, 256>& glyph_masks() {
    static const std::array<std::uint64_t, 256> masks = [] {
        std::array<std::uint64_t, 256> m{};
        for (int b = 0; b < 256; ++b) {
            std::uint8_t bytes[8];
            for (int i = 0; i < 8; ++i) bytes[i] = (b & (0x80 >> i)) ? 0xFF : 0x00;
            std::memcpy(&m[b], bytes, 8);
        }
        return m;
    }();
    return masks;
}

}  // namespace

void draw_cell(int row, int col) {
    Screen& s = screen();
    const Cell& cell = s.grid[(row - 1) * TEXT_COLUMNS + (col - 1)];
    const std::uint8_t* g = glyph(static_cast<unsigned char>(cell.ch), s.cell_height);
    const std::uint64_t fg = 0x0101010101010101ULL * cell.fg;
    const std::uint64_t bg = 0x0101010101010101ULL * cell.bg;
    const auto& masks = glyph_masks();
    const int x = (col - 1) * CELL_WIDTH;
    const int y0 = (row - 1) * s.cell_height;
    const int lines = std::min(s.cell_height, s.height - y0);
    for (int r = 0; r < lines; ++r) {
        const std::uint64_t m = masks[g[r]];
        const std::uint64_t v = (m & fg) | (~m & bg);
        std::memcpy(&s.pixels[static_cast<std::size_t>(y0 + r) * s.width + x], &v, 8);
    }
}

void set_cell(int row, int col, char ch) {
    Screen& s = screen();
    if (row < 1 || row > s.rows || col < 1 || col > TEXT_COLUMNS) return;
    Cell& cell = s.grid[(row - 1) * TEXT_COLUMNS + (col - 1)];
    cell = Cell{ch, static_cast<std::uint8_t>(s.fg & 15), static_cast<std::uint8_t>(s.bg & 15), s.fg >= 16};
    draw_cell(row, col);
}

void redraw_all_cells() {
    for (int r = 1; r <= screen().rows; ++r)
        for (int c = 1; c <= TEXT_COLUMNS; ++c) draw_cell(r, c);
}

}  // namespace detail

namespace {

void scroll_up() {
    detail::Screen& s = screen();
    auto& g = s.grid;
    std::move(g.begin() + detail::TEXT_COLUMNS, g.end(), g.begin());
    const detail::Cell blank{' ', static_cast<std::uint8_t>(s.fg & 15), static_cast<std::uint8_t>(s.bg & 15), false};
    std::fill(g.end() - detail::TEXT_COLUMNS, g.end(), blank);
    const int text_height = std::min(s.rows * s.cell_height, s.height);
    const std::size_t stride = s.width;
    std::memmove(s.pixels.data(), s.pixels.data() + s.cell_height * stride, (text_height - s.cell_height) * stride);
    std::memset(s.pixels.data() + (text_height - s.cell_height) * stride, s.bg & 15, s.cell_height * stride);
}

void new_line() {
    detail::Screen& s = screen();
    s.col = 1;
    if (++s.row > s.rows) {
        scroll_up();
        s.row = s.rows;
    }
}

void put_char(char ch) {
    detail::Screen& s = screen();
    detail::Cell& cell = s.grid[(s.row - 1) * detail::TEXT_COLUMNS + (s.col - 1)];
    cell.ch = ch;
    cell.fg = static_cast<std::uint8_t>(s.fg & 15);
    cell.bg = static_cast<std::uint8_t>(s.bg & 15);
    cell.blink = s.fg >= 16;
    detail::draw_cell(s.row, s.col);
    if (++s.col > detail::TEXT_COLUMNS) new_line();
}

}  // namespace

int text_rows() { return screen().rows; }

void locate(int row, int col) {
    detail::Screen& s = screen();
    s.row = std::clamp(row, 1, s.rows);
    s.col = std::clamp(col, 1, detail::TEXT_COLUMNS);
}

void hide_cursor(bool hidden) { screen().cursor_hidden = hidden; }
int cursor_row() { return screen().row; }
int cursor_col() { return screen().col; }

void colour(int fg, int bg) {
    detail::Screen& s = screen();
    s.fg = std::clamp(fg, 0, 31);
    s.bg = std::clamp(bg, 0, 15);
}

int foreground() { return screen().fg; }
int background() { return screen().bg; }

void cls() {
    detail::Screen& s = screen();
    if (s.viewport_set && s.mode != 0) {
        // The viewport alone: text rows and the panel around the map stay. Cells wholly inside the
        // viewport lose their characters with their pixels.
        for (int y = s.view_top; y <= s.view_bottom; ++y)
            std::memset(&s.pixels[static_cast<std::size_t>(y) * s.width + s.view_left], 0,
                        s.view_right - s.view_left + 1);
        for (int r = 1; r <= s.rows; ++r)
            for (int c = 1; c <= detail::TEXT_COLUMNS; ++c) {
                const int x0 = (c - 1) * detail::CELL_WIDTH, y0 = (r - 1) * s.cell_height;
                if (x0 >= s.view_left && x0 + detail::CELL_WIDTH - 1 <= s.view_right && y0 >= s.view_top &&
                    y0 + s.cell_height - 1 <= s.view_bottom)
                    s.grid[(r - 1) * detail::TEXT_COLUMNS + (c - 1)] = detail::Cell{' ', 0, 0, false};
            }
        s.row = s.col = 1;
        return;
    }
    full_clear();
}

void full_clear() {
    detail::Screen& s = screen();
    // The text screen clears to the current background; a graphics screen to colour 0.
    const std::uint8_t bg = s.mode == 0 ? static_cast<std::uint8_t>(s.bg & 15) : 0;
    std::fill(s.pixels.begin(), s.pixels.end(), bg);
    std::fill(s.grid.begin(), s.grid.end(), detail::Cell{' ', static_cast<std::uint8_t>(s.fg & 15), bg, false});
    s.row = s.col = 1;
}

void print(std::string_view text) {
    for (char ch : text) {
        if (ch == '\n')
            new_line();
        else
            put_char(ch);
    }
    if (detail::backend() == detail::Backend::WINDOW) detail::window_tick();
}

void print_line(std::string_view text) {
    print(text);
    new_line();
}

// As the console prints a number item: the plain form followed by one blank.
void print_number(float value) { print(number_text(value) + " "); }

void next_zone() {
    // Zones of 14 columns start at 1, 15, 29, 43, 57 and 71; past the last one the item goes to the
    // next line.
    detail::Screen& s = screen();
    const int target = ((s.col - 1) / 14 + 1) * 14 + 1;
    if (target > 71) {
        new_line();
        return;
    }
    while (s.col < target) put_char(' ');
}

char char_at(int row, int col) {
    const detail::Screen& s = screen();
    if (row < 1 || row > s.rows || col < 1 || col > detail::TEXT_COLUMNS) return ' ';
    return s.grid[(row - 1) * detail::TEXT_COLUMNS + (col - 1)].ch;
}

int colour_at(int row, int col) {
    const detail::Screen& s = screen();
    if (row < 1 || row > s.rows || col < 1 || col > detail::TEXT_COLUMNS) return 0;
    const detail::Cell& c = s.grid[(row - 1) * detail::TEXT_COLUMNS + (col - 1)];
    return c.fg + (c.blink ? 16 : 0);
}

void print_using(std::string_view picture, const std::vector<PictureArg>& args, bool line_end) {
    print(format_picture(picture, args));
    if (line_end) new_line();
}

std::string text_grid() {
    const detail::Screen& s = screen();
    std::string out;
    for (int r = 0; r < s.rows; ++r) {
        std::string line;
        for (int c = 0; c < detail::TEXT_COLUMNS; ++c) line += s.grid[r * detail::TEXT_COLUMNS + c].ch;
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out += line;
        out += '\n';
    }
    return out;
}

}  // namespace platform
