// The sea/land lookup at a ground bounce. Row r is latitude r - 90; column c is longitude c degrees
// WEST (0 and 360 both Greenwich); column c of a row is bit c mod 15 of word c / 15 of its 26 words.
#include "engine/sea_lookup.h"

#include <optional>

#include "core/numeric.h"

bool parse_sea_mask(std::span<const std::uint8_t> file_bytes, SeaMask& mask, std::string& fault) {
    // A damaged file must not read stray bits: every point stays land.
    mask.words.fill(0);
    if (file_bytes.size() < SEA_MASK_FILE_BYTES) {
        fault =
            std::to_string(file_bytes.size()) + " bytes, fewer than a mask's " + std::to_string(SEA_MASK_FILE_BYTES);
        return false;
    }
    const std::optional<std::size_t> length = decode_image_header(file_bytes);
    if (!length) {
        fault = "no image marker in its first byte";
        return false;
    }
    if (*length != SEA_MASK_DATA_BYTES) {
        fault = "a data length of " + std::to_string(*length) + " bytes, not a mask's " +
                std::to_string(SEA_MASK_DATA_BYTES);
        return false;
    }
    for (std::size_t i = 0; i < mask.words.size(); ++i)
        mask.words[i] = le_word_at(file_bytes.data() + IMAGE_HEADER_BYTES + 2 * i);
    fault.clear();
    return true;
}

bool is_sea(const SeaMask& mask, real lat_deg, real lon_west_deg) {
    long c = round_half_even(lon_west_deg);
    if (c < 0) {
        c += 360;
    } else if (c > 360) {
        c -= 360;  // one correction only, as the engine never passes more than a turn
    }
    if (c < 0 || c > 360) return false;  // still off the mask: land, never a stray word
    long r = round_half_even(lat_deg + 90.0f);
    if (r < 0) r = 0;
    if (r > SEA_MASK_ROWS - 1) r = SEA_MASK_ROWS - 1;
    const long w = c / 15;
    const long b = c - 15 * w;
    return (mask.words[r * SEA_MASK_ROW_WORDS + w] >> b) & 1U;
}

bool is_sea(const SeaLookup& lookup, real lat_deg, real lon_west_deg) {
    if (lookup.rule && *lookup.rule) return (*lookup.rule)(lat_deg, lon_west_deg);
    if (lookup.mask) return is_sea(*lookup.mask, lat_deg, lon_west_deg);
    return lookup.sea_everywhere;
}
