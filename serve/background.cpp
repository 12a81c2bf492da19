// HamClock's background maps from WORLD.ALL. The map data is strokes, not polygons, so the seas are
// flood filled from the sea fills' seed points and stop at the lines, as the program's own colour
// maps fill theirs; every land region left is then filled in a colour of its own.
#include "serve/background.h"

#include <algorithm>
#include <cstdio>

#include "map/map.h"
#include "serve/hamclock.h"

namespace serve {

namespace {

constexpr std::uint32_t SEA_RGB = 0x2C5A9C;
// Land regions take these in turn: pale, so the client's own drawing (paths, spots, the grid)
// stays readable over them.
constexpr std::array<std::uint32_t, 6> LAND_RGB = {0xD8C89A, 0xB9CF96, 0xE0B894, 0xC9BCD6, 0xE6D98E, 0xA9CDBB};
// The background maps change only with WORLD.ALL: a day's caching is safe, and they stay out of the
// router's cache (no "public"), since they are kept here already.
constexpr char BACKGROUND_CACHE[] = "max-age=86400";

enum : std::uint8_t { UNSET = 0, LINE = 1, SEA = 2, LAND = 3 };  // LAND + n: the n-th land colour

// Four-connected fill of the UNSET pixels reachable from `start` with `mark`.
void fill(std::vector<std::uint8_t>& kind, int width, int height, std::size_t start, std::uint8_t mark,
          std::vector<std::size_t>& stack) {
    if (kind[start] != UNSET) return;
    const std::size_t w = static_cast<std::size_t>(width);
    stack.clear();
    stack.push_back(start);
    kind[start] = mark;
    while (!stack.empty()) {
        const std::size_t at = stack.back();
        stack.pop_back();
        const std::size_t x = at % w, y = at / w;
        // The map wraps at the date line: a sea at the left edge goes on at the right.
        const std::size_t next[4] = {x > 0 ? at - 1 : at + w - 1, x + 1 < w ? at + 1 : at + 1 - w, y > 0 ? at - w : at,
                                     y + 1 < static_cast<std::size_t>(height) ? at + w : at};
        for (const std::size_t n : next)
            if (kind[n] == UNSET) {
                kind[n] = mark;
                stack.push_back(n);
            }
    }
}

std::shared_ptr<const std::string> bmp_file(const std::vector<std::uint16_t>& pixels, int width, int height) {
    return std::make_shared<const std::string>(zlib_compressed(bmp_rgb565(pixels, width, height)));
}

bool parse_size(std::string_view text, int& width, int& height) {
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos || x == 0 || x + 1 >= text.size() || text.size() > 11) return false;
    width = height = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i == x) continue;
        if (text[i] < '0' || text[i] > '9') return false;
        int& part = i < x ? width : height;
        part = part * 10 + (text[i] - '0');
    }
    return true;
}

Response not_served(const std::string& why) { return error_response(404, why); }

}  // namespace

std::vector<std::uint16_t> countries_day_pixels(const std::vector<std::array<real, 4>>& world_segments, int width,
                                                int height) {
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // The lines first, drawn as the coverage maps draw them, then read back as barriers.
    std::vector<std::uint16_t> picture(pixels, 0);
    draw_world(picture, width, height, world_segments);
    const std::uint16_t ink = rgb565(WORLD_LINE_RGB);
    std::vector<std::uint8_t> kind(pixels, UNSET);
    for (std::size_t i = 0; i < pixels; ++i)
        if (picture[i] == ink) kind[i] = LINE;

    std::vector<std::size_t> stack;
    for (const SeaSeed& seed : sea_seed_points()) {
        const int x =
            std::clamp(static_cast<int>((seed.lon_deg + 180.0f) * static_cast<real>(width) / 360.0f), 0, width - 1);
        const int y =
            std::clamp(static_cast<int>((90.0f - seed.lat_deg) * static_cast<real>(height) / 180.0f), 0, height - 1);
        fill(kind, width, height,
             static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x), SEA, stack);
    }
    // Whatever no sea reached is land, one region at a time.
    std::uint8_t next_colour = 0;
    for (std::size_t i = 0; i < pixels; ++i) {
        if (kind[i] != UNSET) continue;
        fill(kind, width, height, i, static_cast<std::uint8_t>(LAND + next_colour), stack);
        next_colour = static_cast<std::uint8_t>((next_colour + 1) % LAND_RGB.size());
    }

    std::array<std::uint16_t, LAND + LAND_RGB.size()> colour{};
    colour[LINE] = ink;
    colour[SEA] = rgb565(SEA_RGB);
    for (std::size_t c = 0; c < LAND_RGB.size(); ++c) colour[LAND + c] = rgb565(LAND_RGB[c]);
    for (std::size_t i = 0; i < pixels; ++i) picture[i] = colour[kind[i]];
    return picture;
}

BackgroundMaps::BackgroundMaps(std::vector<std::array<real, 4>> world_segments) : segments_(std::move(world_segments)) {
    countries(1, false);  // the size every client asks for first, ready before the first ask
}

std::shared_ptr<const std::string> BackgroundMaps::countries(int zoom, bool night) const {
    if (zoom < 1 || zoom > MAX_ZOOM) return nullptr;
    const std::size_t at = static_cast<std::size_t>(zoom - 1);
    std::call_once(drawn_[at], [&] {
        const int width = BASE_WIDTH * zoom, height = BASE_HEIGHT * zoom;
        std::vector<std::uint16_t> pixels = countries_day_pixels(segments_, width, height);
        pairs_[at].day = bmp_file(pixels, width, height);
        // The night map is the day map at half brightness, as the coverage maps' night maps; the
        // client lays the terminator between the two.
        for (std::uint16_t& p : pixels) p = static_cast<std::uint16_t>((p >> 1) & 0x7BEFU);
        pairs_[at].night = bmp_file(pixels, width, height);
    });
    return night ? pairs_[at].night : pairs_[at].day;
}

std::optional<Response> background_map_route(const BackgroundMaps* maps, std::string_view file) {
    // map-D-660x330-Countries.bmp.z: the side (D day, N night), the size, the style.
    constexpr std::string_view SUFFIX = ".bmp.z";
    if (file.size() < 6 + SUFFIX.size() || file.substr(0, 4) != "map-" || (file[4] != 'D' && file[4] != 'N') ||
        file[5] != '-' || file.substr(file.size() - SUFFIX.size()) != SUFFIX)
        return not_served("no such map file: " + std::string(file.substr(0, 80)));
    const bool night = file[4] == 'N';
    std::string_view rest = file.substr(6, file.size() - 6 - SUFFIX.size());
    const std::size_t dash = rest.find('-');
    int width = 0, height = 0;
    if (dash == std::string_view::npos || !parse_size(rest.substr(0, dash), width, height))
        return not_served("no such map file: " + std::string(file.substr(0, 80)));
    const std::string_view style = rest.substr(dash + 1);
    if (style != "Countries") {
        if (style == "Terrain")
            return not_served(
                "the Terrain maps are not served (no elevation data offline); choose the Countries style");
        return not_served("the " + std::string(style.substr(0, 40)) +
                          " maps need a live source this server does not have; the Countries maps are served");
    }
    int zoom = 0;
    for (int z = 1; z <= BackgroundMaps::MAX_ZOOM; ++z)
        if (width == BackgroundMaps::BASE_WIDTH * z && height == BackgroundMaps::BASE_HEIGHT * z) zoom = z;
    if (zoom == 0)
        return not_served("the Countries maps are served at 660 x 330 times 1 to 4, not " + std::to_string(width) +
                          " x " + std::to_string(height));
    if (maps == nullptr) return not_served("the Countries maps need WORLD.ALL, which was not loaded");
    Response response;
    response.content_type = "application/octet-stream";
    response.body = *maps->countries(zoom, night);
    response.headers.emplace_back("Cache-Control", BACKGROUND_CACHE);
    return response;
}

}  // namespace serve
