// The graphics surface: one palette-indexed framebuffer (one byte a pixel, colour numbers 0..15)
// for whichever mode is set, the world window on the bordered viewport, and the drawing verbs.
// Every verb maps world points to pixels in world_to_pixel and clips in plot/the span loops, so
// points outside the window (strokes to +-181, +-185) end cleanly at the viewport edge.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/internal.h"
#include "platform/line_steps.h"
#include "platform/surface.h"

namespace platform {

namespace detail {

namespace {

// Text cells are 8 pixels wide; 16 high on the 480-line modes and the text screen, 14 on the
// 350-line and Hercules modes, 8 on CGA. Hercules has 348 lines, so its 25th row loses the two
// blank bottom lines of its glyphs.
constexpr ModeGeometry MODES[] = {
    {0, 640, 400, 25, 16}, {12, 640, 480, 30, 16}, {9, 640, 350, 25, 14},  {11, 640, 480, 30, 16},
    {2, 640, 200, 25, 8},  {3, 720, 348, 25, 14},  {10, 640, 350, 25, 14},
};

}  // namespace

const ModeGeometry* mode_geometry(int mode) {
    for (const auto& m : MODES)
        if (m.mode == mode) return &m;
    return nullptr;
}

Screen& screen() {
    static Screen s;
    return s;
}

int round_pixel(double v) {
    if (!(v > -1e9)) return -1000000000;  // NaN and far-off values land well outside any screen
    if (v > 1e9) return 1000000000;
    return static_cast<int>(std::floor(v + 0.5));
}

void world_to_pixel(double x, double y, double& px, double& py) {
    const Screen& s = screen();
    if (s.window_set) {
        px = s.view_left + (x - s.win_x1) * (s.view_right - s.view_left) / (s.win_x2 - s.win_x1);
        py = s.view_top + (s.win_y2 - y) * (s.view_bottom - s.view_top) / (s.win_y2 - s.win_y1);
    } else {
        // No window: coordinates are pixels relative to the viewport's top-left corner.
        px = s.view_left + x;
        py = s.view_top + y;
    }
}

}  // namespace detail

using detail::screen;

namespace {

inline bool inside_clip(const detail::Screen& s, int x, int y) {
    return x >= s.view_left && x <= s.view_right && y >= s.view_top && y <= s.view_bottom;
}

inline void plot(detail::Screen& s, int x, int y, std::uint8_t c) {
    if (inside_clip(s, x, y)) s.pixels[static_cast<std::size_t>(y) * s.width + x] = c;
}

std::uint8_t resolve_colour(int colour) {
    if (colour < 0) colour = screen().fg;
    return static_cast<std::uint8_t>(colour & 15);
}

void hspan(detail::Screen& s, int x0, int x1, int y, std::uint8_t c) {
    if (y < s.view_top || y > s.view_bottom) return;
    if (x0 > x1) std::swap(x0, x1);
    x0 = std::max(x0, s.view_left);
    x1 = std::min(x1, s.view_right);
    if (x0 > x1) return;
    std::memset(&s.pixels[static_cast<std::size_t>(y) * s.width + x0], c, x1 - x0 + 1);
}

void vspan(detail::Screen& s, int x, int y0, int y1, std::uint8_t c) {
    if (x < s.view_left || x > s.view_right) return;
    if (y0 > y1) std::swap(y0, y1);
    y0 = std::max(y0, s.view_top);
    y1 = std::min(y1, s.view_bottom);
    for (int y = y0; y <= y1; ++y) s.pixels[static_cast<std::size_t>(y) * s.width + x] = c;
}

// Liang-Barsky clip of a segment in pixel space to a box a little larger than the clip rectangle;
// used only for far-off end points, so that the rasteriser never walks millions of pixels.
bool clip_far_segment(const detail::Screen& s, double& x0, double& y0, double& x1, double& y1) {
    const double xmin = s.view_left - 2, xmax = s.view_right + 2, ymin = s.view_top - 2, ymax = s.view_bottom + 2;
    double t0 = 0, t1 = 1;
    const double dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - xmin, xmax - x0, y0 - ymin, ymax - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
        } else {
            const double t = q[i] / p[i];
            if (p[i] < 0)
                t0 = std::max(t0, t);
            else
                t1 = std::min(t1, t);
        }
    }
    if (t0 > t1) return false;
    const double nx0 = x0 + t0 * dx, ny0 = y0 + t0 * dy, nx1 = x0 + t1 * dx, ny1 = y0 + t1 * dy;
    x0 = nx0;
    y0 = ny0;
    x1 = nx1;
    y1 = ny1;
    return true;
}

void raster_line(detail::Screen& s, double fx0, double fy0, double fx1, double fy1, std::uint8_t c) {
    constexpr double FAR = 16384;
    if (std::fabs(fx0) > FAR || std::fabs(fy0) > FAR || std::fabs(fx1) > FAR || std::fabs(fy1) > FAR) {
        if (!std::isfinite(fx0 + fy0 + fx1 + fy1)) return;
        if (!clip_far_segment(s, fx0, fy0, fx1, fy1)) return;
    }
    int x0 = detail::round_pixel(fx0), y0 = detail::round_pixel(fy0);
    const int x1 = detail::round_pixel(fx1), y1 = detail::round_pixel(fy1);
    if (y0 == y1) return hspan(s, x0, x1, y0, c);
    if (x0 == x1) return vspan(s, x0, y0, y1, c);
    if (std::max(x0, x1) < s.view_left || std::min(x0, x1) > s.view_right || std::max(y0, y1) < s.view_top ||
        std::min(y0, y1) > s.view_bottom)
        return;
    line_steps(x0, y0, x1, y1, [&](int x, int y) { plot(s, x, y, c); });
}

// One stamp byte per pixel marks what the current fill has taken; a new generation number starts
// each fill, so the stamps are cleared only once in 255 fills (bytes keep them in the cache).
std::vector<std::uint8_t> fill_stamp;
std::uint8_t fill_generation = 0;
struct FillSeed {
    int x, y;
};
std::vector<FillSeed> fill_stack;

// Fills the 4-connected region of non-border pixels around the seed, inside the clip rectangle.
// colour_at(x, y) gives the new colour of a pixel. A pixel is taken when it is not the border colour
// and not yet taken, whatever its colour: so a fill crosses patterns and earlier fills alike.
template <class ColourAt>
void fill_region(detail::Screen& s, int seed_x, int seed_y, std::uint8_t border, ColourAt colour_at) {
    if (!inside_clip(s, seed_x, seed_y)) return;
    const std::size_t n = static_cast<std::size_t>(s.width) * s.height;
    if (fill_stamp.size() != n) {
        fill_stamp.assign(n, 0);
        fill_generation = 0;
    }
    if (++fill_generation == 0) {
        std::fill(fill_stamp.begin(), fill_stamp.end(), 0);
        fill_generation = 1;
    }
    const std::uint8_t gen = fill_generation;
    const int w = s.width;
    auto open = [&](int x, int y) {
        const std::size_t i = static_cast<std::size_t>(y) * w + x;
        return fill_stamp[i] != gen && s.pixels[i] != border;
    };
    if (!open(seed_x, seed_y)) return;
    std::vector<FillSeed>& stack = fill_stack;
    stack.clear();
    stack.push_back({seed_x, seed_y});
    while (!stack.empty()) {
        const FillSeed p = stack.back();
        stack.pop_back();
        if (!open(p.x, p.y)) continue;
        int l = p.x, r = p.x;
        while (l > s.view_left && open(l - 1, p.y)) --l;
        while (r < s.view_right && open(r + 1, p.y)) ++r;
        std::uint8_t* row = &s.pixels[static_cast<std::size_t>(p.y) * w];
        std::uint8_t* stamp = &fill_stamp[static_cast<std::size_t>(p.y) * w];
        for (int x = l; x <= r; ++x) {
            row[x] = colour_at(x, p.y);
            stamp[x] = gen;
        }
        // Only the pixels straight above and below the span: a diagonal step is no connection.
        for (int ny : {p.y - 1, p.y + 1}) {
            if (ny < s.view_top || ny > s.view_bottom) continue;
            bool in_run = false;
            for (int x = l; x <= r; ++x) {
                const bool o = open(x, ny);
                if (o && !in_run) stack.push_back({x, ny});
                in_run = o;
            }
        }
    }
}

void world_pixel(float x, float y, int& px, int& py) {
    double fx, fy;
    detail::world_to_pixel(x, y, fx, fy);
    px = detail::round_pixel(fx);
    py = detail::round_pixel(fy);
}

// Image buffer layout: an 8-byte header, then the pixels row by row from the top, two to a byte
// (high nibble first). 4 bits a pixel keeps a VGA map half (201 x 379) at 38 090 bytes and a
// Hercules half at 31 640, well inside the 65 000 bytes a cache file holds.
constexpr std::size_t IMAGE_HEADER = 8;
constexpr std::size_t IMAGE_LIMIT = 65000;
constexpr std::uint8_t IMAGE_MAGIC = 0xB7;

std::uint8_t header_check(const std::uint8_t* b) {
    unsigned sum = 0;
    for (int i = 0; i < 7; ++i) sum += b[i];
    return static_cast<std::uint8_t>((sum & 0xFF) ^ 0x5A);
}

bool image_header(const ImageBuffer& buffer, int& w, int& h, int& mode) {
    const std::uint8_t* b = buffer.bytes.data();
    if (b[5] != IMAGE_MAGIC || b[6] != 4 || b[7] != header_check(b)) return false;
    w = b[0] | (b[1] << 8);
    h = b[2] | (b[3] << 8);
    mode = b[4];
    const std::size_t size = (static_cast<std::size_t>(w) * h + 1) / 2;
    return w > 0 && h > 0 && IMAGE_HEADER + size <= IMAGE_LIMIT;
}

}  // namespace

bool set_mode(int mode) {
    const detail::ModeGeometry* g = detail::mode_geometry(mode);
    detail::Screen& s = screen();
    if (g == nullptr || s.refused[mode & 15]) return false;
    s.mode = mode;
    s.width = g->width;
    s.height = g->height;
    s.rows = g->rows;
    s.cell_height = g->cell_height;
    s.pixels.assign(static_cast<std::size_t>(s.width) * s.height, 0);
    s.grid.assign(static_cast<std::size_t>(detail::TEXT_COLUMNS) * static_cast<std::size_t>(s.rows), detail::Cell{});
    s.row = s.col = 1;
    // A mode switch starts from the mode's default colours, as the adapter's BIOS does.
    s.fg = mode == 0 ? 7 : 15;
    s.bg = 0;
    s.viewport_set = false;
    s.view_left = 0;
    s.view_top = 0;
    s.view_right = s.width - 1;
    s.view_bottom = s.height - 1;
    s.window_set = false;
    s.last_x = s.last_y = 0;
    for (auto& c : s.grid) c.fg = static_cast<std::uint8_t>(s.fg);
    return true;
}

int current_mode() { return screen().mode; }
int screen_width() { return screen().width; }
int screen_height() { return screen().height; }

void refuse_mode(int mode, bool refused) {
    if (detail::mode_geometry(mode) != nullptr) screen().refused[mode & 15] = refused;
}

void set_window(float x1, float y1, float x2, float y2) {
    detail::Screen& s = screen();
    if (x1 == x2 || y1 == y2 || !std::isfinite(x1 + y1 + x2 + y2)) return;  // no area: keep the old window
    s.window_set = true;
    s.win_x1 = std::min(x1, x2);
    s.win_x2 = std::max(x1, x2);
    s.win_y1 = std::min(y1, y2);
    s.win_y2 = std::max(y1, y2);
}

void set_viewport(int left, int top, int right, int bottom, int border_colour) {
    detail::Screen& s = screen();
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    left = std::clamp(left, 0, s.width - 1);
    right = std::clamp(right, 0, s.width - 1);
    top = std::clamp(top, 0, s.height - 1);
    bottom = std::clamp(bottom, 0, s.height - 1);
    if (border_colour >= 0) {
        // The border lies just outside the viewport, drawn before the clip narrows to it.
        s.view_left = 0;
        s.view_top = 0;
        s.view_right = s.width - 1;
        s.view_bottom = s.height - 1;
        const auto c = static_cast<std::uint8_t>(border_colour & 15);
        hspan(s, left - 1, right + 1, top - 1, c);
        hspan(s, left - 1, right + 1, bottom + 1, c);
        vspan(s, left - 1, top - 1, bottom + 1, c);
        vspan(s, right + 1, top - 1, bottom + 1, c);
    }
    s.viewport_set = true;
    s.view_left = left;
    s.view_top = top;
    s.view_right = right;
    s.view_bottom = bottom;
}

void clear_viewport_setting() {
    detail::Screen& s = screen();
    s.viewport_set = false;
    s.view_left = 0;
    s.view_top = 0;
    s.view_right = s.width - 1;
    s.view_bottom = s.height - 1;
}

void line(float x1, float y1, float x2, float y2, int colour) {
    detail::Screen& s = screen();
    double px0, py0, px1, py1;
    detail::world_to_pixel(x1, y1, px0, py0);
    detail::world_to_pixel(x2, y2, px1, py1);
    raster_line(s, px0, py0, px1, py1, resolve_colour(colour));
    s.last_x = x2;
    s.last_y = y2;
}

void line_relative(float dx, float dy, int colour) {
    const detail::Screen& s = screen();
    line(static_cast<float>(s.last_x), static_cast<float>(s.last_y), static_cast<float>(s.last_x + dx),
         static_cast<float>(s.last_y + dy), colour);
}

void move_to(float x, float y) {
    screen().last_x = x;
    screen().last_y = y;
}

void box(float x1, float y1, float x2, float y2, int colour) {
    detail::Screen& s = screen();
    int ax, ay, bx, by;
    world_pixel(x1, y1, ax, ay);
    world_pixel(x2, y2, bx, by);
    const std::uint8_t c = resolve_colour(colour);
    hspan(s, ax, bx, ay, c);
    hspan(s, ax, bx, by, c);
    vspan(s, ax, ay, by, c);
    vspan(s, bx, ay, by, c);
    s.last_x = x2;
    s.last_y = y2;
}

void flood_fill(float x, float y, int fill_colour, int border_colour) {
    detail::Screen& s = screen();
    int px, py;
    world_pixel(x, y, px, py);
    const std::uint8_t c = resolve_colour(fill_colour);
    fill_region(s, px, py, static_cast<std::uint8_t>(border_colour & 15), [c](int, int) { return c; });
}

void tile_fill(float x, float y, const std::array<std::uint8_t, 32>& tile, int border_colour) {
    detail::Screen& s = screen();
    // Colour of each of the 8 x 8 tile pixels: bit (7 - column) of the four plane bytes of the row,
    // planes blue, green, red, intensity giving colour bits 1, 2, 4, 8. The tile is anchored to the
    // screen's own rows and columns, so neighbouring fills line up.
    std::uint8_t colours[8][8];
    for (int r = 0; r < 8; ++r)
        for (int col = 0; col < 8; ++col) {
            int c = 0;
            for (int plane = 0; plane < 4; ++plane)
                if (tile[r * 4 + plane] & (0x80 >> col)) c |= 1 << plane;
            colours[r][col] = static_cast<std::uint8_t>(c);
        }
    int px, py;
    world_pixel(x, y, px, py);
    fill_region(s, px, py, static_cast<std::uint8_t>(border_colour & 15),
                [&colours](int cx, int cy) { return colours[cy & 7][cx & 7]; });
}

void capture(float x1, float y1, float x2, float y2, ImageBuffer& buffer) {
    const detail::Screen& s = screen();
    int ax, ay, bx, by;
    world_pixel(x1, y1, ax, ay);
    world_pixel(x2, y2, bx, by);
    const int left = std::min(ax, bx), right = std::max(ax, bx);
    const int top = std::min(ay, by), bottom = std::max(ay, by);
    std::uint8_t* b = buffer.bytes.data();
    const long w = static_cast<long>(right) - left + 1, h = static_cast<long>(bottom) - top + 1;
    const std::size_t size = (static_cast<std::size_t>(w) * h + 1) / 2;
    if (w > 0xFFFF || h > 0xFFFF || IMAGE_HEADER + size > IMAGE_LIMIT) {
        // Too large for a buffer: a header that no put accepts, rather than a cut-off image.
        std::memset(b, 0, IMAGE_HEADER);
        return;
    }
    b[0] = static_cast<std::uint8_t>(w & 0xFF);
    b[1] = static_cast<std::uint8_t>(w >> 8);
    b[2] = static_cast<std::uint8_t>(h & 0xFF);
    b[3] = static_cast<std::uint8_t>(h >> 8);
    b[4] = static_cast<std::uint8_t>(s.mode);
    b[5] = IMAGE_MAGIC;
    b[6] = 4;
    b[7] = header_check(b);
    std::uint8_t* data = b + IMAGE_HEADER;
    std::memset(data, 0, size);
    std::size_t k = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x, ++k) {
            // Pixels off the screen read as 0, so the image keeps its shape.
            const std::uint8_t c = (x >= 0 && x < s.width && y >= 0 && y < s.height)
                                       ? s.pixels[static_cast<std::size_t>(y) * s.width + x]
                                       : 0;
            data[k >> 1] |= (k & 1) ? c : static_cast<std::uint8_t>(c << 4);
        }
}

bool image_matches_mode(const ImageBuffer& buffer, int mode) {
    int w, h, m;
    return image_header(buffer, w, h, m) && m == mode;
}

namespace {

bool put_image(float x, float y, const ImageBuffer& buffer, bool combine_or) {
    detail::Screen& s = screen();
    int w, h, mode;
    if (!image_header(buffer, w, h, mode) || mode != s.mode) return false;
    int px, py;
    world_pixel(x, y, px, py);
    const int top = py - h + 1;
    const std::uint8_t* data = buffer.bytes.data() + IMAGE_HEADER;
    const int x0 = std::max(px, s.view_left), x1 = std::min(px + w - 1, s.view_right);
    const int y0 = std::max(top, s.view_top), y1 = std::min(py, s.view_bottom);
    for (int sy = y0; sy <= y1; ++sy) {
        std::uint8_t* row = &s.pixels[static_cast<std::size_t>(sy) * s.width];
        std::size_t k = static_cast<std::size_t>(sy - top) * w + (x0 - px);
        for (int sx = x0; sx <= x1; ++sx, ++k) {
            const std::uint8_t byte = data[k >> 1];
            const auto c = static_cast<std::uint8_t>((k & 1) ? (byte & 0x0F) : (byte >> 4));
            row[sx] = combine_or ? static_cast<std::uint8_t>(row[sx] | c) : c;
        }
    }
    return true;
}

}  // namespace

bool put_or(float x, float y, const ImageBuffer& buffer) { return put_image(x, y, buffer, true); }
bool put(float x, float y, const ImageBuffer& buffer) { return put_image(x, y, buffer, false); }

int point_colour(float x, float y) {
    const detail::Screen& s = screen();
    int px, py;
    world_pixel(x, y, px, py);
    if (!inside_clip(s, px, py)) return -1;
    return s.pixels[static_cast<std::size_t>(py) * s.width + px];
}

void pset(float x, float y, int colour) {
    detail::Screen& s = screen();
    int px, py;
    world_pixel(x, y, px, py);
    plot(s, px, py, resolve_colour(colour));
    s.last_x = x;
    s.last_y = y;
}

void pset_offset(float x, float y, int dx, int dy, int colour) {
    detail::Screen& s = screen();
    int px, py;
    world_pixel(x, y, px, py);
    // Far-off points stay far off: no overflow when the offset is added.
    if (std::abs(px) > 1000000 || std::abs(py) > 1000000) return;
    plot(s, px + dx, py + dy, resolve_colour(colour));
}

int pixel(int x, int y) {
    const detail::Screen& s = screen();
    if (x < 0 || y < 0 || x >= s.width || y >= s.height) return -1;
    return s.pixels[static_cast<std::size_t>(y) * s.width + x];
}

void set_pixel(int x, int y, int colour) {
    detail::Screen& s = screen();
    if (x < 0 || y < 0 || x >= s.width || y >= s.height) return;
    s.pixels[static_cast<std::size_t>(y) * s.width + x] = static_cast<std::uint8_t>(colour & 15);
}

const std::uint8_t* framebuffer() { return screen().pixels.data(); }

}  // namespace platform
