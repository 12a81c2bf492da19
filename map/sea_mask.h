// The one-degree sea/land mask SEA-MAP.DAT: the lookup the engine uses at each ground bounce, and
// the build from the filled VGA map.
#pragma once

#include <functional>
#include <string>

#include "shell/program_state.h"

// lat -90..90, lon WEST positive 0..360. Loads SEA-MAP.DAT at its first use.
bool is_sea(real lat_deg, real lon_west_deg);
// Tests and skyhop-predict force the answer or point at another file.
void set_sea_answer(std::function<bool(real lat_deg, real lon_west_deg)> answer);
void set_sea_mask_file(const std::string& path);

void build_sea_mask(ProgramState& state);
