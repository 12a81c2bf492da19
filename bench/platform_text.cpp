// Printing a full 80 x 30 VGA text screen (glyph pixels and the shadow grid). Target: under 0.5 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/picture.h"
#include "platform/screen.h"
#include "platform/surface.h"

namespace {

void BM_FullTextScreen(benchmark::State& state) {
    platform::set_mode(12);
    std::string row;
    for (int c = 0; c < 80; ++c) row += static_cast<char>('!' + c % 90);
    for (auto _ : state) {
        for (int r = 1; r <= 30; ++r) {
            platform::locate(r, 1);
            platform::colour(r % 16, 0);
            // The last cell of the last row is left out: printing it would scroll the screen.
            platform::print(r < 30 ? std::string_view(row) : std::string_view(row).substr(0, 79));
        }
        benchmark::DoNotOptimize(platform::framebuffer());
    }
}
BENCHMARK(BM_FullTextScreen)->Unit(benchmark::kMicrosecond);

void BM_PictureLine(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::format_picture(
            "T=###.# GMT=###.# Fmuf=##.# Fluf=##.# F-Ecof=##.# MHz ## Hops", {18.67f, 0.0f, 14.2f, 3.1f, 4.4f, 2}));
}
BENCHMARK(BM_PictureLine);

}  // namespace
