// The program's sea mask: one SeaMask loaded from SEA-MAP.DAT (or the file a test names) at the
// first ground bounce that asks, held by the caller that starts the program.
#include <cstdio>
#include <string>
#include <vector>

#include "map/sea_mask.h"
#include "platform/files.h"

ProgramSea::ProgramSea(std::string file, std::FILE* notices)
    : file_(std::move(file)),
      notices_(notices),
      loader_([this](real lat_deg, real lon_west_deg) { return first_use(lat_deg, lon_west_deg); }) {}

// Loading waits for a bounce, as it always has: a run of one-hop paths never reads the file, and a
// missing one is reported only when a bounce needs it. A missing or damaged file must not read
// stray bits: every point stays land, and the operator is told once.
bool ProgramSea::first_use(real lat_deg, real lon_west_deg) const {
    if (!loaded_.load(std::memory_order_acquire)) {
        const std::lock_guard<std::mutex> lock(loading_);
        if (!loaded_.load(std::memory_order_relaxed)) {
            std::vector<std::uint8_t> bytes;
            std::string error;
            // The mask file is exactly this long (header and words); a larger one is refused unread.
            const bool found = platform::read_binary(file_, bytes, SEA_MASK_FILE_BYTES, error);
            std::string fault;
            if (!parse_sea_mask(bytes, mask_, fault) && notices_ != nullptr) {
                const std::string line =
                    (found ? file_ + " is damaged" : error) + ": every ground bounce is taken as land\n";
                std::fputs(line.c_str(), notices_);
            }
            loaded_.store(true, std::memory_order_release);
        }
    }
    return is_sea(mask_, lat_deg, lon_west_deg);
}

SeaLookup ProgramSea::lookup() const {
    if (!loaded_.load(std::memory_order_acquire)) return sea_lookup_of(loader_);
    return sea_lookup_of(mask_);
}
