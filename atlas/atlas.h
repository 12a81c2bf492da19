// The DX atlas: SKYHOP.ATL (prefixes) and PREFIX.ATL (two-character ranges), and the lookups by
// prefix and by country name that fill the candidate list.
#pragma once

#include "shell/program_state.h"

void load_atlas(ProgramState& state);
void lookup_by_prefix(ProgramState& state);
void lookup_by_country(ProgramState& state);
