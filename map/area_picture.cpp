// The coverage map and the 24-hour plot as palette pictures. One small painter over one picture:
// every primitive clips to the picture (or to the map box) in one place, and the palette indices
// are named once below.
#include "map/area_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/numeric.h"
#include "core/text.h"
#include "geometry/geometry.h"
#include "map/map.h"
#include "platform/line_steps.h"

namespace {

// The picture's palette: the fixed colours, then the MUF steps, then the signal classes.
enum Ink : std::uint8_t {
    PAPER,
    INK,
    GRID,
    COAST,
    BORDER,
    TERMINATOR,
    HOME_MARK,
    ANTIPODE_MARK,
    GRID_CURVE_MUF,
    GRID_CURVE_LUF,
    GRID_CURVE_E,
    RULE,
    DX_PATH,
    FIRST_STEP
};
constexpr int FIRST_SIGNAL = FIRST_STEP + MUF_STEP_COUNT;
constexpr int INK_COUNT = FIRST_SIGNAL + 4;
// Curves of the plot share the signal and step colours where they can; these are their own.
constexpr std::array<std::uint8_t, 3> FIXED_RGB[FIRST_STEP] = {
    {0xFF, 0xFF, 0xFF},                                         // paper
    {0x00, 0x00, 0x00},                                         // text and frame
    {0xF0, 0xF0, 0xF0},                                         // the 30-degree grid: light over every class colour
    {0x10, 0x10, 0x10},                                         // coastlines, islands, lakes
    {0x50, 0x50, 0x50},                                         // country borders
    {0x00, 0x00, 0x80},                                         // the terminator
    HOME_MARK_RGB,      ANTIPODE_MARK_RGB, {0xC0, 0x00, 0x00},  // the plot's MUF curve
    {0x00, 0x40, 0xC0},                                         // its LUF curve
    {0x00, 0x90, 0x30},                                         // its E cutoff curve
    {0xDC, 0xDC, 0xDC},                                         // the plot's scale lines
    DX_PATH_RGB,                                                // the path to a DX station
};
// From violet (nothing above 3.5 MHz) through blue, green and yellow to red (above 50 MHz): a MUF
// reads as warmer the higher the bands it opens. The ends are kept light enough for the coastlines.
constexpr std::array<std::uint8_t, 3> STEP_RGB[MUF_STEP_COUNT] = {
    {0x6A, 0x4C, 0x9C}, {0x45, 0x6B, 0xD8}, {0x3E, 0x9B, 0xFE}, {0x18, 0xC8, 0xD8},
    {0x2E, 0xD8, 0x8C}, {0x8C, 0xE8, 0x3C}, {0xD4, 0xE0, 0x37}, {0xFE, 0xC0, 0x31},
    {0xFA, 0x82, 0x20}, {0xE8, 0x48, 0x14}, {0xB0, 0x20, 0x20},
};
constexpr std::array<std::uint8_t, 3> SIGNAL_RGB[4] = {
    {0xD0, 0xD0, 0xD0},  // closed
    {0xFF, 0xE0, 0x66},  // weak
    {0xF5, 0x9A, 0x23},  // fair
    {0xD7, 0x30, 0x1F},  // strong
};
// The names are held in place (no pointers to relocate), so the table lies in read-only data.
constexpr char SIGNAL_NAMES[4][8] = {"closed", "weak", "fair", "strong"};

std::uint8_t step_ink(int step) {
    return static_cast<std::uint8_t>(FIRST_STEP + std::clamp(step, 0, MUF_STEP_COUNT - 1));
}
std::uint8_t signal_ink(SignalClass s) { return static_cast<std::uint8_t>(FIRST_SIGNAL + static_cast<int>(s)); }

struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;  // inclusive
};

class Painter {
  public:
    explicit Painter(platform::PaletteImage& image) : image_(image), clip_{0, 0, image.width - 1, image.height - 1} {}
    void clip_to(const Box& box) { clip_ = box; }
    void unclip() { clip_ = {0, 0, image_.width - 1, image_.height - 1}; }
    void set(int x, int y, std::uint8_t ink) {
        if (x < clip_.left || x > clip_.right || y < clip_.top || y > clip_.bottom) return;
        image_.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image_.width) +
                      static_cast<std::size_t>(x)] = ink;
    }
    void fill_rect(int left, int top, int width, int height, std::uint8_t ink) {
        for (int y = top; y < top + height; ++y)
            for (int x = left; x < left + width; ++x) set(x, y, ink);
    }
    void frame_rect(int left, int top, int width, int height, std::uint8_t ink) {
        fill_rect(left, top, width, 1, ink);
        fill_rect(left, top + height - 1, width, 1, ink);
        fill_rect(left, top, 1, height, ink);
        fill_rect(left + width - 1, top, 1, height, ink);
    }
    // A line `thickness` pixels wide (a square pen). A line from far outside (a stroke's end 5
    // degrees past the edge) is stepped through whole; set() drops what falls off the picture.
    void line(int x0, int y0, int x1, int y1, std::uint8_t ink, int thickness = 1) {
        const int lo = -(thickness - 1) / 2, hi = thickness / 2;
        platform::line_steps(x0, y0, x1, y1, [&](int x, int y) {
            for (int oy = lo; oy <= hi; ++oy)
                for (int ox = lo; ox <= hi; ++ox) set(x + ox, y + oy, ink);
        });
    }
    void disc(int cx, int cy, int radius, std::uint8_t ink) {
        for (int y = -radius; y <= radius; ++y)
            for (int x = -radius; x <= radius; ++x)
                if (x * x + y * y <= radius * radius) set(cx + x, cy + y, ink);
    }
    // Text in the console's 8 x 16 glyphs, each pixel `scale` pixels square; returns the width.
    int text(int left, int top, const std::string& line, std::uint8_t ink, int scale = 1) {
        int x = left;
        for (const char c : line) {
            const std::uint8_t* rows = platform::console_glyph(static_cast<unsigned char>(c), 16);
            for (int r = 0; r < 16; ++r)
                for (int b = 0; b < 8; ++b)
                    if ((rows[r] >> (7 - b)) & 1U) fill_rect(x + b * scale, top + r * scale, scale, scale, ink);
            x += 8 * scale;
        }
        return x - left;
    }
    static int text_width(const std::string& line, int scale = 1) { return static_cast<int>(line.size()) * 8 * scale; }

  private:
    platform::PaletteImage& image_;
    Box clip_;
};

platform::PaletteImage blank_picture() {
    platform::PaletteImage image;
    image.width = PICTURE_WIDTH;
    image.height = PICTURE_HEIGHT;
    image.pixels.assign(static_cast<std::size_t>(PICTURE_WIDTH) * PICTURE_HEIGHT, PAPER);
    image.palette.resize(INK_COUNT);
    for (int i = 0; i < FIRST_STEP; ++i) image.palette[static_cast<std::size_t>(i)] = FIXED_RGB[i];
    for (int k = 0; k < MUF_STEP_COUNT; ++k) image.palette[step_ink(k)] = STEP_RGB[k];
    for (int s = 0; s < 4; ++s) image.palette[signal_ink(static_cast<SignalClass>(s))] = SIGNAL_RGB[s];
    return image;
}

// The title at twice the font's size when it fits the width, else at its size; the subtitle below.
void draw_titles(Painter& paint, const std::string& title, const std::string& subtitle) {
    const int scale = Painter::text_width(title, 2) <= PICTURE_WIDTH - 16 ? 2 : 1;
    paint.text(8, 6, title, INK, scale);
    paint.text(8, 6 + 16 * scale + 2, subtitle, INK);
}

std::string number_text(real value, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(value));
    return text;
}

// The cell whose centre is nearest to a place on the globe (longitude east, any turn).
// (Its row depends on the latitude alone and its column on the longitude alone.)
int cell_row(const AreaGrid& g, real lat) {
    return std::clamp(static_cast<int>(std::lround((lat + 90) / g.step_deg)), 0, g.rows - 1);
}
int cell_column(const AreaGrid& g, real lon_east) {
    const real lon = positive_mod(lon_east + 180, 360);  // 0 at the date line
    const int column = static_cast<int>(std::lround(lon / g.step_deg));
    return column >= g.columns ? 0 : column;  // past the last centre: nearer the first (or the strip a step leaves)
}

// Each cell's ink: its MUF step, or with a band that band's class by the request's rule, worked out
// once a cell (the reliability rule costs a noise estimate, too much for every pixel).
std::vector<std::uint8_t> cell_inks(const AreaResult& area, int band, real band_freq, const ClassRule& rule) {
    std::vector<std::uint8_t> inks(area.cells.size());
    for (std::size_t i = 0; i < area.cells.size(); ++i) {
        const AreaCell& cell = area.cells[i];
        inks[i] = band < 0 ? step_ink(muf_step(cell.muf))
                           : signal_ink(band_class(rule, band_freq, cell.prcv_db[static_cast<std::size_t>(band)],
                                                   cell.muf, cell.luf));
    }
    return inks;
}

// Points 1..n of a stroke or terminator piece, with draw_polyline's guard: a step longer than 30%
// of the map in either direction is a wrap over the edge or a pole, not a line.
void draw_stroke(Painter& paint, const MapPlacement& at, const real* xs, const real* ys, int n, std::uint8_t ink,
                 int thickness) {
    for (int i = 2; i <= n; ++i) {
        const real dx = std::fabs(xs[i] - xs[i - 1]), dy = std::fabs(ys[i] - ys[i - 1]);
        if (!(dx <= 0.3f * 360 && dy <= 0.3f * 180)) continue;
        paint.line(at.pixel_x(xs[i - 1]), at.pixel_y(ys[i - 1]), at.pixel_x(xs[i]), at.pixel_y(ys[i]), ink, thickness);
    }
}

void draw_world(Painter& paint, const MapPlacement& at, real home_lon, const platform::RecordFile& world) {
    if (world.data.empty()) return;
    // The sink hears the feature class as its colour.
    Display classes;
    for (int c = 0; c < static_cast<int>(classes.colour_table.size()); ++c)
        classes.colour_table[static_cast<std::size_t>(c)] = static_cast<int16>(c);
    trace_world_records(world, classes, home_lon, [&](int feature_class, const real* xs, const real* ys, int n, long) {
        // Coastlines, islands and lakes, and the borders between countries; states, rivers and the
        // unnamed class would crowd a map read at a glance.
        if (feature_class == 1 || feature_class == 5 || feature_class == 6)
            draw_stroke(paint, at, xs, ys, n, COAST, 1);
        else if (feature_class == 2)
            draw_stroke(paint, at, xs, ys, n, BORDER, 1);
    });
}

void draw_map_grid(Painter& paint, const MapPlacement& at) {
    for (int lat = -60; lat <= 60; lat += 30)
        paint.fill_rect(at.map_left, at.pixel_y(static_cast<real>(lat)), at.map_width, 1, GRID);
    for (int x = -150; x <= 150; x += 30)
        paint.fill_rect(at.pixel_x(static_cast<real>(x)), at.map_top, 1, at.map_height, GRID);
}

// The parallels' latitudes left of the map.
void draw_grid_labels(Painter& paint, const MapPlacement& at) {
    for (int lat = -60; lat <= 60; lat += 30) {
        const std::string label = lat == 0 ? "0" : std::to_string(std::abs(lat)) + (lat > 0 ? "N" : "S");
        paint.text(at.map_left - 4 - Painter::text_width(label), at.pixel_y(static_cast<real>(lat)) - 8, label, INK);
    }
}

// Home: a white disc ringed in black with a black centre; the antipode: a black disc ringed in
// white, on both map edges where it lies on the edge (map x 180 is also -180).
void draw_marks(Painter& paint, const MapPlacement& at, real home_lat) {
    const int hx = at.pixel_x(0), hy = at.pixel_y(home_lat);
    paint.disc(hx, hy, 8, INK);
    paint.disc(hx, hy, 6, HOME_MARK);
    paint.disc(hx, hy, 2, INK);
    for (const real edge : {-180.0f, 180.0f}) {
        const int ax = at.pixel_x(edge), ay = at.pixel_y(-home_lat);
        paint.disc(ax, ay, 8, HOME_MARK);
        paint.disc(ax, ay, 6, ANTIPODE_MARK);
    }
}

// The great circle from home to the DX station (short, or long: leaving home away from it and
// through both antipodes), in map x and latitude at points 1..n, and the DX mark over its end.
void draw_dx_path(Painter& paint, const MapPlacement& at, const CoverageMapRequest& request) {
    constexpr int POINTS = 361;
    constexpr double RAD = 3.14159265358979323846 / 180;
    const double home_lat = request.home_lat * RAD;
    const double dx_lat = request.dx_lat * RAD;
    const double rel_lon = static_cast<double>(lon_difference(request.dx_lon, request.home_lon)) * RAD;
    const double h[3] = {std::cos(home_lat), 0, std::sin(home_lat)};
    const double d[3] = {std::cos(dx_lat) * std::cos(rel_lon), std::cos(dx_lat) * std::sin(rel_lon), std::sin(dx_lat)};
    const double dot = std::clamp(h[0] * d[0] + h[1] * d[1] + h[2] * d[2], -1.0, 1.0);
    const double angle = std::acos(dot);
    // The direction from home towards the DX station along the circle; none when the two are the
    // same place or antipodes (then no one circle is the path, and only the mark is drawn).
    double u[3] = {d[0] - dot * h[0], d[1] - dot * h[1], d[2] - dot * h[2]};
    const double norm = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    if (norm > 1e-9) {
        for (double& c : u) c /= norm;
        const double span = request.dx_long_path ? -(2 * 3.14159265358979323846 - angle) : angle;
        std::array<real, POINTS + 1> xs{}, ys{};
        for (int k = 1; k <= POINTS; ++k) {
            const double t = span * (k - 1) / (POINTS - 1);
            const double p[3] = {h[0] * std::cos(t) + u[0] * std::sin(t), h[1] * std::cos(t) + u[1] * std::sin(t),
                                 h[2] * std::cos(t) + u[2] * std::sin(t)};
            ys[static_cast<std::size_t>(k)] = static_cast<real>(std::asin(std::clamp(p[2], -1.0, 1.0)) / RAD);
            // At a pole the longitude is any: the neighbour's keeps the line straight into it.
            const bool at_pole = std::fabs(p[0]) < 1e-12 && std::fabs(p[1]) < 1e-12;
            xs[static_cast<std::size_t>(k)] = at_pole && k > 1 ? xs[static_cast<std::size_t>(k - 1)]
                                                               : static_cast<real>(std::atan2(p[1], p[0]) / RAD);
        }
        draw_stroke(paint, at, xs.data(), ys.data(), POINTS, DX_PATH, 3);
    }
    const int x = at.pixel_x(lon_difference(request.dx_lon, request.home_lon)), y = at.pixel_y(request.dx_lat);
    paint.disc(x, y, 8, INK);
    paint.disc(x, y, 6, DX_PATH);
    paint.disc(x, y, 3, HOME_MARK);
}

void draw_legend(Painter& paint, const MapPlacement& at, int band, const ClassRule& rule) {
    const int top = at.legend_top;
    if (band < 0) {
        const int entry = at.map_width / MUF_STEP_COUNT;
        for (int k = 0; k < MUF_STEP_COUNT; ++k) {
            const int left = at.map_left + k * entry;
            paint.fill_rect(left, top, entry - 4, 16, step_ink(k));
            paint.frame_rect(left, top, entry - 4, 16, INK);
            const std::string range = k == 0 ? "below 3.5"
                                      : k == MUF_STEP_COUNT - 1
                                          ? "above 50"
                                          : number_text(MUF_STEP_EDGES[k - 1], MUF_STEP_EDGES[k - 1] < 10 ? 1 : 2) +
                                                "-" + number_text(MUF_STEP_EDGES[k], MUF_STEP_EDGES[k] < 10 ? 1 : 2);
            paint.text(left, top + 18, k == 0 || k == MUF_STEP_COUNT - 1 ? "MUF MHz" : MUF_STEP_LABELS[k], INK);
            paint.text(left, top + 35, range, INK);
        }
        return;
    }
    const int entry = at.map_width / 4;
    const std::array<std::string, 4> ranges = class_legend(rule).spans;
    for (int s = 0; s < 4; ++s) {
        const int left = at.map_left + s * entry;
        paint.fill_rect(left, top, entry - 8, 16, signal_ink(static_cast<SignalClass>(s)));
        paint.frame_rect(left, top, entry - 8, 16, INK);
        paint.text(left, top + 18, SIGNAL_NAMES[s], INK);
        paint.text(left, top + 35, ranges[static_cast<std::size_t>(s)], INK);
    }
}

}  // namespace

int MapPlacement::pixel_x(real map_x) const {
    return map_left + static_cast<int>(std::lround((map_x + 180) / 360 * static_cast<real>(map_width - 1)));
}
int MapPlacement::pixel_y(real lat) const {
    return map_top + static_cast<int>(std::lround((90 - lat) / 180 * static_cast<real>(map_height - 1)));
}

std::array<std::uint8_t, 3> muf_step_rgb(int step) { return STEP_RGB[std::clamp(step, 0, MUF_STEP_COUNT - 1)]; }
std::array<std::uint8_t, 3> signal_class_rgb(SignalClass signal) { return SIGNAL_RGB[static_cast<int>(signal) & 3]; }

void caption_coverage_map(CoverageMapRequest& request, const AreaResult& area, const CoverageCaption& caption) {
    auto number = [](real value, int decimals) {
        char text[64];
        std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(value));
        return std::string(text);
    };
    char date[16];
    std::snprintf(date, sizeof date, "%02d-%02d", caption.month, caption.day);
    request.title = std::string(date) + "  " + clock_text(area.utc) + " UTC  " +
                    clock_text(request.moment.local_time_h) + " home  SSN " + number(caption.ssn, 0) + "  " +
                    caption.method + "  home " + position_text(request.home_lat, request.home_lon);
    const std::string cells = number(area.grid.step_deg, 1) + " degree cells, " +
                              (caption.long_path ? "long path" : "short path") + " from home";
    request.subtitle = request.band < 0
                           ? "MUF by the amateur band it reaches; " + cells
                           : number(request.band_freq_mhz, 2) + " MHz " + metre_band_label(request.band_freq_mhz) +
                                 (request.rule.by_reliability ? ": " + class_legend(request.rule).rule + ", "
                                                              : std::string(": received power (dB above 0.5 uV), ")) +
                                 number(caption.power_w, 0) + " W; " + cells;
}

// Not an ink of the picture: the strokes' layer holds it where no stroke passes.
constexpr std::uint8_t NO_STROKE = 255;
static_assert(INK_COUNT <= NO_STROKE);

CoverageStrokes coverage_map_strokes(const CoverageMapRequest& request, const platform::RecordFile& world) {
    CoverageStrokes strokes;
    strokes.layer = blank_picture();
    strokes.layer.pixels.assign(strokes.layer.pixels.size(), NO_STROKE);
    Painter paint(strokes.layer);
    const MapPlacement& at = COVERAGE_MAP;
    paint.clip_to({at.map_left, at.map_top, at.map_left + at.map_width - 1, at.map_top + at.map_height - 1});
    draw_world(paint, at, request.home_lon, world);
    draw_map_grid(paint, at);
    const SunPosition sun = sun_position_at_mean_time(request.moment, request.home_lon);
    trace_terminator(request.home_lon, sun,
                     [&](const real* xs, const real* ys, int n) { draw_stroke(paint, at, xs, ys, n, TERMINATOR, 3); });
    if (request.dx_known) draw_dx_path(paint, at, request);
    draw_marks(paint, at, request.home_lat);
    return strokes;
}

platform::PaletteImage coverage_map_picture(const AreaResult& area, const CoverageMapRequest& request,
                                            const platform::RecordFile& world) {
    return coverage_map_picture(area, request, coverage_map_strokes(request, world));
}

platform::PaletteImage coverage_map_picture(const AreaResult& area, const CoverageMapRequest& request,
                                            const CoverageStrokes& strokes) {
    platform::PaletteImage image = blank_picture();
    Painter paint(image);
    const MapPlacement& at = COVERAGE_MAP;
    const int band = request.band >= 0 && request.band < area.band_count ? request.band : -1;
    const real band_freq = band >= 0 ? request.band_freq_mhz : 0;

    // Each pixel takes the cell nearest to its centre's place on the globe.
    const std::vector<std::uint8_t> inks = cell_inks(area, band, band_freq, request.rule);
    if (!area.cells.empty()) {
        // The nearest cell's row is found once a pixel row and its column once a pixel column,
        // not both for each of the 720 000 pixels: the same cells, a fifth of the picture's time.
        std::vector<std::size_t> column_of(static_cast<std::size_t>(at.map_width));
        for (int px = 0; px < at.map_width; ++px) {
            const real map_x = (static_cast<real>(px) + 0.5f) * 360 / static_cast<real>(at.map_width) - 180;
            column_of[static_cast<std::size_t>(px)] =
                static_cast<std::size_t>(cell_column(area.grid, request.home_lon + map_x));
        }
        for (int py = 0; py < at.map_height; ++py) {
            const real lat = 90 - (static_cast<real>(py) + 0.5f) * 180 / static_cast<real>(at.map_height);
            const std::size_t row_start =
                static_cast<std::size_t>(cell_row(area.grid, lat)) * static_cast<std::size_t>(area.grid.columns);
            for (int px = 0; px < at.map_width; ++px)
                paint.set(at.map_left + px, at.map_top + py, inks[row_start + column_of[static_cast<std::size_t>(px)]]);
        }
    }
    // The strokes over the cells, as if drawn on them (they only ever set pixels): drawn apart,
    // they can be drawn while the area is predicted.
    if (strokes.layer.pixels.size() == image.pixels.size())
        for (std::size_t i = 0; i < image.pixels.size(); ++i)
            if (strokes.layer.pixels[i] != NO_STROKE) image.pixels[i] = strokes.layer.pixels[i];
    paint.frame_rect(at.map_left - 1, at.map_top - 1, at.map_width + 2, at.map_height + 2, INK);
    draw_grid_labels(paint, at);
    draw_titles(paint, request.title, request.subtitle);
    draw_legend(paint, at, band, request.rule);
    return image;
}

namespace {

// The plot's box and scales: UTC 0..24 across, MHz 0..top up.
struct PlotFrame {
    int left = 70, top = 78, width = 1160, height = 530;
    real top_mhz = 35;
    int x_of(real utc) const { return left + static_cast<int>(std::lround(utc / 24 * static_cast<real>(width - 1))); }
    int y_of(real mhz) const {
        return top + height - 1 -
               static_cast<int>(
                   std::lround(std::clamp(mhz, real(0), top_mhz) / top_mhz * static_cast<real>(height - 1)));
    }
};

// Room for the highest curve and band, in whole 5 MHz, at least 35 (the bands up to 10 m) and at
// most 100 (the engine's largest MUF).
real plot_top_mhz(const DayPlotRequest& request) {
    real top = 0;
    for (int h = 0; h <= 24; ++h)
        top = std::max({top, request.muf[static_cast<std::size_t>(h)], request.luf[static_cast<std::size_t>(h)],
                        request.e_cutoff[static_cast<std::size_t>(h)]});
    for (const DayPlotBand& b : request.bands) top = std::max(top, b.freq_mhz);
    top = std::ceil(top * 1.1f / 5) * 5;
    return std::clamp(top, real(35), real(100));
}

void draw_curve(Painter& paint, const PlotFrame& f, const std::array<real, 25>& mhz, std::uint8_t ink) {
    for (std::size_t h = 0; h < 24; ++h)
        paint.line(f.x_of(static_cast<real>(h)), f.y_of(mhz[h]), f.x_of(static_cast<real>(h + 1)), f.y_of(mhz[h + 1]),
                   ink, 3);
}

}  // namespace

platform::PaletteImage day_plot_picture(const DayPlotRequest& request) {
    platform::PaletteImage image = blank_picture();
    Painter paint(image);
    PlotFrame f;
    f.top_mhz = plot_top_mhz(request);
    // The scales: every 5 MHz up, every 2 hours across.
    for (int mhz = 0; mhz <= static_cast<int>(f.top_mhz); mhz += 5) {
        const int y = f.y_of(static_cast<real>(mhz));
        paint.fill_rect(f.left, y, f.width, 1, RULE);
        const std::string label = std::to_string(mhz);
        paint.text(f.left - 6 - Painter::text_width(label), y - 8, label, INK);
    }
    for (int h = 0; h <= 24; h += 2) {
        const int x = f.x_of(static_cast<real>(h));
        paint.fill_rect(x, f.top, 1, f.height, RULE);
        const std::string label = (h < 10 ? "0" : "") + std::to_string(h);
        paint.text(x - 8, f.top + f.height + 4, label, INK);
    }
    paint.text(f.left - 32, f.top - 18, "MHz", INK);
    paint.text(f.left + f.width - 24, f.top + f.height + 20, "UTC", INK);
    paint.frame_rect(f.left - 1, f.top - 1, f.width + 2, f.height + 2, INK);
    // Each band a thick line at its frequency, coloured hour by hour by its class, labelled at right.
    for (const DayPlotBand& b : request.bands) {
        const int y = f.y_of(b.freq_mhz);
        for (int h = 0; h < 24; ++h)
            paint.fill_rect(f.x_of(static_cast<real>(h)), y - 4,
                            f.x_of(static_cast<real>(h + 1)) - f.x_of(static_cast<real>(h)), 9,
                            signal_ink(b.hours[static_cast<std::size_t>(h)]));
    }
    draw_curve(paint, f, request.e_cutoff, GRID_CURVE_E);
    draw_curve(paint, f, request.luf, GRID_CURVE_LUF);
    draw_curve(paint, f, request.muf, GRID_CURVE_MUF);
    for (const DayPlotBand& b : request.bands)
        paint.text(f.left + f.width + 4, f.y_of(b.freq_mhz) - 8, metre_band_label(b.freq_mhz), INK);
    draw_titles(paint, request.title, request.subtitle);
    // The legend: the three curves, then the four classes of the band lines.
    const int top = f.top + f.height + 40;
    int x = f.left;
    const std::pair<std::uint8_t, std::string> curves[3] = {
        {GRID_CURVE_MUF, "MUF"}, {GRID_CURVE_LUF, "LUF"}, {GRID_CURVE_E, "E cutoff"}};
    for (const auto& [ink, name] : curves) {
        paint.fill_rect(x, top + 6, 40, 4, ink);
        x += 48 + paint.text(x + 48, top, name, INK) + 24;
    }
    const ClassLegend legend = class_legend(request.rule);
    for (int s = 0; s < 4; ++s) {
        paint.fill_rect(x, top + 2, 30, 12, signal_ink(static_cast<SignalClass>(s)));
        paint.frame_rect(x, top + 2, 30, 12, INK);
        const std::string name = std::string(SIGNAL_NAMES[s]) + (s == 0 && !request.rule.by_reliability ? " (" : ": ") +
                                 legend.spans[static_cast<std::size_t>(s)] +
                                 (s == 0 && !request.rule.by_reliability ? ")" : "");
        x += 36 + paint.text(x + 36, top, name, INK) + 20;
    }
    paint.text(f.left, top + 22,
               "Band lines: " + legend.rule +
                   (request.rule.by_reliability ? "." : "; a band is open inside 0.8 x LUF .. 1.2 x MUF above -20 dB."),
               INK);
    return image;
}

ClassLegend class_legend(const ClassRule& rule) {
    ClassLegend legend;
    if (rule.by_reliability) {
        const ModeNeeds needs = mode_needs(rule.mode);
        const std::string weak = number_text(100 * WEAK_RELIABILITY, 0), fair = number_text(100 * FAIR_RELIABILITY, 0),
                          strong = number_text(100 * STRONG_RELIABILITY, 0);
        legend.rule = "reliability for " + std::string(needs.name) + " (" + number_text(needs.required_snr_db, 1) +
                      " dB SNR in " + number_text(needs.bandwidth_hz, 0) + " Hz) at a " +
                      std::string(noise_site_name(rule.site)) + " site";
        legend.spans = {"below " + weak + " %", weak + " to " + fair + " %", fair + " to " + strong + " %",
                        strong + " % and up"};
        return legend;
    }
    const std::string fair = number_text(FAIR_PRCV_DB, 0), strong = number_text(STRONG_PRCV_DB, 0);
    legend.rule = "received power, dB above 0.5 uV; above the MUF at most fair";
    legend.spans = {"not open", "below " + fair + " dB", fair + " to " + strong + " dB", strong + " dB and up"};
    return legend;
}

std::string metre_band_label(real freq_mhz) {
    struct AmateurBand {
        real low_mhz, high_mhz;
        const char* name;
    };
    constexpr AmateurBand BANDS[] = {{1.8f, 2.0f, "160m"},      {3.5f, 4.0f, "80m"},    {5.25f, 5.45f, "60m"},
                                     {7.0f, 7.3f, "40m"},       {10.1f, 10.15f, "30m"}, {14.0f, 14.35f, "20m"},
                                     {18.068f, 18.168f, "17m"}, {21.0f, 21.45f, "15m"}, {24.89f, 24.99f, "12m"},
                                     {28.0f, 29.7f, "10m"},     {50.0f, 54.0f, "6m"}};
    for (const AmateurBand& b : BANDS)
        if (freq_mhz >= b.low_mhz && freq_mhz <= b.high_mhz) return b.name;
    return "(" + std::to_string(std::lround(300 / freq_mhz)) + "m)";
}
