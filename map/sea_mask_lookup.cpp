// The program's sea lookup: one SeaMask loaded from SEA-MAP.DAT (or the file a test names) at the
// first ground bounce that asks, or the answer a test forces.
#include <iostream>
#include <string>
#include <vector>

#include "map/sea_mask.h"
#include "platform/console.h"

namespace {

struct ProgramSea {
    std::string file = "SEA-MAP.DAT";
    bool loaded = false;
    SeaMask mask;       // all land until a sound file fills it
    SeaRule answer;     // forced by set_sea_answer
    SeaRule first_use;  // loads the mask at the first bounce, then looks it up
};

// A missing or damaged file must not read stray bits: every point stays land, and the operator is
// told once.
void load_mask(ProgramSea& sea) {
    sea.loaded = true;
    std::vector<std::uint8_t> bytes;
    std::string error;
    // The mask file is exactly this long (header and words); a larger one is refused unread.
    const bool found = platform::read_binary(sea.file, bytes, SEA_MASK_FILE_BYTES, error);
    std::string fault;
    if (!parse_sea_mask(bytes, sea.mask, fault)) {
        std::cerr << (found ? sea.file + " is damaged" : error) << ": every ground bounce is taken as land\n";
    }
}

ProgramSea& program_sea() {
    static ProgramSea sea = [] {
        ProgramSea s;
        // Loading waits for a bounce, as it always has: a run of one-hop paths never reads the
        // file, and a missing one is reported only when a bounce needs it.
        s.first_use = [](real lat_deg, real lon_west_deg) {
            ProgramSea& m = program_sea();
            if (!m.loaded) load_mask(m);
            return is_sea(m.mask, lat_deg, lon_west_deg);
        };
        return s;
    }();
    return sea;
}

}  // namespace

SeaLookup program_sea_lookup() {
    ProgramSea& sea = program_sea();
    if (sea.answer) return sea_lookup_of(sea.answer);
    if (!sea.loaded) return sea_lookup_of(sea.first_use);
    return sea_lookup_of(sea.mask);
}

bool is_sea(real lat_deg, real lon_west_deg) { return is_sea(program_sea_lookup(), lat_deg, lon_west_deg); }

void set_sea_answer(std::function<bool(real lat_deg, real lon_west_deg)> answer) {
    program_sea().answer = std::move(answer);
}

void set_sea_mask_file(const std::string& path) {
    ProgramSea& sea = program_sea();
    sea.file = path;
    sea.loaded = false;  // the next lookup reads the new file
}
