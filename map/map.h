// The map display: video modes and colours, the map frame, grid and polylines, the world map build
// and its image cache, and the sea fills.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/state.h"
#include "platform/files.h"

// Graphics type (the settings' graphics_type) -> mode number, layout values, colour table and day
// tile; switches the screen into the mode, or shows the error screen and sets video_error when the
// machine cannot show it.
void select_video_mode(Display& display, const std::string& graphics_type);
// The day-side pattern: 2-by-2 blocks of colours 4 and 12 as 32 plane bytes (blue, green, red,
// intensity for each of 8 rows).
void build_day_tile(Display& state);

void set_map_window(Display& display, real x_min, real x_max, real y_min, real y_max);
void set_map_viewport(Display& display, int frame_colour, int left, int right, int bottom, int top, real lon_tick_deg,
                      real lat_tick_deg);
// The one line-drawing operation for point lists, with its jump guard. Points in map coordinates
// at indices 1..n of xs (map x) and ys (latitude); entry 0 is not read. Nothing is drawn for n < 2.
void draw_polyline(const Display& display, int colour, const real* xs, const real* ys, int n);
void draw_grid(const Display& display);

// The path trace's colour and its station marks' (shown on the day pattern, the seas and the
// night side alike; drawn in the colour modes only).
inline constexpr int TRACE_COLOUR = 13;
inline constexpr int HOME_MARK_COLOUR = 15;
inline constexpr int DX_MARK_COLOUR = 15;
inline constexpr int MARK_RING_COLOUR = 0;
// Keeps the map viewport as the redraw left it (shown_map_west, shown_map_east).
void keep_shown_map(MapImages& images);
// Puts the kept map back over the viewport, replacing what is there: the previous trace and its
// marks go, and what they covered comes back. False (nothing drawn) when no map of the mode is kept.
bool restore_shown_map(const Display& display, const MapImages& images);
// The trace (points 1..n of xs, map x, and ys, latitude) in TRACE_COLOUR, then, in the colour
// modes, a mark at the DX station (dx_x, dx_lat) and one at home (map x 0, home_lat) over it.
void draw_path_trace(const Display& display, const real* xs, const real* ys, int n, real home_lat, real dx_x,
                     real dx_lat);
// The seas filled from their seed points on the map centred on home_lon (degrees east); nothing in
// the modes without colours.
void draw_sea_fills(const Display& display, real home_lon);
// The points the sea fills start from, one in each ocean and enclosed sea WORLD.ALL's coastlines
// bound; the server's background maps fill their seas from the same points.
struct SeaSeed {
    real lon_deg;  // east positive
    real lat_deg;
};
std::span<const SeaSeed> sea_seed_points();
// Sun, terminator, day-pattern fill and the status line of each redraw: the moment at the
// settings' home, with its sunspot number and the tables' month name.
void draw_sun_terminator(const Display& display, const Moment& moment, const Settings& settings,
                         const BuiltInTables& tables);

// WORLD.ALL drawn for the settings' home into the two map halves, the cache files and their stamp
// written (and, in the sea-mask configuration, SEA-MAP.DAT); the display keeps the build's flags.
void build_world_map(Display& display, MapImages& images, const Settings& settings);
// Loads SKYHOP1.SCR and SKYHOP2.SCR; a file that is short, unmarked or of another graphics mode is
// not used: the map is rebuilt (and the cache rewritten) instead.
void load_map_halves(Display& display, MapImages& images, const Settings& settings);

// The stroke rules of the map build, apart from the drawing: each stroke (points 1..n of xs and
// ys, map x and latitude) goes to the sink with its colour and the record number of its break.
// Returns the number of records read. The colours are the display's colour_table (classes 1..7;
// a class above 7 is drawn in 7); home_lon (degrees east) is the map's centre meridian.
using StrokeSink = std::function<void(int colour, const real* xs, const real* ys, int n, long record)>;
long trace_world_records(const platform::RecordFile& file, const Display& display, real home_lon,
                         const StrokeSink& sink);
// One cache file into an image buffer; false (buffer untouched) when it cannot be used.
bool read_cache_file(const std::string& name, int video_mode, ImageBuffer& image);

// The map cache's files, in the current directory.
inline constexpr const char* WORLD_FILE = "WORLD.ALL";
// The most of WORLD.ALL any reader takes: the shipped map is 474 KB; even full-resolution
// shorelines fit in this many bytes.
inline constexpr std::size_t WORLD_FILE_MAX_BYTES = std::size_t{64} << 20;
inline constexpr const char* WEST_CACHE_FILE = "SKYHOP1.SCR";
inline constexpr const char* EAST_CACHE_FILE = "SKYHOP2.SCR";
inline constexpr const char* STAMP_FILE = "SKYHOP.STM";

// The cache stamp, SKYHOP.STM: one key=value a line, written (to a temporary name, then renamed)
// only after both cache files are whole. A file as the stamp records it: whether it could be read,
// its length and its FNV-1a 64 sum.
struct FileSum {
    bool present = false;
    std::uint64_t size = 0;
    std::uint64_t fnv1a = 0;
    bool operator==(const FileSum&) const = default;
};
FileSum file_sum_of(const std::vector<std::uint8_t>& bytes);
FileSum file_sum_of_file(const std::string& name);  // not present when it cannot be read

struct CacheStamp {
    real home_lat = 0, home_lon = 0;  // east positive, exactly as the map was drawn for
    std::string graphics_type;
    FileSum world, west, east;  // WORLD.ALL, SKYHOP1.SCR, SKYHOP2.SCR
};
std::string cache_stamp_text(const CacheStamp& stamp);
// Nothing when a line is missing, a value does not read or the last line has no line end.
std::optional<CacheStamp> parse_cache_stamp(std::string_view text);

// Why a cache may not be shown, or MATCH when it may. The first difference found is named.
enum class StampVerdict { MATCH, NO_STAMP, OTHER_HOME, OTHER_GRAPHICS_TYPE, WORLD_CHANGED, WEST_CHANGED, EAST_CHANGED };
// The rule, apart from the files: recorded is the stamp on disk (nothing when it is missing or
// unreadable), current what the settings and files are now. A WORLD.ALL that cannot be read
// (current.world not present) does not count against the cache.
StampVerdict compare_cache_stamp(const std::optional<CacheStamp>& recorded, const CacheStamp& current);
// The settings in force and the three files as they are on disk now.
CacheStamp cache_stamp_now(const Settings& state);
// SKYHOP.STM against cache_stamp_now.
StampVerdict check_map_cache(const Settings& state);
