// The one-degree sea/land mask SEA-MAP.DAT as the program uses it: the lookup at each ground
// bounce, loaded from the file at its first use, and the build from the filled VGA map. The mask
// itself, its layout and the lookup on it are the engine's (engine/sea_lookup.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/state.h"
#include "engine/sea_lookup.h"

// What the program's predictions ask at each bounce: the answer set by set_sea_answer, else the
// mask of the file set by set_sea_mask_file (SEA-MAP.DAT by default). The mask is loaded at the
// first bounce that asks; a missing or damaged file is said once on stderr and reads all land.
SeaLookup program_sea_lookup();
// lat -90..90, lon WEST positive 0..360, through program_sea_lookup.
bool is_sea(real lat_deg, real lon_west_deg);
// Tests force the answer or point at another file.
void set_sea_answer(std::function<bool(real lat_deg, real lon_west_deg)> answer);
void set_sea_mask_file(const std::string& path);

void build_sea_mask(ProgramState& state);

// Reads the colour at each whole-degree map point (x 180 down to -180, latitude -90 to 90) of a
// map centred on the date line; colour 1 (the sea fill) sets the bit.
SeaMaskWords sea_mask_from_colours(const std::function<int(real x, real lat)>& colour_at);
// The file image: 0xFD, two ignored address words, the length 9412, then the words little-endian.
std::vector<std::uint8_t> sea_mask_file_bytes(const SeaMaskWords& words);
