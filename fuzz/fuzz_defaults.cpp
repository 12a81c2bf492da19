// The sequential item reader on SKYHOP.DEF contents, as start-up meets them: any bytes (short,
// binary, a thousand lines, quotes unclosed, numbers of any size) load through load_defaults, the
// option screen shows what was read and is accepted, which saves the file (temporary name,
// renamed) and sets the graphics mode; the saved file must then read back with the same band
// count, and the band table stays within its ten slots throughout.
// requires: config/defaults_format.cpp config/option_screen.cpp platform/files.cpp
#include <cmath>
#include <memory>

#include "config/config.h"
#include "fuzz/fuzz_support.h"
#include "platform/key_script.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::start_headless();
    // The defaults file is opened by name in the working folder, as the program does.
    std::filesystem::current_path(fuzz::scratch_dir());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::write_scratch("SKYHOP.DEF", data, size);
    auto state = std::make_unique<ProgramState>();
    load_defaults(*state);
    if (state->band_count < 0 || state->band_count > BAND_SLOTS) __builtin_trap();

    std::string error;
    if (!platform::set_key_script("x", error)) __builtin_trap();  // any key but 1..8 accepts
    run_option_screen(*state);

    auto reread = std::make_unique<ProgramState>();
    if (!read_defaults_file("SKYHOP.DEF", *reread)) __builtin_trap();
    if (reread->band_count != state->band_count) __builtin_trap();
    return 0;
}
