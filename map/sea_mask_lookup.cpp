// The sea/land lookup at a ground bounce, from the one-degree mask in SEA-MAP.DAT, loaded at the
// first lookup. Row r is latitude r - 90; column c is longitude c degrees WEST (0 and 360 both
// Greenwich); column c of a row is bit c mod 15 of word c / 15 of its 26 words.
#include <array>
#include <cstdint>
#include <iostream>
#include <vector>

#include "map/sea_mask.h"
#include "platform/console.h"
#include "shell/helpers.h"

namespace {

constexpr int MASK_ROWS = 181;
constexpr int MASK_ROW_WORDS = 26;
constexpr int MASK_WORDS = MASK_ROWS * MASK_ROW_WORDS;   // 4706
constexpr std::size_t HEADER_BYTES = 7;
constexpr std::uint8_t IMAGE_MARKER = 0xFD;

struct SeaMask {
    std::string file = "SEA-MAP.DAT";
    bool loaded = false;
    std::array<std::uint16_t, MASK_WORDS> words{};   // all land until a sound file fills it
    std::function<bool(real, real)> answer;
};

SeaMask& mask() {
    static SeaMask m;
    return m;
}

// A missing or damaged file (wrong marker, a length word other than the mask's 9412 bytes, too
// short) must not read stray bits: every point stays land, and the operator is told once.
void load_mask(SeaMask& m) {
    m.loaded = true;
    m.words.fill(0);
    std::vector<std::uint8_t> bytes;
    const std::size_t data_bytes = MASK_WORDS * 2;
    std::string error;
    // The mask file is exactly this long; a larger one is refused unread.
    const bool found = platform::read_binary(m.file, bytes, HEADER_BYTES + data_bytes, error);
    bool sound = bytes.size() >= HEADER_BYTES + data_bytes && bytes[0] == IMAGE_MARKER;
    if (sound) {
        const std::size_t length = bytes[5] | (static_cast<std::size_t>(bytes[6]) << 8);
        sound = length == data_bytes;
    }
    if (!sound) {
        std::cerr << (found ? m.file + " is damaged" : error) << ": every ground bounce is taken as land\n";
        return;
    }
    for (int i = 0; i < MASK_WORDS; ++i) {
        const std::size_t at = HEADER_BYTES + 2 * static_cast<std::size_t>(i);
        m.words[i] = static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
    }
}

}  // namespace

bool is_sea(real lat_deg, real lon_west_deg) {
    SeaMask& m = mask();
    if (m.answer) return m.answer(lat_deg, lon_west_deg);
    if (!m.loaded) load_mask(m);
    long c = round_half_even(lon_west_deg);
    if (c < 0) {
        c += 360;
    } else if (c > 360) {
        c -= 360;   // one correction only, as the engine never passes more than a turn
    }
    if (c < 0 || c > 360) return false;   // still off the mask: land, never a stray word
    long r = round_half_even(lat_deg + 90.0f);
    if (r < 0) r = 0;
    if (r > MASK_ROWS - 1) r = MASK_ROWS - 1;
    const long w = c / 15;
    const long b = c - 15 * w;
    return (m.words[r * MASK_ROW_WORDS + w] >> b) & 1U;
}

void set_sea_answer(std::function<bool(real lat_deg, real lon_west_deg)> answer) {
    mask().answer = std::move(answer);
}

void set_sea_mask_file(const std::string& path) {
    SeaMask& m = mask();
    m.file = path;
    m.loaded = false;   // the next lookup reads the new file
}
