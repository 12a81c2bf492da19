// The one-degree sea/land mask SEA-MAP.DAT as the program uses it: the mask its starter holds,
// loaded from the file at its first use, and the build from the filled VGA map. The mask
// itself, its layout and the lookup on it are the engine's (engine/sea_lookup.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/state.h"
#include "engine/sea_lookup.h"

// The program's sea mask, held by whoever starts the program (the shell's main) and handed down to
// the reports and the overlay as its lookup. The mask is read from `file` (SEA-MAP.DAT by default)
// at the first bounce that asks, as it always has been: a run of one-hop paths never reads the
// file, and a missing or damaged one is said once on stderr, at the bounce that needs it, and reads
// all land. The area predictions look up from several threads at once: the first bounce of any of
// them loads the file, under the lock, and the others wait for it rather than read a mask half
// filled.
class ProgramSea {
  public:
    // notices: where the one line about a missing or damaged file goes; null says nothing.
    explicit ProgramSea(std::string file = "SEA-MAP.DAT", std::FILE* notices = stderr);
    ProgramSea(const ProgramSea&) = delete;
    ProgramSea& operator=(const ProgramSea&) = delete;
    ~ProgramSea() = default;

    // What the predictions ask at each bounce; it points into this value, which must outlive it.
    SeaLookup lookup() const;

  private:
    bool first_use(real lat_deg, real lon_west_deg) const;

    std::string file_;
    std::FILE* notices_;
    mutable std::atomic<bool> loaded_ = false;
    mutable std::mutex loading_;
    mutable SeaMask mask_;  // all land until a sound file fills it
    SeaRule loader_;        // loads the mask at the first bounce, then looks it up
};

// The mask from the filled VGA map on screen, written to SEA-MAP.DAT; a failed write is said on
// row 2 of the display.
void build_sea_mask(const Display& display);

// Reads the colour at each whole-degree map point (x 180 down to -180, latitude -90 to 90) of a
// map centred on the date line; colour 1 (the sea fill) sets the bit.
SeaMaskWords sea_mask_from_colours(const std::function<int(real x, real lat)>& colour_at);
// The file image: 0xFD, two ignored address words, the length 9412, then the words little-endian.
std::vector<std::uint8_t> sea_mask_file_bytes(const SeaMaskWords& words);
