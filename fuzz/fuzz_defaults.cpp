// The sequential item reader on SKYHOP.DEF contents, through the tolerant defaults reader: any
// bytes (short, binary, a thousand lines, quotes unclosed) load without a fault, the band table
// stays within its ten slots, and what the program would then save reads back.
// requires: config/defaults_format.cpp platform/files.cpp
#include <cmath>
#include <memory>

#include "config/config.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzz::write_scratch("SKYHOP.DEF", data, size);
    auto state = std::make_unique<ProgramState>();
    read_defaults_file(path, *state);
    if (state->band_count < 0 || state->band_count > BAND_SLOTS) __builtin_trap();
    normalise_graphics_type(*state);

    // The file the option screen would write after this load must load again.
    const std::string saved = defaults_text(*state);
    const std::string again = fuzz::write_scratch("SKYHOP2.DEF", reinterpret_cast<const std::uint8_t*>(saved.data()),
                                                  saved.size());
    auto reread = std::make_unique<ProgramState>();
    if (!read_defaults_file(again, *reread)) __builtin_trap();
    if (reread->band_count < 0 || reread->band_count > BAND_SLOTS) __builtin_trap();
    return 0;
}
