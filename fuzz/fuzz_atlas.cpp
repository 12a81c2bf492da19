// The sequential item reader on SKYHOP.ATL contents, through the atlas loader: any bytes load
// without a fault, never past the 500 entries of the table, and the listing and matching helpers
// the prefix and country lookups use work on whatever was loaded.
// requires: atlas/records.cpp
#include <memory>

#include "atlas/atlas.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::SeqReader file;
    platform::seq_from_text(file, std::string(reinterpret_cast<const char*>(data), size));
    auto state = std::make_unique<ProgramState>();
    read_atlas_records(file, *state);
    if (state->atlas_count() < 0 || state->atlas_count() > ATLAS_CAPACITY) __builtin_trap();
    const std::string typed = state->atlas_count() > 0 ? state->record(1).prefix : std::string();
    for (int i = 1; i <= state->atlas_count(); ++i) {
        prefix_matches(state->record(i).prefix, typed);
        name_matches(state->record(i).name, typed);
        listed_text(state->record(i).prefix, state->record(i).name);
    }
    return 0;
}
