// A map redraw on VGA as the menu loop does it: clear the viewport, the day fill over half of it,
// the two map halves ORed back, 43 sea fills over a map-like picture and the 14 grid lines.
// Target: under 2 ms.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

#include "platform/screen.h"
#include "platform/surface.h"

namespace {

struct Seed {
    float x, y;
};

void set_frame() {
    platform::set_window(-180, -90, 180, 90);
    platform::set_viewport(200, 79, 600, 459, 14);
}

void BM_VgaRedraw(benchmark::State& state) {
    platform::set_mode(12);
    set_frame();
    // A map-like picture: coastlines cutting the map into 42 closed basins of various shapes (a
    // 7 x 6 lattice with slanted walls), each a sea fill, plus one fill of the frame strip.
    std::vector<Seed> seeds;
    for (int i = 0; i <= 7; ++i) {
        const float x = -180 + i * 360.0f / 7;
        platform::line(x, -90, x + 12, 90, 14);
    }
    for (int j = 0; j <= 6; ++j) {
        const float y = -90 + j * 30.0f;
        platform::line(-180, y, 180, y + 3, 14);
    }
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 6; ++j) seeds.push_back({-180 + (i + 0.5f) * 360 / 7 + 6, -90 + j * 30.0f + 15});
    seeds.push_back({-179.8f, 0});
    auto west = std::make_unique<ImageBuffer>(), east = std::make_unique<ImageBuffer>();
    platform::capture(-180, -90, 0, 89, *west);
    platform::capture(0, -90, 179, 89, *east);
    std::array<std::uint8_t, 32> tile{};
    for (int r = 0; r < 8; ++r) {
        const bool b = (r / 2) % 2;
        tile[r * 4 + 2] = 0xFF;
        tile[r * 4 + 3] = b ? 0xCC : 0x33;
    }
    for (auto _ : state) {
        platform::cls();
        // Terminator down the middle and the frame box bound the day fill.
        platform::line(0, -95, 0, 95, 14);
        platform::box(-179.5f, -89.5f, 179.5f, 89.5f, 14);
        platform::tile_fill(-90, 0, tile, 14);
        platform::put_or(-180, -90, *west);
        platform::put_or(0, -90, *east);
        for (const Seed& s : seeds) platform::flood_fill(s.x, s.y, 1, 14);
        for (int lat = -90; lat <= 90; lat += 30)
            platform::line(-180, static_cast<float>(lat), 180, static_cast<float>(lat), 6);
        for (int x = -180; x <= 180; x += 60) platform::line(static_cast<float>(x), -90, static_cast<float>(x), 90, 6);
        benchmark::DoNotOptimize(platform::framebuffer());
    }
    // How much of the viewport the sea fills took, to show the work is real.
    long sea = 0;
    for (int y = 79; y <= 459; ++y)
        for (int x = 200; x <= 600; ++x) sea += platform::pixel(x, y) == 1;
    state.counters["sea_pixels"] = static_cast<double>(sea);
}
BENCHMARK(BM_VgaRedraw)->Unit(benchmark::kMicrosecond);

}  // namespace
