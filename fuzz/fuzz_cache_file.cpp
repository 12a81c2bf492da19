// The cache-file loader: any bytes as SKYHOP1.SCR (no marker, a short file, a length word that
// lies, an image header of another mode or of impossible size) either load or are refused, and a
// loaded half is put back on the screen as the redraw does.
// Input: graphics type byte, then the file.
// requires: map/world_map.cpp platform/surface.cpp shell/screen.cpp
// max_len: 65200
#include <memory>

#include "fuzz/fuzz_support.h"
#include "platform/surface.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::start_headless();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::ByteTaker bytes{data, size};
    auto state = std::make_unique<ProgramState>();
    fuzz::enter_graphics_type(*state, bytes.byte(), false);
    const std::string path = fuzz::write_scratch("SKYHOP1.SCR", bytes.data, bytes.size);
    if (read_cache_file(path, state->video_mode, state->map_half_west)) {
        platform::put_or(-180, -90, state->map_half_west);
        platform::put_or(0, -90, state->map_half_west);
    }
    return 0;
}
