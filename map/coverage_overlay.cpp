// The coverage overlay: an area prediction painted pixel by pixel into the map viewport under the
// map's lines, and the legend that names its classes and colours.
#include "map/coverage_overlay.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "map/screen.h"
#include "platform/screen.h"
#include "platform/surface.h"

namespace {

// The palette's names, as the program names them. This table and the two below hold their texts in
// place (no pointers to relocate), so they lie in read-only data.
constexpr char COLOUR_NAMES[16][10] = {"Black",  "Blue",      "Green",  "Cyan",    "Red",      "Violet",
                                       "Brown",  "White",     "Grey",   "HI Blue", "HI Green", "HI Cyan",
                                       "HI Red", "HI Violet", "Yellow", "HI White"};

// The MUF steps' spans as the legend prints them, MHz.
constexpr char MUF_STEP_SPANS[MUF_STEP_COUNT][10] = {"below 3.5", "3.5-5.3",  "5.3-7",    "7-10.1",
                                                     "10.1-14",   "14-18.07", "18.07-21", "21-24.89",
                                                     "24.89-28",  "28-50",    "above 50"};

// The pixels the overlay may take: the cleared background, the sea fill and the two colours of the
// day pattern. Everything else on the map at that point is a line.
bool paintable(int colour) { return colour == 0 || colour == 1 || colour == 4 || colour == 12; }

struct AmateurBand {
    real low_mhz, high_mhz;
    char name[5];
};
constexpr AmateurBand AMATEUR_BANDS[] = {
    {1.8f, 2.0f, "160m"},    {3.5f, 4.0f, "80m"},    {5.25f, 5.45f, "60m"},     {7.0f, 7.3f, "40m"},
    {10.1f, 10.15f, "30m"},  {14.0f, 14.35f, "20m"}, {18.068f, 18.168f, "17m"}, {21.0f, 21.45f, "15m"},
    {24.89f, 24.99f, "12m"}, {28.0f, 29.7f, "10m"},  {50.0f, 54.0f, "6m"},
};

// A legend line in its colour; black text would not show on the panel, so Black's line is white.
void legend_line(const Display& display, int row, int colour, const std::string& text) {
    set_colour(display, colour == 0 ? 7 : colour, 0);
    platform::locate(row, 1);
    platform::print(text.substr(0, 24));
}

std::string frequency_text(real freq_mhz) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(freq_mhz));
    return text;
}

}  // namespace

int coverage_colour(const AreaCell& cell, const CoverageSubject& subject) {
    if (subject.band <= 0) return MUF_STEP_COLOURS[static_cast<std::size_t>(muf_step(cell.muf))];
    const int b = subject.band - 1;
    const real prcv = b < BAND_SLOTS ? cell.prcv_db[static_cast<std::size_t>(b)] : 0;
    const SignalClass c = signal_class(subject.freq_mhz, prcv, cell.muf, cell.luf);
    return SIGNAL_CLASS_COLOURS[static_cast<std::size_t>(c)];
}

void paint_coverage(const Display& display, real home_lon, const AreaResult& area, const CoverageSubject& subject) {
    const AreaGrid& grid = area.grid;
    if (grid.rows <= 0 || grid.columns <= 0 || area.cells.size() != static_cast<std::size_t>(grid.rows) * grid.columns)
        return;
    std::vector<std::uint8_t> cell_colour(area.cells.size());
    for (std::size_t i = 0; i < area.cells.size(); ++i)
        cell_colour[i] = static_cast<std::uint8_t>(coverage_colour(area.cells[i], subject));

    // The viewport in screen pixels, as the frame set-up gave it to the surface; the world window
    // x -180..180, y -90..90 spans it edge to edge.
    const int left = display.view_left, right = display.view_right;
    const int top = display.max_y - display.view_top, bottom = display.max_y - display.view_bottom;
    if (right <= left || bottom <= top) return;
    const double step = grid.step_deg;

    // Each pixel column's cell column: its map x, turned back to a longitude east of home's, and the
    // cell whose centre is nearest (the last column's east half wraps to column 0 at the date line).
    std::vector<int> column_of(static_cast<std::size_t>(right - left + 1));
    for (int px = left; px <= right; ++px) {
        const double map_x = -180.0 + (px - left) * 360.0 / (right - left);
        const double from_date_line = std::fmod(home_lon + map_x + 540.0, 360.0);  // lon + 180, 0..360
        int c = static_cast<int>(std::floor(from_date_line / step + 0.5));
        if (c >= grid.columns || c < 0) c = 0;
        column_of[static_cast<std::size_t>(px - left)] = c;
    }
    for (int py = top; py <= bottom; ++py) {
        const double lat = 90.0 - (py - top) * 180.0 / (bottom - top);
        int r = static_cast<int>(std::floor((lat + 90.0) / step + 0.5));
        if (r < 0) r = 0;
        if (r >= grid.rows) r = grid.rows - 1;
        const std::size_t row_start = static_cast<std::size_t>(r) * static_cast<std::size_t>(grid.columns);
        for (int px = left; px <= right; ++px) {
            if (!paintable(platform::pixel(px, py))) continue;
            platform::set_pixel(px, py, cell_colour[row_start + column_of[static_cast<std::size_t>(px - left)]]);
        }
    }
}

void show_coverage_legend(const Display& display, const CoverageSubject& subject) {
    clear_panel(display);
    if (!display.colour_display) {
        // Eleven steps do not dither readably in two colours: the overlay is drawn only where the
        // map has colours, and the other modes say so.
        legend_line(display, 5, 14, "Overlay needs VGA or EGA");
        set_colour(display, 14, 0);
        return;
    }
    int row = 5;
    char text[256];  // far more than a legend line (cut to 24 columns) needs
    if (subject.band <= 0) {
        legend_line(display, row++, 14, "Coverage: MUF, MHz");
        for (int k = 0; k < MUF_STEP_COUNT; ++k) {
            const int colour = MUF_STEP_COLOURS[static_cast<std::size_t>(k)];
            std::snprintf(text, sizeof text, "%-4s %-9s %s", MUF_STEP_LABELS[k], MUF_STEP_SPANS[k],
                          COLOUR_NAMES[colour]);
            legend_line(display, row++, colour, text);
        }
    } else {
        const std::string band = metre_band(subject.freq_mhz);
        legend_line(display, row++, 14,
                    "Coverage: " + frequency_text(subject.freq_mhz) + " MHz" + (band.empty() ? "" : " " + band));
        legend_line(display, row++, 14, "Prcv dB over 0.5 uV");
        const int fair = static_cast<int>(FAIR_PRCV_DB);
        const int strong = static_cast<int>(STRONG_PRCV_DB);
        struct Line {
            SignalClass signal;
            std::string span;
        };
        const Line lines[] = {{SignalClass::CLOSED, "not open"},
                              {SignalClass::WEAK, "<" + std::to_string(fair)},
                              {SignalClass::FAIR, std::to_string(fair) + "-" + std::to_string(strong)},
                              {SignalClass::STRONG, ">=" + std::to_string(strong)}};
        constexpr const char* NAMES[] = {"closed", "weak", "fair", "strong"};
        for (const Line& line : lines) {
            const int k = static_cast<int>(line.signal);
            const int colour = SIGNAL_CLASS_COLOURS[static_cast<std::size_t>(k)];
            std::snprintf(text, sizeof text, "%-6s %-8s %s", NAMES[k], line.span.c_str(), COLOUR_NAMES[colour]);
            legend_line(display, row++, colour, text);
        }
        // The overlay has no mode, so its classes follow the power, capped as signal_class caps them.
        legend_line(display, row++, 14, "Above MUF: at most fair");
    }
    ++row;
    legend_line(display, row, 14, "F11 off  F12 next");
    set_colour(display, 14, 0);
}

std::string metre_band(real freq_mhz) {
    for (const AmateurBand& band : AMATEUR_BANDS)
        if (freq_mhz >= band.low_mhz && freq_mhz <= band.high_mhz) return band.name;
    return "";
}
