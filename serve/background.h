// HamClock's background maps, maps/map-D-WxH-Countries.bmp.z and map-N-...: the world's seas and
// lands from WORLD.ALL, drawn at each size the client asks for once and kept for every later ask.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/types.h"
#include "serve/http.h"

namespace serve {

// The day Countries map, top row first, 2 bytes a pixel (RGB565), equirectangular -180..180,
// 90..-90: the seas filled from the sea fills' seed points up to the coastlines, each land region
// the coastlines and borders enclose in a colour of its own, the lines over them.
std::vector<std::uint16_t> countries_day_pixels(const std::vector<std::array<real, 4>>& world_segments, int width,
                                                int height);

// The kept maps, zlib-compressed BMPs, drawn at the first ask for a size (the 660 x 330 pair at
// once) and shared by every later request; safe to ask from any number of threads.
class BackgroundMaps {
  public:
    static constexpr int BASE_WIDTH = 660, BASE_HEIGHT = 330, MAX_ZOOM = 4;
    explicit BackgroundMaps(std::vector<std::array<real, 4>> world_segments);
    // The file for zoom 1..MAX_ZOOM, day or night.
    std::shared_ptr<const std::string> countries(int zoom, bool night) const;

  private:
    struct Pair {
        std::shared_ptr<const std::string> day, night;
    };
    std::vector<std::array<real, 4>> segments_;
    mutable std::array<std::once_flag, MAX_ZOOM> drawn_;
    mutable std::array<Pair, MAX_ZOOM> pairs_;
};

// /ham/HamClock/maps/<file>: the Countries maps, and a 404 that says why for the styles that need
// data the server has no offline source for (Terrain, the live maps). Empty for other paths.
std::optional<Response> background_map_route(const BackgroundMaps* maps, std::string_view file);

}  // namespace serve
