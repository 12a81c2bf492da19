// The SEA-MAP.DAT loader: any bytes as the mask file load or are refused (every point then land),
// and the lookups at the corners of the mask and at the engine's whole longitude range read only
// the mask's own words.
// requires: map/sea_mask_lookup.cpp
#include <cmath>

#include "fuzz/fuzz_support.h"
#include "map/sea_mask.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzz::write_scratch("SEA-MAP.DAT", data, size);
    // The loader tells the operator once per load that a file is damaged; here every input is.
    const ProgramSea sea(path, nullptr);
    static const real LATS[] = {-95, -90, -89.6f, -0.5f, 0, 0.5f, 45, 89.6f, 90, 95};
    static const real LONS[] = {-0.6f, -0.5f, 0, 0.5f, 1.5f, 14.5f, 15, 180, 340, 359.6f, 360, 360.4f, 725};
    for (real lat : LATS)
        for (real lon : LONS) (void)is_sea(sea.lookup(), lat, lon);
    return 0;
}
