// The pictures of skyhop-predict: the coverage map (an area prediction on the program's home-centred
// map, with WORLD.ALL's strokes, the 30-degree grid, the terminator, home and its antipode) and the
// 24-hour plot of one path (MUF, LUF and E cutoff over UTC, each band a line coloured by its class).
// Both are 1280 x 720 palette pictures for platform::write_png_image; the text is the console's font.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/state.h"
#include "engine/area.h"
#include "engine/coverage.h"
#include "platform/files.h"
#include "platform/png_image.h"

inline constexpr int PICTURE_WIDTH = 1280;
inline constexpr int PICTURE_HEIGHT = 720;

// Where the coverage map lies in the picture, in pixels from the top left: map x -180..180
// (longitude relative to the home meridian, east to the right) over map_left .. map_left + map_width,
// latitude 90..-90 over map_top .. map_top + map_height.
struct MapPlacement {
    int map_left = 40, map_top = 62, map_width = 1200, map_height = 600;
    int legend_top = 667;  // the swatches' top row
    int pixel_x(real map_x) const;
    int pixel_y(real lat) const;
};
inline constexpr MapPlacement COVERAGE_MAP{};

// The RGB colours the pictures give each class (tests read them back).
std::array<std::uint8_t, 3> muf_step_rgb(int step);
std::array<std::uint8_t, 3> signal_class_rgb(SignalClass signal);
inline constexpr std::array<std::uint8_t, 3> HOME_MARK_RGB = {0xFF, 0xFF, 0xFF};
inline constexpr std::array<std::uint8_t, 3> ANTIPODE_MARK_RGB = {0x00, 0x00, 0x00};
// The path to a DX station and the centre ring of its mark (white centre, black rim).
inline constexpr std::array<std::uint8_t, 3> DX_PATH_RGB = {0xD0, 0x00, 0xD0};

struct CoverageMapRequest {
    real home_lat = 0, home_lon = 0;  // east positive
    Moment moment;                    // month_index, day_of_month, local_time_h: the terminator's sun
    int band = -1;                    // -1: by MUF; else the area's band 0 .. band_count - 1
    real band_freq_mhz = 0;           // that band's frequency
    ClassRule rule;                   // what the band's classes follow: the power, or a mode's reliability
    std::string title;                // the first line (date, UTC, home local time, SSN, method, home)
    std::string subtitle;             // what the colours show
    // A DX station, when one is known: its great-circle path from home (the long one when
    // dx_long_path) and a mark at its place, over the map.
    bool dx_known = false;
    real dx_lat = 0, dx_lon = 0;  // east positive
    bool dx_long_path = false;
};
// The title and subtitle of a coverage map of `area`, as skyhop-predict and the server draw it: the
// date, the moment in UTC and in home local time, the sunspot number, the model and home; then what
// the colours show (the MUF, or the request's band with the power), the grid's cells and the path.
struct CoverageCaption {
    int month = 1, day = 1;
    real ssn = 0;
    std::string method;  // the model, as the caller names it
    real power_w = 0;
    bool long_path = false;
};
void caption_coverage_map(CoverageMapRequest& request, const AreaResult& area, const CoverageCaption& caption);
// world: WORLD.ALL as read (an empty file draws no strokes).
platform::PaletteImage coverage_map_picture(const AreaResult& area, const CoverageMapRequest& request,
                                            const platform::RecordFile& world);
// The same picture in two steps. The strokes over the cells (the world's coasts and borders, the
// grid, the terminator, the DX path, the marks) need no prediction, only the request's home,
// moment and DX: coverage_map_strokes draws them apart, so a caller can do it while the area is
// predicted, and coverage_map_picture lays them over the cells, the same pixels as one pass.
struct CoverageStrokes {
    platform::PaletteImage layer;  // the picture's size; 255 where no stroke passes
};
CoverageStrokes coverage_map_strokes(const CoverageMapRequest& request, const platform::RecordFile& world);
platform::PaletteImage coverage_map_picture(const AreaResult& area, const CoverageMapRequest& request,
                                            const CoverageStrokes& strokes);

// One path over the 24 hours: the curves at UTC 0, 1, .., 24 and each band's class hour by hour.
struct DayPlotBand {
    real freq_mhz = 0;
    std::array<SignalClass, 24> hours{};  // UTC 0..23, the class from that hour to the next
};
struct DayPlotRequest {
    std::array<real, 25> muf{}, luf{}, e_cutoff{};  // MHz at UTC 0..24
    std::vector<DayPlotBand> bands;
    ClassRule rule;  // the rule the bands' classes were made by, for the legend
    std::string title, subtitle;
};
platform::PaletteImage day_plot_picture(const DayPlotRequest& request);

// The words of a class rule's legend: the rule ("received power, dB above 0.5 uV in 50 ohms; above
// the MUF at most fair", or "reliability for CW (-3.0 dB SNR in 500 Hz) at a residential site") and
// the span of each class, closed to strong ("not open", "below 10 dB", ... or "below 10 %", ...).
struct ClassLegend {
    std::string rule;
    std::array<std::string, 4> spans;
};
ClassLegend class_legend(const ClassRule& rule);

// A band's label: its amateur band in metres ("20m") for a frequency inside one, else its
// wavelength rounded ("(11m)").
std::string metre_band_label(real freq_mhz);
