// The world map: WORLD.ALL's 6-byte records become strokes on the home-centred map, the finished
// map is captured as two image halves, and the halves are cached in SKYHOP1.SCR and SKYHOP2.SCR so
// that a redraw costs two image transfers instead of a pass over the whole vector file.
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "core/constants.h"
#include "core/image_header.h"
#include "core/numeric.h"
#include "core/text.h"
#include "map/map.h"
#include "map/screen.h"
#include "map/sea_mask.h"
#include "platform/files.h"
#include "platform/screen.h"
#include "platform/surface.h"

namespace {

constexpr std::uint16_t CACHE_DATA_BYTES = 65000;

std::vector<std::uint8_t> cache_file_bytes(const ImageBuffer& image) {
    const ImageHeaderBytes header = encode_image_header(CACHE_DATA_BYTES);
    std::vector<std::uint8_t> bytes(IMAGE_HEADER_BYTES + CACHE_DATA_BYTES);
    std::copy(header.begin(), header.end(), bytes.begin());
    std::copy(image.bytes.begin(), image.bytes.begin() + CACHE_DATA_BYTES, bytes.begin() + IMAGE_HEADER_BYTES);
    return bytes;
}

void report_cache_error(const Display& state, const std::string& error) {
    set_colour(state, 14, 0);
    platform::locate(2, 1);
    std::string text = "Map Cache not Saved .. " + error;
    if (text.size() > 79) text.resize(79);
    platform::print(text);
}

// world is WORLD.ALL as this build read it.
void save_cache(Display& state, const MapImages& images, const Settings& settings, const FileSum& world) {
    // The old stamp goes first: until the new one is written the pair on disk may be half old and
    // half new (a run killed between the two renames), and nothing may vouch for it.
    std::remove(STAMP_FILE);
    const std::vector<std::uint8_t> west = cache_file_bytes(images.map_half_west);
    const std::vector<std::uint8_t> east = cache_file_bytes(images.map_half_east);
    std::string error;
    const bool ok =
        platform::write_binary(WEST_CACHE_FILE, west, error) && platform::write_binary(EAST_CACHE_FILE, east, error);
    state.map_cache_unsaved = !ok;
    if (!ok) {
        report_cache_error(state, error);
        // Half a cache would pair a new half with an old one at the next start: drop both, so that
        // start rebuilds the map instead.
        std::remove(WEST_CACHE_FILE);
        std::remove(EAST_CACHE_FILE);
        return;
    }
    CacheStamp stamp;
    stamp.home_lat = settings.home_lat;
    stamp.home_lon = settings.home_lon;
    stamp.graphics_type = settings.graphics_type;
    stamp.world = world;
    stamp.west = file_sum_of(west);
    stamp.east = file_sum_of(east);
    platform::SeqWriter file;
    file.data = cache_stamp_text(stamp);
    // Without a stamp the caches are whole but not trusted: the next start simply rebuilds them.
    if (!platform::seq_save(file, STAMP_FILE, error)) report_cache_error(state, error);
}

// The map is rebuilt where a cache cannot be used, just as the option screen's rebuild does.
void rebuild_instead(Display& state, MapImages& images, const Settings& settings) {
    state.map_rebuild_needed = true;
    // The build expects a clear map with the rebuild ticks: clear the viewport the frame set-up
    // defines, then draw the frame again so the ticks the clear took are back in the images.
    set_map_frame(state);
    platform::cls();
    set_map_frame(state);
    build_world_map(state, images, settings);
    state.map_rebuild_needed = false;
}

}  // namespace

void build_world_map(Display& state, MapImages& images, const Settings& settings) {
    check_file(WORLD_FILE);
    platform::RecordFile file;
    // An unreadable file after the check (no regular file, larger than a map can be) draws an
    // empty map rather than ending the program.
    if (!platform::record_open(file, WORLD_FILE, WORLD_FILE_MAX_BYTES))
        std::fprintf(stderr, "skyhop: %s; the map is drawn without it\n", file.error.c_str());

    const StrokeSink draw = [&state](int colour, const real* xs, const real* ys, int n, long record) {
        draw_polyline(state, colour, xs, ys, n);
        // The progress line: the operator sees the record counter advance as the map grows.
        set_colour(state, 14, 0);
        platform::locate(1, 1);
        platform::print("RECORD ");
        platform::print_number(static_cast<float>(record));
    };
    trace_world_records(file, state, settings.home_lon, draw);

    // The top strip (89..90) and the last column (179..180) are left out, as the halves must fit
    // the 65,000 bytes of a cache file in every mode.
    platform::capture(-180, -90, 0, 89, images.map_half_west);
    platform::capture(0, -90, 179, 89, images.map_half_east);
    save_cache(state, images, settings, file_sum_of(file.data));

    // The sea-mask configuration: home on the equator at the date line, VGA. The caches are
    // already written, so they do not hold these fills.
    const bool sea_mask_setup =
        std::fabs(settings.home_lat) < 0.001f && std::fabs(settings.home_lon + 180) < 0.001f && state.video_mode == 12;
    if (sea_mask_setup) {
        draw_sea_fills(state, settings.home_lon);
        build_sea_mask(state);
    }
}

bool read_cache_file(const std::string& name, int video_mode, ImageBuffer& image) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    // Our cache files are exactly this long; anything larger is not read at all.
    if (!platform::read_binary(name, bytes, IMAGE_HEADER_BYTES + CACHE_DATA_BYTES, error)) return false;
    const std::optional<std::size_t> length = decode_image_header(bytes);
    // This program writes 65,000 data bytes and nothing else; a file that says otherwise or holds
    // less than it says is not one of ours, or was cut short.
    if (!length || *length != CACHE_DATA_BYTES || bytes.size() < IMAGE_HEADER_BYTES + *length) return false;
    ImageBuffer loaded{};
    std::copy(bytes.begin() + IMAGE_HEADER_BYTES, bytes.begin() + IMAGE_HEADER_BYTES + *length, loaded.bytes.begin());
    // An image of another graphics mode would put the wrong pixels on the screen.
    if (!platform::image_matches_mode(loaded, video_mode)) return false;
    image = loaded;
    return true;
}

void load_map_halves(Display& state, MapImages& images, const Settings& settings) {
    // After a build that could not save its cache there is nothing on disk to load.
    if (state.map_cache_unsaved) {
        rebuild_instead(state, images, settings);
        return;
    }
    check_file(WEST_CACHE_FILE);
    const bool west_ok = read_cache_file(WEST_CACHE_FILE, state.video_mode, images.map_half_west);
    check_file(EAST_CACHE_FILE);
    const bool east_ok = read_cache_file(EAST_CACHE_FILE, state.video_mode, images.map_half_east);
    // A damaged, short or foreign cache file is not put on the screen: the map is drawn afresh
    // and both files are written anew.
    if (!west_ok || !east_ok) rebuild_instead(state, images, settings);
}
