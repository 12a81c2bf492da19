// The sea mask is read off the program's own filled map: with home on the equator at the date
// line, map x is 180 minus the longitude west, so each whole-degree map point is one mask cell.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/constants.h"
#include "core/image_header.h"
#include "core/numeric.h"
#include "core/text.h"
#include "map/screen.h"
#include "map/sea_mask.h"
#include "platform/files.h"
#include "platform/screen.h"
#include "platform/surface.h"

namespace {

constexpr int SEA_COLOUR = 1;  // the fill colour of draw_sea_fills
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
    static_assert(SEA_MASK_DATA_BYTES <= 0xFFFF, "the header's length word has 16 bits");
    const ImageHeaderBytes header = encode_image_header(SEA_MASK_DATA_BYTES);
    std::vector<std::uint8_t> bytes(SEA_MASK_FILE_BYTES, 0);
    std::copy(header.begin(), header.end(), bytes.begin());
    for (std::size_t i = 0; i < words.size(); ++i) put_le_word(bytes.data() + IMAGE_HEADER_BYTES + 2 * i, words[i]);
    return bytes;
}

void build_sea_mask(const Display& state) {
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
