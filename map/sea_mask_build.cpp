// The sea mask is read off the program's own filled map: with home on the equator at the date
// line, map x is 180 minus the longitude west, so each whole-degree map point is one mask cell.
#include <cmath>
#include <string>

#include "map/sea_mask.h"
#include "platform/console.h"
#include "platform/surface.h"
#include "core/constants.h"
#include "core/numeric.h"
#include "core/text.h"
#include "map/screen.h"

namespace {

constexpr int SEA_COLOUR = 1;   // the fill colour of draw_sea_fills
constexpr std::uint8_t FILE_MARKER = 0xFD;
constexpr const char* SEA_MASK_FILE = "SEA-MAP.DAT";

int clamped_round(real v, int hi) {
    const long n = round_half_even(v);
    return static_cast<int>(n < 0 ? 0 : (n > hi ? hi : n));
}

}  // namespace

SeaMaskWords sea_mask_from_colours(const std::function<int(real x, real lat)>& colour_at) {
    SeaMaskWords words{};
    std::array<std::uint16_t, 15> bit_value{};
    for (int b = 0; b < 15; ++b) bit_value[b] = static_cast<std::uint16_t>(1u << b);
    // Summed in single precision like the original loop; the slack lets the 90 row in.
    for (real lat = -90; lat <= 90.001f; lat += 1) {
        for (int xi = 180; xi >= -180; --xi) {
            const real x = static_cast<real>(xi);
            const int c = clamped_round(180 - x, 360);
            const int r = clamped_round(lat + 90, 180);
            const int w = c / 15;
            const int b = c - 15 * w;
            if (colour_at(x, lat) == SEA_COLOUR) words[r * SEA_MASK_ROW_WORDS + w] |= bit_value[b];
        }
    }
    return words;
}

std::vector<std::uint8_t> sea_mask_file_bytes(const SeaMaskWords& words) {
    constexpr std::size_t data_bytes = SEA_MASK_WORDS * 2;
    std::vector<std::uint8_t> bytes(7 + data_bytes, 0);
    bytes[0] = FILE_MARKER;
    // Bytes 1..4 (where the mask was saved from) are ignored on load and left zero.
    bytes[5] = static_cast<std::uint8_t>(data_bytes & 0xFF);
    bytes[6] = static_cast<std::uint8_t>(data_bytes >> 8);
    for (int i = 0; i < SEA_MASK_WORDS; ++i) {
        bytes[7 + 2 * i] = static_cast<std::uint8_t>(words[i] & 0xFF);
        bytes[8 + 2 * i] = static_cast<std::uint8_t>(words[i] >> 8);
    }
    return bytes;
}

void build_sea_mask(ProgramState& state) {
    const SeaMaskWords words = sea_mask_from_colours([](real x, real lat) { return platform::point_colour(x, lat); });
    std::string error;
    if (!platform::write_binary(SEA_MASK_FILE, sea_mask_file_bytes(words), error)) {
        // The old mask, if any, stays in place; the map and the rest of the run go on.
        set_colour(state, 14, 0);
        platform::locate(2, 1);
        std::string text = "SEA-MAP.DAT not Saved .. " + error;
        if (text.size() > 79) text.resize(79);
        platform::print(text);
    }
}
