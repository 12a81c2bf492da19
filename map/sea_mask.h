// The one-degree sea/land mask SEA-MAP.DAT: the lookup the engine uses at each ground bounce, and
// the build from the filled VGA map.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "shell/program_state.h"

// lat -90..90, lon WEST positive 0..360. Loads SEA-MAP.DAT at its first use.
bool is_sea(real lat_deg, real lon_west_deg);
// Tests and skyhop-predict force the answer or point at another file.
void set_sea_answer(std::function<bool(real lat_deg, real lon_west_deg)> answer);
void set_sea_mask_file(const std::string& path);

void build_sea_mask(ProgramState& state);

// The mask's layout: 181 rows (latitude -90..90) of 26 words; column c (longitude c degrees WEST,
// 0..360) is bit c mod 15 of word c / 15, so bit 15 of every word and all of word 25 stay 0.
constexpr int SEA_MASK_ROWS = 181;
constexpr int SEA_MASK_ROW_WORDS = 26;
constexpr int SEA_MASK_WORDS = SEA_MASK_ROWS * SEA_MASK_ROW_WORDS;   // 4706 words, 9412 bytes
using SeaMaskWords = std::array<std::uint16_t, SEA_MASK_WORDS>;

// Reads the colour at each whole-degree map point (x 180 down to -180, latitude -90 to 90) of a
// map centred on the date line; colour 1 (the sea fill) sets the bit.
SeaMaskWords sea_mask_from_colours(const std::function<int(real x, real lat)>& colour_at);
// The file image: 0xFD, two ignored address words, the length 9412, then the words little-endian.
std::vector<std::uint8_t> sea_mask_file_bytes(const SeaMaskWords& words);
