// The program's sea lookup: one SeaMask loaded from SEA-MAP.DAT (or the file a test names) at the
// first ground bounce that asks, or the answer a test forces.
#include <atomic>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

#include "map/sea_mask.h"
#include "platform/files.h"

namespace {

bool first_use(real lat_deg, real lon_west_deg);

struct ProgramSea {
    std::string file = "SEA-MAP.DAT";
    // The area predictions look up from several threads at once: the first bounce of any of them
    // loads the file, under the lock, and the others wait for it rather than read a mask half filled.
    std::atomic<bool> loaded = false;
    std::mutex loading;
    SeaMask mask;                     // all land until a sound file fills it
    SeaRule answer;                   // forced by set_sea_answer
    const SeaRule loader{first_use};  // loads the mask at the first bounce, then looks it up
};

// A missing or damaged file must not read stray bits: every point stays land, and the operator is
// told once.
void load_mask(ProgramSea& sea) {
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
    static ProgramSea sea;
    return sea;
}

// Loading waits for a bounce, as it always has: a run of one-hop paths never reads the file, and a
// missing one is reported only when a bounce needs it.
bool first_use(real lat_deg, real lon_west_deg) {
    ProgramSea& m = program_sea();
    if (!m.loaded.load(std::memory_order_acquire)) {
        const std::lock_guard<std::mutex> lock(m.loading);
        if (!m.loaded.load(std::memory_order_relaxed)) {
            load_mask(m);
            m.loaded.store(true, std::memory_order_release);
        }
    }
    return is_sea(m.mask, lat_deg, lon_west_deg);
}

}  // namespace

SeaLookup program_sea_lookup() {
    ProgramSea& sea = program_sea();
    if (sea.answer) return sea_lookup_of(sea.answer);
    if (!sea.loaded.load(std::memory_order_acquire)) return sea_lookup_of(sea.loader);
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
